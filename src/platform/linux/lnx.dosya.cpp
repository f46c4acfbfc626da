#include "platform/linux/lnx.dosya.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/sinirli_klasor.hpp"

namespace norel::platform {

namespace lnx {

std::string sistem_aciklamasi(int hata_kodu) {
  if (hata_kodu == ENOSPC || hata_kodu == EDQUOT) return std::string(kYerKalmadi);
  return std::system_category().message(hata_kodu);
}

}  // namespace lnx

namespace {

std::unexpected<std::string> sistem_hatasi(int hata_kodu) { return ortak::hata(lnx::sistem_aciklamasi(hata_kodu)); }

}  // namespace

ortak::Sonuc<void> Tanitici::kapat() {
  if (yerel_ == gecersiz) return {};
  // Linux releases the descriptor even when close() reports an error, so it
  // is never retried.
  if (::close(static_cast<int>(std::exchange(yerel_, gecersiz))) != 0) return sistem_hatasi(errno);
  return {};
}

ortak::Sonuc<std::size_t> oku(const Tanitici& dosya, std::span<unsigned char> tampon) {
  for (;;) {
    const ssize_t n = ::read(lnx::fd(dosya), tampon.data(), tampon.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return sistem_hatasi(errno);
  }
}

ortak::Sonuc<void> hepsini_yaz(const Tanitici& dosya, std::span<const unsigned char> veri) {
  while (!veri.empty()) {
    const ssize_t yazilan = ::write(lnx::fd(dosya), veri.data(), veri.size());
    if (yazilan < 0) {
      if (errno == EINTR) continue;
      return sistem_hatasi(errno);
    }
    if (yazilan == 0) return ortak::hata(std::string("yazma işlemi hiç bayt kabul etmedi"));
    veri = veri.subspan(static_cast<std::size_t>(yazilan));
  }
  return {};
}

ortak::Sonuc<void> diske_yaz(const Tanitici& dosya) {
  if (::fsync(lnx::fd(dosya)) != 0) return sistem_hatasi(errno);
  return {};
}

ortak::Sonuc<std::uint64_t> sona_git(const Tanitici& dosya) {
  const off_t son = ::lseek(lnx::fd(dosya), 0, SEEK_END);
  if (son < 0) return sistem_hatasi(errno);
  return static_cast<std::uint64_t>(son);
}

ortak::Sonuc<std::uint64_t> bos_alan(const std::filesystem::path& yol) {
  struct statvfs bilgi {};
  if (::statvfs(yol.c_str(), &bilgi) != 0) return sistem_hatasi(errno);
  // The blocks left to unprivileged users, not those kept for root.
  return static_cast<std::uint64_t>(bilgi.f_bavail) * static_cast<std::uint64_t>(bilgi.f_frsize);
}

std::optional<DosyaBilgisi> dosya_bilgisi(const std::filesystem::path& yol) {
  struct stat st {};
  if (::stat(yol.c_str(), &st) != 0) return std::nullopt;
  return DosyaBilgisi{static_cast<std::uint64_t>(st.st_size), lnx::ms_zamani(st.st_mtim)};
}

ortak::Sonuc<std::filesystem::path> calisan_dosya_yolu() {
  std::error_code hata;
  auto yol = std::filesystem::read_symlink("/proc/self/exe", hata);
  if (hata) return ortak::hata(hata.message());
  return yol;
}

// ---------------------------------------------------------------------------
// The whole-file replace.

namespace {

// Six characters from the kernel's random source, for a name that another
// writer picks only by chance; O_EXCL settles that chance.
std::string rastgele_ek() {
  static constexpr char harfler[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char baytlar[6] = {};
  std::size_t dolu = 0;
  while (dolu < sizeof baytlar) {
    const ssize_t n = ::getrandom(baytlar + dolu, sizeof baytlar - dolu, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    dolu += static_cast<std::size_t>(n);
  }
  std::string ek;
  for (unsigned char b : baytlar) ek.push_back(harfler[b % (sizeof harfler - 1)]);
  return ek;
}

// The names in a folder longer than `en_az` that `secilir` takes, read
// through a descriptor of its own so that two callers in one folder never
// share a listing position.
template <class Secici>
std::vector<std::string> adlar(int klasor_fd, Secici secilir, std::size_t en_az) {
  std::vector<std::string> sonuc;
  const int liste_fd = ::openat(klasor_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (liste_fd < 0) return sonuc;
  DIR* liste = ::fdopendir(liste_fd);
  if (!liste) {
    ::close(liste_fd);
    return sonuc;
  }
  while (const dirent* girdi = ::readdir(liste)) {
    const std::string_view ad = girdi->d_name;
    if (ad.size() > en_az && secilir(ad)) sonuc.emplace_back(ad);
  }
  ::closedir(liste);
  return sonuc;
}

// Every writer holds an exclusive lock on its temporary file from its
// creation until the file is in place or removed, so a file under the prefix
// that can be locked is one a crashed writer left behind. Such files are
// removed; a file still being written is never touched.
void artiklari_kaldir(int klasor_fd, std::string_view onek) {
  const auto adaylar = adlar(klasor_fd, [onek](std::string_view ad) { return ad.starts_with(onek); }, onek.size());
  for (const auto& ad : adaylar) {
    Tanitici t(::openat(klasor_fd, ad.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!t || ::fstat(lnx::fd(t), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(lnx::fd(t), LOCK_EX | LOCK_NB) != 0) continue;
    // A writer that finished after our open has renamed the file away; the
    // name is then gone and nothing happens.
    ::unlinkat(klasor_fd, ad.c_str(), 0);
  }
}

}  // namespace

YolSonucu<GeciciDosya> GeciciDosya::olustur(const SinirliKlasor& klasor, std::string_view onek) {
  artiklari_kaldir(lnx::fd(klasor.t_), onek);
  int hata_no = EEXIST;
  for (int deneme = 0; deneme < 100 && hata_no == EEXIST; ++deneme) {
    std::string ad = std::string(onek) + rastgele_ek();
    Tanitici t(::openat(lnx::fd(klasor.t_), ad.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!t) {
      hata_no = errno;
      continue;
    }
    // Locked before anything is written. A cleanup may have found the file
    // in the instant between its creation and the lock: it then holds the
    // lock, or has already removed the name (no links left). Either way
    // the file is lost to it, and a new name is tried. A file system
    // without advisory locks has no cleanup either.
    struct stat st {};
    const bool kilitli = ::flock(lnx::fd(t), LOCK_EX | LOCK_NB) == 0;
    if (!kilitli && errno != EWOULDBLOCK) return GeciciDosya(klasor, std::move(ad), std::move(t), true);
    if (kilitli && ::fstat(lnx::fd(t), &st) == 0 && st.st_nlink > 0) {
      return GeciciDosya(klasor, std::move(ad), std::move(t), true);
    }
    hata_no = EEXIST;
  }
  return std::unexpected(YolHatasi{YolHatasi::Tur::diger, lnx::sistem_aciklamasi(hata_no)});
}

std::vector<std::string> SinirliKlasor::sonu_olan_adlar(std::string_view son_ek) const {
  return adlar(lnx::fd(t_), [son_ek](std::string_view ad) { return ad.ends_with(son_ek); }, son_ek.size());
}

YolSonucu<void> GeciciDosya::yerine_koy(std::string_view hedef_adi) {
  if (auto k = kapat(); !k) return std::unexpected(YolHatasi{YolHatasi::Tur::diger, std::move(k.error())});
  if (auto t = klasor_->tasi(ad_, *klasor_, hedef_adi); !t) return t;
  kaldir_ = false;
  klasor_->diske_yaz();
  if (auto k = t_.kapat(); !k) return std::unexpected(YolHatasi{YolHatasi::Tur::diger, std::move(k.error())});
  return {};
}

}  // namespace norel::platform
