#include "platform/linux/lnx.klasor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/klasor.hpp"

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

std::string sistem_aciklamasi(int hata_kodu) { return std::system_category().message(hata_kodu); }

int hepsini_yaz(int fd, const unsigned char* veri, std::size_t uzunluk) {
  while (uzunluk > 0) {
    const ssize_t yazilan = ::write(fd, veri, uzunluk);
    if (yazilan < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    veri += yazilan;
    uzunluk -= static_cast<std::size_t>(yazilan);
  }
  return 0;
}

namespace {

bool klasor_mu(const std::filesystem::path& yol) {
  struct stat bilgi{};
  return ::stat(yol.c_str(), &bilgi) == 0 && S_ISDIR(bilgi.st_mode);
}

// Makes the parent folder's entry for a renamed or linked file durable.
void klasoru_diske_yaz(const std::filesystem::path& klasor) {
  DosyaTanitici tanitici(::open(klasor.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (tanitici) ::fsync(tanitici.fd());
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
  struct stat bilgi{};
  if (::stat(klasor.c_str(), &bilgi) == 0 && bilgi.st_uid == ::geteuid() && (bilgi.st_mode & 077) != 0) {
    // A failure leaves the folder as usable as it was.
    ::chmod(klasor.c_str(), 0700);
  }
  return true;
}

ortak::Sonuc<void> dosyayi_degistir(const std::filesystem::path& yol, std::span<const unsigned char> icerik) {
  // The new content goes to a fresh file beside the target and is renamed
  // over it only once it is complete on disk.
  std::filesystem::path klasor = yol.parent_path();
  if (klasor.empty()) klasor = ".";
  std::string gecici = (klasor / ("." + yol.filename().string() + ".XXXXXX")).string();
  lnx::DosyaTanitici tanitici(::mkostemp(gecici.data(), O_CLOEXEC));
  if (!tanitici) return ortak::hata(lnx::sistem_aciklamasi(errno));

  auto vazgec = [&](int hata_kodu) {
    tanitici.kapat();
    ::unlink(gecici.c_str());
    return ortak::hata(lnx::sistem_aciklamasi(hata_kodu));
  };
  if (::fchmod(tanitici.fd(), 0600) != 0) return vazgec(errno);
  if (int e = lnx::hepsini_yaz(tanitici.fd(), icerik.data(), icerik.size()); e != 0) return vazgec(e);
  if (::fsync(tanitici.fd()) != 0) return vazgec(errno);
  if (int e = tanitici.kapat(); e != 0) return vazgec(e);
  if (::rename(gecici.c_str(), yol.c_str()) != 0) return vazgec(errno);
  lnx::klasoru_diske_yaz(klasor);
  return {};
}

}  // namespace norel::platform
