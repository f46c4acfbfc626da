// Key protection on Windows: DPAPI for the current user, called with no
// description, no extra entropy, no prompt and no flags, so that the blob is
// exactly what the protect function returns and any launcher of this user on
// this computer opens it.
#include "platform/windows/win.yardimci.hpp"
// After windows.h, which they build on.
#include <dpapi.h>
#include <wincrypt.h>

#include "platform/koruma.hpp"

namespace norel::platform {

void bellegi_temizle(void* bellek, std::size_t uzunluk) {
  if (bellek != nullptr && uzunluk > 0) SecureZeroMemory(bellek, uzunluk);
}

namespace {

// DPAPI's output buffer, released with LocalFree.
struct DpapiCiktisi {
  DATA_BLOB blob{};
  bool gizli = false;  // wiped before it is released
  ~DpapiCiktisi() {
    if (blob.pbData == nullptr) return;
    if (gizli) bellegi_temizle(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
  }
};

DATA_BLOB girdi(std::span<const unsigned char> baytlar) {
  return DATA_BLOB{static_cast<DWORD>(baytlar.size()), const_cast<BYTE*>(baytlar.data())};
}

class DpapiKoruma final : public Koruma {
 public:
  std::optional<Baytlar> koru(std::span<const unsigned char> acik) const override {
    if (acik.size() > MAXDWORD) return std::nullopt;
    DATA_BLOB giris = girdi(acik);
    DpapiCiktisi cikis;
    if (!CryptProtectData(&giris, nullptr, nullptr, nullptr, nullptr, 0, &cikis.blob)) return std::nullopt;
    return Baytlar(cikis.blob.pbData, cikis.blob.pbData + cikis.blob.cbData);
  }

  std::optional<Baytlar> ac(std::span<const unsigned char> korunmus) const override {
    if (korunmus.empty() || korunmus.size() > MAXDWORD) return std::nullopt;
    DATA_BLOB giris = girdi(korunmus);
    DpapiCiktisi cikis;
    cikis.gizli = true;
    if (!CryptUnprotectData(&giris, nullptr, nullptr, nullptr, nullptr, 0, &cikis.blob)) return std::nullopt;
    return Baytlar(cikis.blob.pbData, cikis.blob.pbData + cikis.blob.cbData);
  }
};

}  // namespace

std::unique_ptr<Koruma> koruma_varsayilan() { return std::make_unique<DpapiKoruma>(); }

}  // namespace norel::platform
