#include "butunluk/ozet.hpp"

#include <memory>

namespace norel::butunluk {

namespace {

constexpr std::size_t kParcaBoyu = 1024 * 1024;
// No file reaches this size: the read goes on to the end the system reports.
constexpr std::uint64_t kBoyutBilinmiyor = ~std::uint64_t{0};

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

// The digest of a file opened for reading, up to its end; with a known
// size, a short read that reaches it is taken as the end (a regular file's
// read ends short only there). Errors name `yol`.
ortak::Sonuc<HamOzet> ozet_oku(const norel::platform::Tanitici& dosya, std::uint64_t boyut, std::string_view yol) {
  // One engine per thread, reused: every `bitir` readies it for the next file.
  thread_local norel::platform::Md5 md5;
  unsigned char* const tampon = okuma_tamponu();
  std::uint64_t toplam = 0;
  for (;;) {
    const auto okunan = norel::platform::oku(dosya, std::span(tampon, kParcaBoyu));
    if (!okunan) return ortak::hata(hata_metni(yol, okunan.error()));
    if (*okunan == 0) break;
    md5.ekle(std::span(tampon, *okunan));
    toplam += *okunan;
    if (*okunan < kParcaBoyu && toplam == boyut) break;
  }
  auto ozet = md5.bitir();
  if (!ozet) return ortak::hata(hata_metni(yol, ozet.error()));
  return *ozet;
}

ortak::Sonuc<std::string> metin_olarak(ortak::Sonuc<HamOzet> ozet) {
  if (!ozet) return ortak::hata(std::move(ozet.error()));
  const OzetMetni m = ozet_metni(*ozet);
  return std::string(m.data(), m.size());
}

ortak::Sonuc<std::string> acik_dosya_ozeti(norel::platform::YolSonucu<norel::platform::Tanitici> acilan,
                                           std::string_view yol) {
  if (!acilan) return ortak::hata(hata_metni(yol, acilan.error().metin));
  return metin_olarak(ozet_oku(*acilan, kBoyutBilinmiyor, yol));
}

}  // namespace

OzetMetni ozet_metni(const HamOzet& ozet) {
  static constexpr char onaltilik[] = "0123456789abcdef";
  OzetMetni metin;
  for (std::size_t i = 0; i < ozet.size(); ++i) {
    metin[2 * i] = onaltilik[ozet[i] >> 4];
    metin[2 * i + 1] = onaltilik[ozet[i] & 0x0f];
  }
  return metin;
}

ortak::Sonuc<HamOzet> acik_dosya_ozeti(const norel::platform::Tanitici& dosya, std::uint64_t boyut,
                                       std::string_view yol) {
  return ozet_oku(dosya, boyut, yol);
}

ortak::Sonuc<std::string> dosya_ozeti(const norel::platform::Tanitici& dosya, std::string_view yol) {
  return metin_olarak(ozet_oku(dosya, kBoyutBilinmiyor, yol));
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
