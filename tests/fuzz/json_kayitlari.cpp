// The strict JSON reader with every record the launcher reads, all fed the
// same bytes: the patch list and the service answers as their requests read
// them (after UTF-8 repair), the verification cache and the report the page
// hands back as they arrive.
//
// Whatever the reader accepts is JSON by another parser's word too; written
// back by the launcher's writer it reads again to an equal record, and the
// written text is a fixed point of the writer. The cache takes the real way
// through its file: saved, then loaded. Whatever the reader refuses comes
// with an error that points inside the document.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "butunluk/kayit.hpp"
#include "butunluk/onbellek.hpp"
#include "butunluk/rapor.hpp"
#include "hesap/durum.hpp"
#include "hesap/servis_istemcisi.hpp"
#include "ortak/json.hpp"
#include "ortak/metin.hpp"
#include "ozellik.hpp"

namespace {

template <class T>
struct VektorMu : std::false_type {};
template <class T>
struct VektorMu<std::vector<T>> : std::true_type {};
template <class T>
struct HaritaMi : std::false_type {};
template <class T>
struct HaritaMi<std::map<std::string, T>> : std::true_type {};

// Field by field through the records' JSON declarations, so the service
// answers, which have no operator==, compare as well.
template <class T>
bool esit(const T& a, const T& b) {
  if constexpr (norel::ortak::json::KayitTipi<T>) {
    return std::apply([&](const auto&... alan) { return (esit(a.*(alan.uye), b.*(alan.uye)) && ...); },
                      norel::ortak::json::Tanim<T>::alanlar);
  } else if constexpr (VektorMu<T>::value) {
    return std::ranges::equal(a, b, [](const auto& x, const auto& y) { return esit(x, y); });
  } else if constexpr (HaritaMi<T>::value) {
    return std::ranges::equal(
        a, b, [](const auto& x, const auto& y) { return x.first == y.first && esit(x.second, y.second); });
  } else {
    return a == b;
  }
}

// "… (satır L, sütun C)": the line exists and the column is at most one
// past its last character.
void konum_denetle(std::string_view metin, const std::string& hata) {
  constexpr std::string_view on = " (satır ";
  const auto bas = hata.rfind(on);
  unsigned long satir = 0, sutun = 0;
  const bool okundu = bas != std::string::npos && hata.ends_with(")") &&
                      std::sscanf(hata.c_str() + bas + on.size(), "%lu, sütun %lu)", &satir, &sutun) == 2;
  OZELLIK(okundu, metin, hata);
  std::size_t satir_basi = 0;
  for (unsigned long i = 1; i < satir; ++i) {
    const auto son = metin.find('\n', satir_basi);
    OZELLIK(son != std::string_view::npos, metin, hata);
    satir_basi = son + 1;
  }
  const std::string_view bu_satir = metin.substr(satir_basi, metin.find('\n', satir_basi) - satir_basi);
  const auto karakterler =
      std::ranges::count_if(bu_satir, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  OZELLIK(satir >= 1 && sutun >= 1 && sutun <= static_cast<unsigned long>(karakterler) + 1, metin, hata);
}

// JSON by the other parser's word. A number beyond a double's range (an
// unknown member's "1e999", which the reader skips) is valid JSON text that
// that parser refuses by its own limit; it stops there, so the rest of such
// a document is taken on the reader's word alone.
bool json_mu(std::string_view metin) {
  try {
    (void)nlohmann::json::parse(metin);
    return true;
  } catch (const nlohmann::json::out_of_range& e) {
    return e.id == 406;  // number overflow
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

// Checks one accepted record; returns the writer's text.
template <class T>
std::string yaz_ve_yeniden_oku(std::string_view metin, const T& okunan) {
  OZELLIK(json_mu(metin), metin, "kabul edilen belge JSON değil");
  const std::string yazilan = norel::ortak::json::yaz(okunan);
  OZELLIK(nlohmann::json::accept(yazilan), metin, "yazılan: " + yazilan);
  const auto yeniden = norel::ortak::json::oku<T>(yazilan);
  OZELLIK(yeniden.has_value(), metin, "yazılan: " + yazilan + "\nhata: " + yeniden.error());
  OZELLIK(esit(okunan, *yeniden), metin,
          "yazılan: " + yazilan + "\nyeniden yazılan: " + norel::ortak::json::yaz(*yeniden));
  OZELLIK(norel::ortak::json::yaz(*yeniden) == yazilan, metin, "yazılan: " + yazilan);
  return yazilan;
}

template <class T>
void denetle(std::string_view metin,
             norel::ortak::Sonuc<T> (*okuyucu)(std::string_view) = &norel::ortak::json::oku<T>) {
  const auto okunan = okuyucu(metin);
  if (!okunan) {
    konum_denetle(metin, okunan.error());
    return;
  }
  yaz_ve_yeniden_oku(metin, *okunan);
}

// The cache goes through onbellek_kaydet and onbellek_yukle in a real folder.
void onbellek_denetle(std::string_view metin) {
  const auto okunan = norel::ortak::json::oku<norel::butunluk::Onbellek>(metin);
  if (!okunan) {
    konum_denetle(metin, okunan.error());
    return;
  }
  const std::string yazilan = yaz_ve_yeniden_oku(metin, *okunan);
  norel::butunluk::onbellek_kaydet(fuzz::gecici_klasor(), *okunan);
  const auto yuklenen = norel::butunluk::onbellek_yukle(fuzz::gecici_klasor());
  OZELLIK(esit(*okunan, yuklenen), metin,
          "kaydedilen: " + yazilan + "\nyüklenen: " + norel::ortak::json::yaz(yuklenen));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* veri, std::size_t boyut) {
  const std::string_view ham(reinterpret_cast<const char*>(veri), boyut);

  // Read from disk or handed over by the page as they are.
  onbellek_denetle(ham);
  denetle<norel::butunluk::Rapor>(ham);

  // Bodies from the network are repaired to UTF-8 before reading. The
  // repaired text goes into a buffer of its exact size: a std::string keeps
  // a terminator after its end, which would hide a read one byte too far.
  const std::string onarim = norel::ortak::utf8_onar(ham);
  const auto tampon = std::make_unique<char[]>(onarim.size());
  std::ranges::copy(onarim, tampon.get());
  const std::string_view onarilmis(tampon.get(), onarim.size());
  denetle<std::vector<norel::butunluk::Kayit>>(onarilmis, &norel::butunluk::yama_listesi_oku);
  denetle<norel::ServisYaniti>(onarilmis);
  denetle<norel::DurumYanit>(onarilmis);
  denetle<norel::HaberYanit>(onarilmis);
  return 0;
}
