#include "platform/linux/lnx.klasor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/klasor.hpp"
#include "platform/sinirli_klasor.hpp"

namespace norel::platform {

namespace lnx {

std::optional<std::filesystem::path> xdg_klasoru(const char* degisken, std::string_view ev_alti) {
  if (const char* deger = std::getenv(degisken); deger != nullptr && deger[0] == '/') {
    return std::filesystem::path(deger);
  }
  const char* ev = std::getenv("HOME");
  if (ev == nullptr || ev[0] != '/') return std::nullopt;
  return std::filesystem::path(ev) / ev_alti;
}

namespace {

bool klasor_mu(const std::filesystem::path& yol) {
  struct stat bilgi {};
  return ::stat(yol.c_str(), &bilgi) == 0 && S_ISDIR(bilgi.st_mode);
}

std::string yabanci_klasor_metni(const std::filesystem::path& klasor) {
  return "Klasör başka bir kullanıcıya ait ya da başkaları yazabiliyor, kullanılmıyor: " + klasor.string() +
         " (klasör senin olmalı ve yalnız sen yazabilmelisin)";
}

}  // namespace

}  // namespace lnx

std::optional<std::filesystem::path> dolasan_veri_klasoru() { return lnx::xdg_klasoru("XDG_CONFIG_HOME", ".config"); }

std::optional<std::filesystem::path> yerel_veri_klasoru() { return lnx::xdg_klasoru("XDG_DATA_HOME", ".local/share"); }

bool klasor_olustur(const std::filesystem::path& klasor) {
  if (klasor.empty()) return false;
  if (lnx::klasor_mu(klasor)) return true;
  const auto ust = klasor.parent_path();
  if (!ust.empty() && ust != klasor && !klasor_olustur(ust)) return false;
  // New folders are the owner's alone, as the XDG rules ask for folders that
  // a program creates under the user's base folders.
  if (::mkdir(klasor.c_str(), 0700) == 0) return true;
  // Another process may have made it meanwhile.
  return errno == EEXIST && lnx::klasor_mu(klasor);
}

bool ozel_klasor_olustur(const std::filesystem::path& klasor) {
  if (!klasor_olustur(klasor)) return false;
  struct stat bilgi {};
  if (::stat(klasor.c_str(), &bilgi) != 0) return false;
  // A folder another user owns is theirs to fill: the device key written
  // there and the records read from there would be in their hands.
  if (bilgi.st_uid != ::geteuid()) {
    std::fprintf(stderr, "%s\n", lnx::yabanci_klasor_metni(klasor).c_str());
    return false;
  }
  if ((bilgi.st_mode & 077) != 0 && ::chmod(klasor.c_str(), 0700) != 0 && (bilgi.st_mode & 022) != 0) {
    // Others may still write into it.
    std::fprintf(stderr, "%s\n", lnx::yabanci_klasor_metni(klasor).c_str());
    return false;
  }
  return true;
}


ortak::Sonuc<void> dosyayi_degistir(const std::filesystem::path& yol, std::span<const unsigned char> icerik) {
  std::filesystem::path ust = yol.parent_path();
  if (ust.empty()) ust = ".";
  auto klasor = SinirliKlasor::ac(ust);
  if (!klasor) return ortak::hata(std::move(klasor.error().metin));
  const std::string ad = yol.filename().string();
  auto gecici = GeciciDosya::olustur(*klasor, "." + ad + ".");
  if (!gecici) return ortak::hata(std::move(gecici.error().metin));
  if (auto y = gecici->yaz(icerik); !y) return y;
  if (auto k = gecici->yerine_koy(ad); !k) return ortak::hata(std::move(k.error().metin));
  return {};
}

}  // namespace norel::platform
