// MD5 through CNG: the algorithm provider is opened once per process, each
// digest is a hash object of its own, made at the first bytes and destroyed
// by `bitir`.
#include "platform/windows/win.yardimci.hpp"
// After windows.h, which it builds on.
#include <bcrypt.h>

#include <string>

#include "platform/md5.hpp"

namespace norel::platform {

namespace {

BCRYPT_ALG_HANDLE saglayici() {
  static const BCRYPT_ALG_HANDLE h = [] {
    BCRYPT_ALG_HANDLE a = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&a, BCRYPT_MD5_ALGORITHM, nullptr, 0))) return BCRYPT_ALG_HANDLE{};
    return a;
  }();
  return h;
}

}  // namespace

struct Md5::Durum {
  BCRYPT_HASH_HANDLE ozet = nullptr;
  bool bozuk = false;
  void kapat() {
    if (ozet != nullptr) BCryptDestroyHash(std::exchange(ozet, nullptr));
  }
  ~Durum() { kapat(); }
};

Md5::Md5() : d_(std::make_unique<Durum>()) {}
Md5::~Md5() = default;

void Md5::ekle(std::span<const unsigned char> baytlar) {
  if (d_->bozuk) return;
  if (d_->ozet == nullptr) {
    const BCRYPT_ALG_HANDLE a = saglayici();
    d_->bozuk = a == nullptr || !BCRYPT_SUCCESS(BCryptCreateHash(a, &d_->ozet, nullptr, 0, nullptr, 0, 0));
    if (d_->bozuk) return;
  }
  // One call takes at most a ULONG's worth.
  while (!baytlar.empty()) {
    const auto parca = baytlar.first(std::min<std::size_t>(baytlar.size(), 1u << 30));
    if (!BCRYPT_SUCCESS(
            BCryptHashData(d_->ozet, const_cast<unsigned char*>(parca.data()), static_cast<ULONG>(parca.size()), 0))) {
      d_->bozuk = true;
      return;
    }
    baytlar = baytlar.subspan(parca.size());
  }
}

ortak::Sonuc<Md5::Ozet> Md5::bitir() {
  ekle({});
  Ozet ozet{};
  const bool tamam = !d_->bozuk && BCRYPT_SUCCESS(BCryptFinishHash(d_->ozet, ozet.data(), ozet.size(), 0));
  d_->kapat();
  d_->bozuk = false;
  if (!tamam) return ortak::hata(std::string("MD5 hesaplanamadı"));
  return ozet;
}

}  // namespace norel::platform
