#include "butunluk/ozet.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "butunluk/sistem.hpp"

namespace butunluk {

namespace {

constexpr std::size_t parca_boyu = 1024 * 1024;

struct MdSilici {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using MdBaglami = std::unique_ptr<EVP_MD_CTX, MdSilici>;

std::string hata_metni(const std::filesystem::path& yol, int hata_no) {
  return yol.string() + ": " + sistem_metni(hata_no);
}

}  // namespace

ortak::Sonuc<std::string> dosya_ozeti(const std::filesystem::path& yol) {
  Tanitici dosya(::open(yol.c_str(), O_RDONLY | O_CLOEXEC));
  if (!dosya) return ortak::hata(hata_metni(yol, errno));

  MdBaglami baglam(EVP_MD_CTX_new());
  if (!baglam || EVP_DigestInit_ex(baglam.get(), EVP_md5(), nullptr) != 1) {
    return ortak::hata(yol.string() + ": MD5 hesaplanamadı");
  }
  std::vector<unsigned char> tampon(parca_boyu);
  for (;;) {
    const ssize_t okunan = ::read(dosya.fd(), tampon.data(), tampon.size());
    if (okunan < 0) {
      if (errno == EINTR) continue;
      return ortak::hata(hata_metni(yol, errno));
    }
    if (okunan == 0) break;
    EVP_DigestUpdate(baglam.get(), tampon.data(), static_cast<std::size_t>(okunan));
  }
  unsigned char ozet[EVP_MAX_MD_SIZE];
  unsigned int uzunluk = 0;
  if (EVP_DigestFinal_ex(baglam.get(), ozet, &uzunluk) != 1) return ortak::hata(yol.string() + ": MD5 hesaplanamadı");

  static constexpr char onaltilik[] = "0123456789abcdef";
  std::string metin;
  metin.reserve(uzunluk * 2);
  for (unsigned int i = 0; i < uzunluk; ++i) {
    metin.push_back(onaltilik[ozet[i] >> 4]);
    metin.push_back(onaltilik[ozet[i] & 0x0f]);
  }
  return metin;
}

}  // namespace butunluk
