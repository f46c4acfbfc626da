// The HTTP client over TLS, against the `openssl s_server`s that
// https_test.sh starts on 127.0.0.1 with certificates it made for the run:
//   NOREL_TEST_CA         the test CA's certificate (PEM; a Windows path there)
//   NOREL_GUVENILIR_PORT  a certificate of localhost/127.0.0.1 the CA signed
//   NOREL_KENDINDEN_PORT  a self-signed certificate of localhost/127.0.0.1
//   NOREL_BASKA_PORT      a certificate of baska.example the CA signed
// Under Wine the test CA goes into the prefix's Root store for this run only
// and is taken out again at the end. The Linux client trusts the system's CA
// bundle and has no setting for another: there the test CA stays untrusted
// and every one of the three is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/http.hpp"
#ifdef _WIN32
#include <windows.h>

#include <wincrypt.h>  // after windows.h
#else
#include <curl/curl.h>
#endif

namespace {

using norel::platform::http::Hata;
using norel::platform::http::Istemci;

std::string ortam(const char* ad) {
  const char* deger = std::getenv(ad);
  return deger != nullptr ? deger : "";
}

norel::platform::http::HttpSonuc<norel::platform::http::Yanit> al(const std::string& ana_makine,
                                                                  const char* port_degiskeni) {
  auto istemci = Istemci::kur(norel::platform::http::hesap_ayarlari());
  EXPECT_TRUE(istemci.has_value());
  return istemci->gonder({"https://" + ana_makine + ":" + ortam(port_degiskeni) + "/merhaba.txt"});
}

// A refused certificate ends the request before the head. Windows names
// every such failure ERROR_WINHTTP_SECURE_FAILURE (the reason comes in the
// SECURE_FAILURE callback's flags); Wine 8 names it
// ERROR_WINHTTP_SECURE_CHANNEL_ERROR and keeps the reason (12045 for the
// CA, 12038 for the name) to its log. curl says the peer failed verification.
#ifdef _WIN32
const std::vector<int> kGuvenlikHatalari{12175, 12157};
#else
const std::vector<int> kGuvenlikHatalari{CURLE_PEER_FAILED_VERIFICATION};
#endif

void reddedilir(const char* ad, const char* port_degiskeni) {
  SCOPED_TRACE(ad);
  auto y = al("localhost", port_degiskeni);
  ASSERT_FALSE(y.has_value()) << y->govde;
  EXPECT_EQ(y.error().asama, Hata::Asama::istek);
  EXPECT_NE(std::ranges::find(kGuvenlikHatalari, y.error().curl_kodu), kGuvenlikHatalari.end())
      << y.error().curl_kodu << " " << y.error().aciklama;
  EXPECT_FALSE(y.error().aciklama.empty());
}

#ifdef _WIN32

// The DER bytes of a PEM certificate file; empty when it cannot be read.
std::vector<BYTE> pem_oku(const std::string& yol) {
  std::ifstream dosya(yol, std::ios::binary);
  std::stringstream pem;
  pem << dosya.rdbuf();
  const std::string metin = pem.str();
  DWORD boyut = 0;
  if (!CryptStringToBinaryA(metin.data(), static_cast<DWORD>(metin.size()), CRYPT_STRING_BASE64HEADER, nullptr, &boyut,
                            nullptr, nullptr)) {
    return {};
  }
  std::vector<BYTE> der(boyut);
  if (!CryptStringToBinaryA(metin.data(), static_cast<DWORD>(metin.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                            &boyut, nullptr, nullptr)) {
    return {};
  }
  return der;
}

HCERTSTORE kok_deposu() {
  return CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
}

// The certificate as a freshly opened Root store of the machine holds it,
// or null. The caller frees it (or deletes it from the store).
PCCERT_CONTEXT kokte_bul(HCERTSTORE depo, const std::vector<BYTE>& der) {
  PCCERT_CONTEXT aranan = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
  if (aranan == nullptr) return nullptr;
  PCCERT_CONTEXT bulunan = CertFindCertificateInStore(depo, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, aranan, nullptr);
  CertFreeCertificateContext(aranan);
  return bulunan;
}

bool kokte_var(const std::vector<BYTE>& der) {
  HCERTSTORE depo = kok_deposu();
  if (depo == nullptr) return false;
  PCCERT_CONTEXT bulunan = kokte_bul(depo, der);
  if (bulunan != nullptr) CertFreeCertificateContext(bulunan);
  CertCloseStore(depo, 0);
  return bulunan != nullptr;
}

// The test CA in the machine's Root store of the prefix for as long as it
// lives (Wine lets any program write there; Windows would ask for an
// administrator).
class GeciciKok {
 public:
  explicit GeciciKok(const std::vector<BYTE>& der) : der_(der), depo_(kok_deposu()) {
    if (depo_ == nullptr) {
      hata_ = "Root deposu açılamadı (" + std::to_string(GetLastError()) + ")";
      return;
    }
    if (!CertAddEncodedCertificateToStore(depo_, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
                                          CERT_STORE_ADD_NEW, nullptr)) {
      hata_ = "CA eklenemedi (" + std::to_string(GetLastError()) + ")";
      return;
    }
    // Wine keeps a registry store's changes in memory until they are
    // committed or the store is closed; WinHTTP's chain engine reads the
    // registry.
    if (!CertControlStore(depo_, 0, CERT_STORE_CTRL_COMMIT, nullptr)) {
      hata_ = "Root deposu yazılamadı (" + std::to_string(GetLastError()) + ")";
    }
  }
  // Removed through a fresh store handle: Wine 8 forgets a removal made
  // through the handle that added the certificate.
  ~GeciciKok() {
    if (depo_ == nullptr) return;
    CertCloseStore(depo_, 0);
    HCERTSTORE depo = kok_deposu();
    if (depo == nullptr) return;
    if (PCCERT_CONTEXT c = kokte_bul(depo, der_)) CertDeleteCertificateFromStore(c);  // frees the context too
    CertControlStore(depo, 0, CERT_STORE_CTRL_COMMIT, nullptr);
    CertCloseStore(depo, 0);
  }
  GeciciKok(const GeciciKok&) = delete;
  GeciciKok& operator=(const GeciciKok&) = delete;

  const std::string& hata() const { return hata_; }

 private:
  std::vector<BYTE> der_;
  HCERTSTORE depo_;
  std::string hata_;
};

// Wine 8 compares the server's name with the certificate's DNS names only,
// never with an IP address entry: an address as host name is not tried.
TEST(Https, YalnizGuvenilenCaninAdaUygunSertifikasiKabulEdilir) {
  ASSERT_FALSE(ortam("NOREL_TEST_CA").empty()) << "https_test.sh çalıştırır";
  const auto ca = pem_oku(ortam("NOREL_TEST_CA"));
  ASSERT_FALSE(ca.empty()) << ortam("NOREL_TEST_CA");
  ASSERT_FALSE(kokte_var(ca));
  {
    GeciciKok kok(ca);
    ASSERT_EQ(kok.hata(), "");
    ASSERT_TRUE(kokte_var(ca));

    auto y = al("localhost", "NOREL_GUVENILIR_PORT");
    ASSERT_TRUE(y.has_value()) << y.error().curl_kodu << " " << y.error().aciklama;
    EXPECT_EQ(y->bas.durum, 200);
    EXPECT_EQ(y->govde, "merhaba TLS\n");

    reddedilir("kendinden imzalı", "NOREL_KENDINDEN_PORT");
    reddedilir("başka ada", "NOREL_BASKA_PORT");
  }
  // Gone from the prefix again (the chain engine of this process keeps
  // what it read, so the removal is seen in the store, not in a request).
  EXPECT_FALSE(kokte_var(ca));
}

#else

TEST(Https, GuvenilenCaOlmayanSertifikalarReddedilir) {
  ASSERT_FALSE(ortam("NOREL_TEST_CA").empty()) << "https_test.sh çalıştırır";
  reddedilir("test CA'sından", "NOREL_GUVENILIR_PORT");
  reddedilir("kendinden imzalı", "NOREL_KENDINDEN_PORT");
  reddedilir("başka ada", "NOREL_BASKA_PORT");
}

#endif

}  // namespace
