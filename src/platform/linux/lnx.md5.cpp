// MD5 through OpenSSL's EVP interface, one context per object, reused for
// every digest it makes.
#include <openssl/evp.h>

#include <string>

#include "platform/md5.hpp"

namespace norel::platform {

namespace {

// The algorithm is looked up once: `EVP_md5()` makes every start look it up
// again under a lock, a twentieth of the work for a file of a few KiB. It
// stays for the life of the program.
const EVP_MD* algoritma() {
  static const EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  return md5;
}

}  // namespace

struct Md5::Durum {
  EVP_MD_CTX* baglam = EVP_MD_CTX_new();
  bool basladi = false;
  bool bozuk = false;
  ~Durum() { EVP_MD_CTX_free(baglam); }
};

Md5::Md5() : d_(std::make_unique<Durum>()) {}
Md5::~Md5() = default;

void Md5::ekle(std::span<const unsigned char> baytlar) {
  if (!d_->basladi) {
    d_->bozuk = !d_->baglam || !algoritma() || EVP_DigestInit_ex(d_->baglam, algoritma(), nullptr) != 1;
    d_->basladi = true;
  }
  if (!d_->bozuk && EVP_DigestUpdate(d_->baglam, baytlar.data(), baytlar.size()) != 1) d_->bozuk = true;
}

ortak::Sonuc<Md5::Ozet> Md5::bitir() {
  ekle({});
  d_->basladi = false;
  Ozet ozet{};
  unsigned int uzunluk = 0;
  if (d_->bozuk || EVP_DigestFinal_ex(d_->baglam, ozet.data(), &uzunluk) != 1 || uzunluk != ozet.size()) {
    return ortak::hata(std::string("MD5 hesaplanamadı"));
  }
  return ozet;
}

}  // namespace norel::platform
