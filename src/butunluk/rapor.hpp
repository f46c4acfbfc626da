#pragma once
// The update report: what the game folder lacks, returned by the check and
// handed back unchanged by the page to the download.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "butunluk/kayit.hpp"
#include "ortak/json.hpp"

namespace norel::butunluk {

struct Rapor {
  std::vector<Kayit> eksik;            // entries to download, as the server sent them
  std::vector<std::string> silinecek;  // relative paths to delete
  std::uint64_t toplam_bayt = 0;
  std::uint64_t kontrol_edilen = 0;
  std::uint64_t hash_edilen = 0;
  std::uint64_t atlanan_bayt = 0;
  bool operator==(const Rapor&) const = default;
};

}  // namespace norel::butunluk

template <>
struct norel::ortak::json::Tanim<norel::butunluk::Rapor> {
  // The page hands it back as an object.
  static constexpr bool yalniz_nesne = true;
  static constexpr auto alanlar = std::tuple{alan("eksik", &norel::butunluk::Rapor::eksik),
                                             alan("silinecek", &norel::butunluk::Rapor::silinecek),
                                             alan("toplam_bayt", &norel::butunluk::Rapor::toplam_bayt),
                                             alan("kontrol_edilen", &norel::butunluk::Rapor::kontrol_edilen),
                                             alan("hash_edilen", &norel::butunluk::Rapor::hash_edilen),
                                             alan("atlanan_bayt", &norel::butunluk::Rapor::atlanan_bayt)};
};
