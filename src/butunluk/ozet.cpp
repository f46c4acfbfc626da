#include "butunluk/ozet.hpp"

#include <memory>

#include "platform/md5.hpp"

namespace norel::butunluk {

namespace {

constexpr std::size_t kParcaBoyu = 1024 * 1024;

std::string hata_metni(std::string_view yol, std::string_view metin) {
  return std::string(yol) + ": " + std::string(metin);
}

// One read buffer per thread, allocated on first use and never zero-filled:
// a scan of many small files would otherwise spend most of its time
// allocating and clearing a fresh megabyte for every file.
unsigned char* okuma_tamponu() {
  thread_local const auto tampon = std::make_unique_for_overwrite<unsigned char[]>(kParcaBoyu);
  return tampon.get();
}

// The digest of a file opened for reading; errors name `yol`.
ortak::Sonuc<std::string> acik_dosya_ozeti(const norel::platform::Tanitici& dosya, std::string_view yol) {
  // The digest context is reused the same way; every file starts it anew.
  thread_local norel::platform::Md5 baglam;
  unsigned char* const tampon = okuma_tamponu();
  for (;;) {
    const auto okunan = norel::platform::oku(dosya, std::span(tampon, kParcaBoyu));
    if (!okunan) return ortak::hata(hata_metni(yol, okunan.error()));
    if (*okunan == 0) break;
    baglam.ekle(std::span(tampon, *okunan));
  }
  const auto ozet = baglam.bitir();
  if (!ozet) return ortak::hata(hata_metni(yol, ozet.error()));

  static constexpr char onaltilik[] = "0123456789abcdef";
  std::string metin;
  metin.reserve(ozet->size() * 2);
  for (const unsigned char b : *ozet) {
    metin.push_back(onaltilik[b >> 4]);
    metin.push_back(onaltilik[b & 0x0f]);
  }
  return metin;
}

ortak::Sonuc<std::string> acik_dosya_ozeti(norel::platform::YolSonucu<norel::platform::Tanitici> acilan,
                                           std::string_view yol) {
  if (!acilan) return ortak::hata(hata_metni(yol, acilan.error().metin));
  return acik_dosya_ozeti(*acilan, yol);
}

}  // namespace

ortak::Sonuc<std::string> dosya_ozeti(const norel::platform::Tanitici& dosya, std::string_view yol) {
  return acik_dosya_ozeti(dosya, yol);
}

// Paths cross as UTF-8 on every system (a `char` path is the ANSI code page
// on Windows).
ortak::Sonuc<std::string> dosya_ozeti(const std::filesystem::path& yol) {
  const std::u8string metin = yol.u8string();
  return acik_dosya_ozeti(norel::platform::duzenli_dosyayi_ac(yol), reinterpret_cast<const char*>(metin.c_str()));
}

ortak::Sonuc<std::string> dosya_ozeti(const char* yol) {
  return dosya_ozeti(std::filesystem::path(reinterpret_cast<const char8_t*>(yol)));
}

ortak::Sonuc<std::string> dosya_ozeti(const norel::platform::SinirliKlasor& klasor, std::string_view ad,
                                      std::string_view yol) {
  return acik_dosya_ozeti(klasor.oku(ad), yol);
}

}  // namespace norel::butunluk
