#pragma once
// The accounts of the simulated service: password sign-in with an optional
// two-step code or one-time recovery code, device keys that may rotate.
// Not thread-safe: the caller holds the service's lock.
#include <expected>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace benzetici {

struct Hesap {
  std::string kullanici;  // account name as the service writes it
  std::string eposta;     // may also be used to sign in; may be empty
  std::string sifre;
  std::string kod;                    // six-digit two-step code; empty: no two-step
  std::vector<std::string> kurtarma;  // unused recovery codes
  bool dondur = false;                // every device sign-in replaces the key
  bool anahtar_ver = true;            // device registration issues a key
};

struct Cihaz {
  std::string kullanici;
  std::string cihaz_adi;
};

struct GirisIstegi {
  std::string kullanici, sifre, kod, cihaz_adi;
};

class Hesaplar {
 public:
  void ekle(Hesap hesap);
  void cihaz_ekle(std::string anahtar, Cihaz cihaz);
  void cihazlari_sil() { cihazlar_.clear(); }
  nlohmann::ordered_json cihaz_listesi() const;

  // Answers (ApiYanit) of the three account paths.
  nlohmann::ordered_json jeton(const GirisIstegi& istek);
  nlohmann::ordered_json cihaz(const GirisIstegi& istek);
  nlohmann::ordered_json cihaz_giris(const std::string& anahtar);

 private:
  struct Kayit {
    Hesap hesap;
    // Recovery codes spent on a device registration: the launcher repeats
    // the same request to the token path right after, so each stays good
    // for exactly one more token request.
    std::vector<std::string> bekleyen;
  };
  // Checks the password and code; on success returns the account.
  std::expected<Kayit*, nlohmann::ordered_json> dogrula(const GirisIstegi& istek, bool kayit_icin);

  std::vector<Kayit> hesaplar_;
  std::map<std::string, Cihaz> cihazlar_;
};

}  // namespace benzetici
