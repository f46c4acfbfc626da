#pragma once
// The device identity store: the device key that the service issues when the
// player asks to be remembered, kept in `cihaz.bin` in the application data
// folder, protected for the current user. Nothing is kept in memory: every
// operation goes to the file.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "ortak/sonuc.hpp"
#include "platform/dosya_kilidi.hpp"
#include "platform/koruma.hpp"

namespace norel::kimlik {

inline constexpr std::string_view kCihazDosyasiAdi = "cihaz.bin";
// Beside it: the lock that keeps two device sign-ins of one user apart.
inline constexpr std::string_view kCihazKilidiAdi = "cihaz.kilit";

inline constexpr std::string_view kAppdataYok = "APPDATA bulunamadı.";
inline constexpr std::string_view kKorumaBasarisiz = "DPAPI işlemi başarısız.";
inline constexpr std::string_view kYazilamadi = "Cihaz anahtarı yazılamadı: ";

// The hold on the device key around one device sign-in: this process's
// threads one at a time, and the lock file between launchers of the user
// (none when the application data folder is not there). Released together
// when it goes out of scope.
class CihazKilidi {
 public:
  CihazKilidi(std::unique_lock<std::mutex> surec, std::optional<platform::DosyaKilidi> dosya)
      : surec_(std::move(surec)), dosya_(std::move(dosya)) {}

  // Whether another launcher is kept out too.
  bool dosya_tutuyor() const { return dosya_ && dosya_->tutuyor(); }

 private:
  std::unique_lock<std::mutex> surec_;          // taken first, released last
  std::optional<platform::DosyaKilidi> dosya_;  // destroyed before the mutex is let go
};

class CihazKimligi {
 public:
  // With the system's protection for the current user.
  CihazKimligi();
  explicit CihazKimligi(std::shared_ptr<const platform::Koruma> koruma);
  // Keeping its files in the given application data folder instead of the
  // one the system names at each use.
  CihazKimligi(std::shared_ptr<const platform::Koruma> koruma, std::filesystem::path klasor);

  // The path of `cihaz.bin` (the application data folder is created on the
  // way), or none.
  std::optional<std::filesystem::path> dosya_yolu() const;

  // True when anything stands at the path, a folder included.
  bool var() const;

  // Protects the key's bytes and replaces the whole file with them. Errors:
  // "APPDATA bulunamadı.", "DPAPI işlemi başarısız.", or
  // "Cihaz anahtarı yazılamadı: " with the system's description.
  ortak::Sonuc<void> kaydet(std::string_view anahtar) const;

  // The stored key; none when the file is missing or unreadable, was made for
  // another user, is damaged, or does not hold UTF-8 text.
  std::optional<std::string> oku() const;

  // Deletes the file, read-only or not. Every failure is ignored.
  void sil() const;

  // Waits for this process's other device sign-ins, then for the lock that
  // every launcher of this user takes around one. The service replaces the
  // key at every device sign-in, so two sign-ins that present the same key
  // leave one of them refused: they take turns here.
  CihazKilidi kilitle() const;

 private:
  std::optional<std::filesystem::path> dosya(std::string_view ad) const;

  std::shared_ptr<const platform::Koruma> koruma_;
  std::optional<std::filesystem::path> klasor_;  // none: the system's, asked at each use
};

}  // namespace norel::kimlik
