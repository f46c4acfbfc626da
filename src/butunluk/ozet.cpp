#include "butunluk/ozet.hpp"

#include <openssl/evp.h>

#include <memory>

namespace norel::butunluk {

namespace {

constexpr std::size_t kParcaBoyu = 1024 * 1024;

struct MdSilici {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using MdBaglami = std::unique_ptr<EVP_MD_CTX, MdSilici>;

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
  thread_local const MdBaglami baglam(EVP_MD_CTX_new());
  if (!baglam || EVP_DigestInit_ex(baglam.get(), EVP_md5(), nullptr) != 1) {
    return ortak::hata(std::string(yol) + ": MD5 hesaplanamadı");
  }
  unsigned char* const tampon = okuma_tamponu();
  for (;;) {
    const auto okunan = norel::platform::oku(dosya, std::span(tampon, kParcaBoyu));
    if (!okunan) return ortak::hata(hata_metni(yol, okunan.error()));
    if (*okunan == 0) break;
    EVP_DigestUpdate(baglam.get(), tampon, *okunan);
  }
  unsigned char ozet[EVP_MAX_MD_SIZE];
  unsigned int uzunluk = 0;
  if (EVP_DigestFinal_ex(baglam.get(), ozet, &uzunluk) != 1)
    return ortak::hata(std::string(yol) + ": MD5 hesaplanamadı");

  static constexpr char onaltilik[] = "0123456789abcdef";
  std::string metin;
  metin.reserve(uzunluk * 2);
  for (unsigned int i = 0; i < uzunluk; ++i) {
    metin.push_back(onaltilik[ozet[i] >> 4]);
    metin.push_back(onaltilik[ozet[i] & 0x0f]);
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

ortak::Sonuc<std::string> dosya_ozeti(const std::filesystem::path& yol) { return dosya_ozeti(yol.c_str()); }

ortak::Sonuc<std::string> dosya_ozeti(const char* yol) {
  return acik_dosya_ozeti(norel::platform::duzenli_dosyayi_ac(yol), yol);
}

ortak::Sonuc<std::string> dosya_ozeti(const norel::platform::SinirliKlasor& klasor, std::string_view ad,
                                      std::string_view yol) {
  return acik_dosya_ozeti(klasor.oku(ad), yol);
}

}  // namespace norel::butunluk
