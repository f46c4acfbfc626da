// The page files as resources of the executable (page/CMakeLists.txt writes
// them): RCDATA 999 is the index, its first line "1" when the window icon is
// a 32 x 32 one, then one path per line; the files follow from 1000 in the
// index's order, and the icon is 998. Windows maps resources with the image,
// so a file is served straight from where the system put it.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "kabuk/sayfa.hpp"

namespace norel::kabuk::sayfa {

namespace {

constexpr int kSimge = 998;
constexpr int kDizin = 999;
constexpr int kIlkDosya = 1000;

// A resource of the executable itself; empty when it has none by that number.
std::span<const unsigned char> kaynak(int kimlik) {
  HMODULE modul = GetModuleHandleW(nullptr);
  HRSRC bulunan = FindResourceW(modul, MAKEINTRESOURCEW(kimlik), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (bulunan == nullptr) return {};
  HGLOBAL yuklenen = LoadResource(modul, bulunan);
  const void* baytlar = yuklenen != nullptr ? LockResource(yuklenen) : nullptr;
  if (baytlar == nullptr) return {};
  return {static_cast<const unsigned char*>(baytlar), SizeofResource(modul, bulunan)};
}

struct Tablo {
  std::vector<Dosya> dosyalar;
  bool simge_32 = false;
};

const Tablo& tablo() {
  static const Tablo t = [] {
    Tablo t;
    const auto dizin = kaynak(kDizin);
    std::string_view metin(reinterpret_cast<const char*>(dizin.data()), dizin.size());
    bool ilk = true;
    int kimlik = kIlkDosya;
    while (!metin.empty()) {
      const auto son = metin.find('\n');
      std::string_view satir = metin.substr(0, son);
      metin.remove_prefix(son == std::string_view::npos ? metin.size() : son + 1);
      if (satir.ends_with('\r')) satir.remove_suffix(1);
      if (ilk) {
        t.simge_32 = satir == "1";
        ilk = false;
        continue;
      }
      if (satir.empty()) continue;
      const auto veri = kaynak(kimlik++);
      // The paths point into the index, which lives as long as the program.
      t.dosyalar.push_back(Dosya{satir, veri, veri.size(), icerik_turu(satir)});
    }
    return t;
  }();
  return t;
}

}  // namespace

std::span<const Dosya> dosyalar() { return tablo().dosyalar; }

std::span<const unsigned char> simge_png() { return kaynak(kSimge); }

bool simge_32_mi() { return tablo().simge_32; }

ortak::Sonuc<std::string> ac(const Dosya& dosya) {
  if (dosya.veri.size() != dosya.acik_boyut) return ortak::hata("Sayfa dosyası açılamadı: " + std::string(dosya.yol));
  return std::string(reinterpret_cast<const char*>(dosya.veri.data()), dosya.veri.size());
}

}  // namespace norel::kabuk::sayfa
