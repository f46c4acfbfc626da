#pragma once
// Command line of hizmet_benzetici.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace benzetici {

struct Secenekler {
  std::uint16_t port = 0;
  std::filesystem::path port_dosyasi;
  std::filesystem::path senaryo;
  std::filesystem::path yama_klasoru;
  std::string yama_tabani = "/patch";
  bool demo = false;
  std::uint64_t indirme_hizi = 0;    // bytes per second for game files; 0: unlimited
  bool ebeveyni_izle = false;        // end together with the parent process
  bool girdi_kapaninca_bit = false;  // end when the standard input reaches its end
  bool yardim = false;
};

std::expected<Secenekler, std::string> secenekleri_oku(const std::vector<std::string>& argumanlar);

extern const char* const kullanim_metni;

}  // namespace benzetici
