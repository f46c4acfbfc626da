// The verification cache's keys: `kucuk_harf` over 100,000 relative file
// names, as every check computes them, against the ICU mapping the launcher
// used before (ucasemap_utf8ToLower, root locale), measured alternately in
// the same run.
//
//   metin_olcumu [names = 100000] [rounds = 15]
//
// Two sets of names: the game's own (mostly ASCII, one in ten with Turkish
// or other non-ASCII letters) and one where every name has such letters, the
// path where the two mappings differ in their work.
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "olcum.hpp"
#include "ortak/metin.hpp"

namespace {

// The ICU version, as it was: an ASCII shortcut, a UTF-8 check, then a case
// map opened for the call.
namespace icu_ile {

bool gecerli_utf8(std::string_view metin) {
  for (int32_t i = 0; i < static_cast<int32_t>(metin.size());) {
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(metin.data()), i, static_cast<int32_t>(metin.size()), c);
    if (c < 0) return false;
  }
  return true;
}

std::string kucuk_harf(std::string_view metin) {
  bool ascii = true;
  for (char c : metin) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return norel::ortak::ascii_kucuk_harf(metin);
  if (!gecerli_utf8(metin)) return std::string(metin);
  UErrorCode durum = U_ZERO_ERROR;
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> harita(ucasemap_open("", U_FOLD_CASE_DEFAULT, &durum),
                                                              &ucasemap_close);
  if (U_FAILURE(durum)) return std::string(metin);
  std::string cikti(metin.size() * 3 + 4, '\0');
  durum = U_ZERO_ERROR;
  const int32_t n = ucasemap_utf8ToLower(harita.get(), cikti.data(), static_cast<int32_t>(cikti.size()), metin.data(),
                                         static_cast<int32_t>(metin.size()), &durum);
  if (U_FAILURE(durum)) return std::string(metin);
  cikti.resize(static_cast<std::size_t>(n));
  return cikti;
}

}  // namespace icu_ile

// Names like a game's: folders, a numbered file, an extension in capitals.
std::vector<std::string> adlar(int adet, int ascii_disi_orani) {
  static const char* const kKlasorler[] = {"Data/Maps/", "Data/UI/", "Sound/Music/", "Data/Models/Characters/"};
  static const char* const kAsciiAdlar[] = {"Forest_Tile_", "Font_", "Theme_", "Warrior_Armor_"};
  static const char* const kAsciiDisi[] = {"Kuzey_Ormanı_", "Çöl_Şehri_", "İç_Kale_", "Größe_", "ΟΔΟΣ_"};
  static const char* const kUzantilar[] = {".DDS", ".ttf", ".OGG", ".Mdl"};
  std::vector<std::string> v;
  v.reserve(static_cast<std::size_t>(adet));
  for (int i = 0; i < adet; ++i) {
    std::string ad = kKlasorler[i % 4];
    ad += i % ascii_disi_orani == 0 ? kAsciiDisi[i % 5] : kAsciiAdlar[(i / 4) % 4];
    ad += std::to_string(10000 + i).substr(1) + kUzantilar[(i / 16) % 4];
    v.push_back(std::move(ad));
  }
  return v;
}

template <class F>
std::size_t anahtarlar(const std::vector<std::string>& adlar, F kucuk_harf) {
  std::size_t toplam = 0;
  for (const auto& ad : adlar) toplam += kucuk_harf(ad).size();
  return toplam;
}

void olc(const char* baslik, const char* sonuc_adi, const std::vector<std::string>& v, int tur) {
  for (const auto& ad : v) {
    if (norel::ortak::kucuk_harf(ad) != icu_ile::kucuk_harf(ad)) olcum::dur("anahtarlar ICU'dan farklı: " + ad);
  }
  std::vector<double> bizim, icu;
  volatile std::size_t yutulan = 0;
  for (int t = 0; t < tur; ++t) {
    icu.push_back(olcum::sure([&] { yutulan = yutulan + anahtarlar(v, icu_ile::kucuk_harf); }));
    bizim.push_back(olcum::sure([&] { yutulan = yutulan + anahtarlar(v, norel::ortak::kucuk_harf); }));
  }
  olcum::baslik_yaz(baslik);
  olcum::olcum_yaz("ICU (eski)", icu);
  olcum::olcum_yaz("kucuk_harf", bizim);
  const double oran = olcum::ortanca(icu) / olcum::ortanca(bizim);
  olcum::bilgi_yaz("hız oranı", olcum::ondalik(oran) + "× (ICU süresi / kucuk_harf süresi)");
  olcum::sonuc_yaz(sonuc_adi, olcum::ondalik(oran) + "×", "≥ 1.0× ICU", oran >= 1.0);
}

}  // namespace

int main(int argc, char** argv) {
  const int adet = argc > 1 ? std::atoi(argv[1]) : 100'000;
  const int tur = argc > 2 ? std::atoi(argv[2]) : 15;
  if (adet <= 0 || tur <= 0) olcum::dur("kullanım: metin_olcumu [ad sayısı] [tur]");
  olc(olcum::bicim("%d önbellek anahtarı, onda biri ASCII dışı harfli", adet).c_str(), "kucuk_harf, oyun adları / ICU",
      adlar(adet, 10), tur);
  olc(olcum::bicim("%d önbellek anahtarı, hepsi ASCII dışı harfli", adet).c_str(), "kucuk_harf, ASCII dışı adlar / ICU",
      adlar(adet, 1), tur);
  return 0;
}
