#pragma once
// Test fixtures: a fresh folder under the system's temporary folder, and the
// user's folders (HOME and the XDG variables) pointed into it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "destek/ortam.hpp"

namespace norel::test {

class GeciciKlasor {
 public:
  GeciciKlasor() {
    std::string sablon = (std::filesystem::temp_directory_path() / "kimlik.XXXXXX").string();
    if (::mkdtemp(sablon.data()) == nullptr) throw std::runtime_error("mkdtemp");
    yol_ = sablon;
  }
  ~GeciciKlasor() {
    std::error_code hata;
    // Undo read-only bits a test may have left, so everything can go.
    for (auto& girdi : std::filesystem::recursive_directory_iterator(yol_, hata)) {
      std::filesystem::permissions(girdi.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   hata);
    }
    std::filesystem::remove_all(yol_, hata);
  }
  GeciciKlasor(const GeciciKlasor&) = delete;
  GeciciKlasor& operator=(const GeciciKlasor&) = delete;
  const std::filesystem::path& yol() const { return yol_; }

 private:
  std::filesystem::path yol_;
};

// Sets (or, with nullopt, removes) one environment variable for the life of
// the object, where the launcher's code reads it.
class OrtamDegiskeni {
 public:
  OrtamDegiskeni(const char* ad, std::optional<std::string> deger) { ortam_.ayarla(ad, std::move(deger)); }

 private:
  destek::OrtamDegiskenleri ortam_;
};

// HOME in a temporary folder and the XDG base folders beneath it, as a
// player's desktop session would set them.
class KullaniciOrtami : public ::testing::Test {
 protected:
  std::filesystem::path ev() const { return kok_.yol() / "ev"; }
  std::filesystem::path ayar() const { return kok_.yol() / "ev" / "ayar"; }
  std::filesystem::path veri() const { return kok_.yol() / "ev" / "veri"; }
  std::filesystem::path uygulama() const { return ayar() / "ZiverEvorovez"; }
  std::filesystem::path anahtar_dosyasi() const { return veri() / "ZiverEvorovez" / "koruma.anahtar"; }

  GeciciKlasor kok_;
  OrtamDegiskeni ev_{"HOME", ev().string()};
  OrtamDegiskeni ayar_{"XDG_CONFIG_HOME", ayar().string()};
  OrtamDegiskeni veri_{"XDG_DATA_HOME", veri().string()};
};

inline std::vector<unsigned char> dosya_icerigi(const std::filesystem::path& yol) {
  std::ifstream akis(yol, std::ios::binary);
  return {std::istreambuf_iterator<char>(akis), std::istreambuf_iterator<char>()};
}

inline void dosya_yaz(const std::filesystem::path& yol, const std::vector<unsigned char>& icerik) {
  std::ofstream akis(yol, std::ios::binary | std::ios::trunc);
  akis.write(reinterpret_cast<const char*>(icerik.data()), static_cast<std::streamsize>(icerik.size()));
}

inline mode_t izinler(const std::filesystem::path& yol) {
  struct stat bilgi {};
  if (::stat(yol.c_str(), &bilgi) != 0) return static_cast<mode_t>(-1);
  return bilgi.st_mode & 07777;
}

inline std::vector<unsigned char> baytlar(std::string_view metin) { return {metin.begin(), metin.end()}; }

}  // namespace norel::test
