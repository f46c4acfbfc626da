#pragma once
// The update report: what the game folder lacks, returned by the check and
// handed back unchanged by the page to the download.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "butunluk/kayit.hpp"
#include "ortak/json.hpp"

namespace butunluk {

struct Rapor {
  std::vector<Kayit> eksik;            // entries to download, as the server sent them
  std::vector<std::string> silinecek;  // relative paths to delete
  std::uint64_t toplam_bayt = 0;
  std::uint64_t kontrol_edilen = 0;
  std::uint64_t hash_edilen = 0;
  std::uint64_t atlanan_bayt = 0;
  bool operator==(const Rapor&) const = default;
};

}  // namespace butunluk

template <>
struct ortak::json::Tanim<butunluk::Rapor> {
  // The page hands it back as an object.
  static constexpr bool yalniz_nesne = true;
  static constexpr auto alanlar =
      std::tuple{alan("eksik", &butunluk::Rapor::eksik),
                 alan("silinecek", &butunluk::Rapor::silinecek),
                 alan("toplam_bayt", &butunluk::Rapor::toplam_bayt),
                 alan("kontrol_edilen", &butunluk::Rapor::kontrol_edilen),
                 alan("hash_edilen", &butunluk::Rapor::hash_edilen),
                 alan("atlanan_bayt", &butunluk::Rapor::atlanan_bayt)};
};
