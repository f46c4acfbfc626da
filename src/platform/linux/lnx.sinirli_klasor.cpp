#include "platform/sinirli_klasor.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <expected>
#include <optional>
#include <vector>

#include "platform/linux/lnx.dosya.hpp"
#include "platform/linux/lnx.sinirli_klasor.hpp"

namespace norel::platform {

namespace {

// 0: not tried yet, 1: the kernel has it, -1: it does not (or tests said so).
std::atomic<int> openat2_durumu{0};

std::unexpected<YolHatasi> hata(int hata_no) {
  YolHatasi::Tur tur = YolHatasi::Tur::diger;
  // ELOOP: a link where O_NOFOLLOW or RESOLVE_NO_SYMLINKS met one; EXDEV:
  // RESOLVE_BENEATH saw the path leave the folder.
  if (hata_no == ENOENT) tur = YolHatasi::Tur::yok;
  if (hata_no == ELOOP || hata_no == EXDEV) tur = YolHatasi::Tur::reddedildi;
  return std::unexpected(YolHatasi{tur, lnx::sistem_aciklamasi(hata_no)});
}

std::unexpected<YolHatasi> reddet() {
  return std::unexpected(YolHatasi{YolHatasi::Tur::reddedildi, lnx::sistem_aciklamasi(EINVAL)});
}

// A name as the system wants it, ending in a zero byte; short names (most
// file names) need no allocation.
class CAdi {
 public:
  explicit CAdi(std::string_view ad) {
    if (ad.size() < sizeof kisa_) {
      ad.copy(kisa_, ad.size());
      kisa_[ad.size()] = '\0';
    } else {
      uzun_.assign(ad);
    }
  }
  const char* c_str() const { return uzun_.empty() ? kisa_ : uzun_.c_str(); }

 private:
  char kisa_[128];
  std::string uzun_;
};

// One pass over the name: a scan asks this for every file.
bool yalin_ad(std::string_view ad) {
  if (ad.empty() || ad == "." || ad == "..") return false;
  return std::memchr(ad.data(), '/', ad.size()) == nullptr && std::memchr(ad.data(), '\0', ad.size()) == nullptr;
}

std::string duzenli_degil_metni(mode_t kip) {
  return S_ISDIR(kip) ? lnx::sistem_aciklamasi(EISDIR) : std::string("Düzenli bir dosya değil");
}

// Reads to the end; 0 or the errno of the failing read. The size the file
// has now sizes the string, and the bytes go straight into it: a cache of
// megabytes would otherwise be copied twice and grown step by step.
int sonuna_kadar_oku(int fd, std::string& icerik) {
  struct stat st {};
  std::size_t beklenen = 0;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) beklenen = static_cast<std::size_t>(st.st_size);
  constexpr std::size_t kEnAzParca = 64 * 1024;
  for (;;) {
    // Room for the rest of the expected size plus one byte, so that the
    // read that finds the end needs no further growth.
    const std::size_t dolu = icerik.size();
    std::size_t bos = beklenen > dolu ? beklenen - dolu + 1 : icerik.capacity() - dolu;
    if (bos == 0) bos = kEnAzParca;
    ssize_t n = 0;
    icerik.resize_and_overwrite(dolu + bos, [&](char* p, std::size_t) {
      n = ::read(fd, p + dolu, bos);
      return dolu + static_cast<std::size_t>(n > 0 ? n : 0);
    });
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
  }
}

// Opens with O_NONBLOCK, so that a pipe with no writer or a device does not
// hold the caller (the record file is read on the window's own thread), and
// keeps the descriptor only for a regular file. O_NONBLOCK means nothing to
// reads of a regular file, so it stays set.
YolSonucu<Tanitici> duzenli_ac(int klasor, const char* ad, int ek_bayraklar) {
  Tanitici t(::openat(klasor, ad, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | ek_bayraklar));
  if (!t) return hata(errno);
  struct stat st {};
  if (::fstat(lnx::fd(t), &st) != 0) return hata(errno);
  if (!S_ISREG(st.st_mode)) return std::unexpected(YolHatasi{YolHatasi::Tur::diger, duzenli_degil_metni(st.st_mode)});
  return t;
}

YolSonucu<std::string> hepsini_oku_ac(YolSonucu<Tanitici> t) {
  if (!t) return std::unexpected(std::move(t.error()));
  std::string icerik;
  if (int h = sonuna_kadar_oku(lnx::fd(*t), icerik)) return hata(h);
  return icerik;
}

// One openat2() call for the whole path; none when the kernel lacks it.
std::optional<int> openat2_ile(int kok, const std::string& yol) {
  if (openat2_durumu.load(std::memory_order_relaxed) < 0) return std::nullopt;
  open_how nasil{};
  nasil.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  nasil.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  for (int deneme = 0;; ++deneme) {
    const long fd = ::syscall(SYS_openat2, kok, yol.c_str(), &nasil, sizeof nasil);
    if (fd >= 0) {
      openat2_durumu.store(1, std::memory_order_relaxed);
      return static_cast<int>(fd);
    }
    // The kernel asks for a retry when a rename raced with a ".." step.
    if (errno == EAGAIN && deneme < 8) continue;
    if (errno == ENOSYS || errno == EPERM || errno == E2BIG || (errno == EINVAL && openat2_durumu.load() == 0)) {
      // Too old a kernel, or a sandbox that forbids the call.
      openat2_durumu.store(-1, std::memory_order_relaxed);
      return std::nullopt;
    }
    return -errno;
  }
}

// Opens one folder component below `ust` without following a link; makes it
// first when `olustur` says so and it is missing.
int bilesen_ac(int ust, const std::string& ad, bool olustur) {
  const int bayraklar = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(ust, ad.c_str(), bayraklar);
  if (fd < 0 && errno == ENOENT && olustur) {
    if (::mkdirat(ust, ad.c_str(), 0755) != 0 && errno != EEXIST) return -errno;
    fd = ::openat(ust, ad.c_str(), bayraklar);
  }
  if (fd >= 0) return fd;
  // With O_DIRECTORY the kernel reports a link as "not a folder"; it is
  // refused like any other link on the way.
  const int hata_no = errno;
  struct stat st {};
  if (hata_no == ENOTDIR && ::fstatat(ust, ad.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    return -ELOOP;
  }
  return -hata_no;
}

// Whether a folder on the way to a link may hold it: the player's own, and
// no one else may add or swap entries in it.
bool yalniz_oyuncunun(int klasor) {
  struct stat st {};
  return ::fstat(klasor, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Whether a folder that a link leads into, or one of its ancestors, keeps
// others out: the player's or the system's (root's), and writable by no one
// else. An ancestor may also be a shared folder with the sticky bit (/tmp),
// where no one may rename or remove what another made.
bool hedefte_guvenli(const struct stat& st, bool ata) {
  if (!S_ISDIR(st.st_mode) || (st.st_uid != ::geteuid() && st.st_uid != 0)) return false;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
  return ata && st.st_uid == 0 && (st.st_mode & S_ISVTX) != 0;
}

// The folder that the link `ad` in `ust` leads to, when the player placed it
// there, as players do to move a large folder to another disk: the link and
// every folder it sits in from the game folder down (`yol`) are the
// player's and closed to others, and its target and all the target's
// ancestors are the player's or the system's and closed to others (the
// idea of the kernel's protected symlinks). ELOOP for any other link.
std::expected<Tanitici, int> baglantiyi_izle(int ust, const std::string& ad, const std::vector<int>& yol) {
  struct stat baglanti {};
  if (::fstatat(ust, ad.c_str(), &baglanti, AT_SYMLINK_NOFOLLOW) != 0) return std::unexpected(errno);
  if (!S_ISLNK(baglanti.st_mode) || baglanti.st_uid != ::geteuid()) return std::unexpected(ELOOP);
  if (!std::ranges::all_of(yol, yalniz_oyuncunun)) return std::unexpected(ELOOP);

  Tanitici hedef(::openat(ust, ad.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!hedef) return std::unexpected(errno == ENOENT ? ENOENT : ELOOP);
  // Up from the target to the root, each folder by its own "..".
  Tanitici simdiki(::fcntl(lnx::fd(hedef), F_DUPFD_CLOEXEC, 0));
  for (bool ata = false; simdiki; ata = true) {
    struct stat st {};
    if (::fstat(lnx::fd(simdiki), &st) != 0 || !hedefte_guvenli(st, ata)) return std::unexpected(ELOOP);
    Tanitici ust_klasor(::openat(lnx::fd(simdiki), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat ust_st {};
    if (!ust_klasor || ::fstat(lnx::fd(ust_klasor), &ust_st) != 0) return std::unexpected(ELOOP);
    if (ust_st.st_dev == st.st_dev && ust_st.st_ino == st.st_ino) break;  // the root
    simdiki = std::move(ust_klasor);
  }
  return hedef;
}

}  // namespace

namespace lnx {

void openat2_kullan(bool kullan) { openat2_durumu.store(kullan ? 0 : -1); }

}  // namespace lnx

YolSonucu<SinirliKlasor> SinirliKlasor::ac(const std::filesystem::path& klasor) {
  Tanitici t(::open(klasor.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!t) return hata(errno);
  return SinirliKlasor(std::move(t));
}

YolSonucu<SinirliKlasor> SinirliKlasor::alt_klasor(std::string_view goreli, bool olustur) const {
  if (goreli.find('\0') != std::string_view::npos) return reddet();
  std::vector<std::string> parcalar;
  for (std::size_t bas = 0; bas <= goreli.size();) {
    std::size_t son = goreli.find('/', bas);
    if (son == std::string_view::npos) son = goreli.size();
    const std::string_view parca = goreli.substr(bas, son - bas);
    if (!parca.empty() && parca != ".") parcalar.emplace_back(parca);
    bas = son + 1;
  }
  if (parcalar.empty()) {
    Tanitici t(::fcntl(lnx::fd(t_), F_DUPFD_CLOEXEC, 0));
    if (!t) return hata(errno);
    return SinirliKlasor(std::move(t));
  }

  std::string birlesik;
  for (const auto& p : parcalar) birlesik += (birlesik.empty() ? "" : "/") + p;
  if (auto fd = openat2_ile(lnx::fd(t_), birlesik)) {
    if (*fd >= 0) return SinirliKlasor(Tanitici(*fd));
    // A folder still to be made is made by the walk below, and a link on
    // the way is looked at there.
    if ((*fd != -ENOENT || !olustur) && *fd != -ELOOP) return hata(-*fd);
  }

  // The walk holds every folder it went through, so ".." goes back to the
  // one it came from instead of asking the disk, and can never pass the top.
  std::vector<Tanitici> yigin;
  auto simdiki = [&] { return yigin.empty() ? lnx::fd(t_) : lnx::fd(yigin.back()); };
  for (const auto& p : parcalar) {
    if (p == "..") {
      if (yigin.empty()) return reddet();
      yigin.pop_back();
      continue;
    }
    const int fd = bilesen_ac(simdiki(), p, olustur);
    if (fd == -ELOOP) {
      std::vector<int> yol{lnx::fd(t_)};
      for (const auto& y : yigin) yol.push_back(lnx::fd(y));
      auto hedef = baglantiyi_izle(simdiki(), p, yol);
      if (!hedef) return hata(hedef.error());
      yigin.push_back(std::move(*hedef));
      continue;
    }
    if (fd < 0) return hata(-fd);
    yigin.emplace_back(fd);
  }
  if (yigin.empty()) return alt_klasor({}, false);
  return SinirliKlasor(std::move(yigin.back()));
}

YolSonucu<GirdiBilgisi> SinirliKlasor::bilgi(std::string_view ad) const {
  if (!yalin_ad(ad)) return reddet();
  struct stat st {};
  if (::fstatat(lnx::fd(t_), CAdi(ad).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return hata(errno);
  GirdiBilgisi b;
  b.tur = S_ISREG(st.st_mode)   ? GirdiTuru::dosya
          : S_ISDIR(st.st_mode) ? GirdiTuru::klasor
          : S_ISLNK(st.st_mode) ? GirdiTuru::baglanti
                                : GirdiTuru::diger;
  b.boyut = static_cast<std::uint64_t>(st.st_size);
  b.zaman_ms = lnx::ms_zamani(st.st_mtim);
  return b;
}

YolSonucu<SinirliKlasor::AcilanGirdi> SinirliKlasor::bilgi_ve_ac(std::string_view ad) const {
  if (!yalin_ad(ad)) return reddet();
  const CAdi c(ad);
  Tanitici t(::openat(lnx::fd(t_), c.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
  if (!t) {
    if (errno == ENOENT) return hata(errno);
    // A link under the name (ELOOP), no permission to read and the like:
    // the entry is described without opening it.
    auto b = bilgi(ad);
    if (!b) return std::unexpected(std::move(b.error()));
    return AcilanGirdi{*b, Tanitici()};
  }
  struct stat st {};
  if (::fstat(lnx::fd(t), &st) != 0) return hata(errno);
  AcilanGirdi a;
  a.bilgi.tur = S_ISREG(st.st_mode) ? GirdiTuru::dosya : S_ISDIR(st.st_mode) ? GirdiTuru::klasor : GirdiTuru::diger;
  a.bilgi.boyut = static_cast<std::uint64_t>(st.st_size);
  a.bilgi.zaman_ms = lnx::ms_zamani(st.st_mtim);
  if (S_ISREG(st.st_mode)) a.dosya = std::move(t);
  return a;
}

YolSonucu<Tanitici> SinirliKlasor::oku(std::string_view ad) const {
  if (!yalin_ad(ad)) return reddet();
  return duzenli_ac(lnx::fd(t_), CAdi(ad).c_str(), O_NOFOLLOW);
}

YolSonucu<std::string> SinirliKlasor::hepsini_oku(std::string_view ad) const { return hepsini_oku_ac(oku(ad)); }

DosyaIcerigi::~DosyaIcerigi() {
  if (esleme_) ::munmap(const_cast<void*>(esleme_), boy_);
}

YolSonucu<DosyaIcerigi> SinirliKlasor::icerigi_esle(std::string_view ad) const {
  auto t = oku(ad);
  if (!t) return std::unexpected(std::move(t.error()));
  struct stat st {};
  if (::fstat(lnx::fd(*t), &st) == 0 && st.st_size > 0) {
    // MAP_POPULATE maps every page in the one call instead of one fault per
    // page on the first read; a private mapping keeps the bytes to ourselves.
    const auto boy = static_cast<std::size_t>(st.st_size);
    void* p = ::mmap(nullptr, boy, PROT_READ, MAP_PRIVATE | MAP_POPULATE, lnx::fd(*t), 0);
    if (p != MAP_FAILED) return DosyaIcerigi(p, boy);
  }
  auto okunan = hepsini_oku_ac(std::move(t));
  if (!okunan) return std::unexpected(std::move(okunan.error()));
  return DosyaIcerigi(std::move(*okunan));
}

YolSonucu<Tanitici> SinirliKlasor::yeni_dosya(std::string_view ad, unsigned izin) const {
  if (!yalin_ad(ad)) return reddet();
  const std::string a(ad);
  // Truncating in place would write through a hard link to a file elsewhere
  // and block on a pipe; a fresh file under the name does neither.
  ::unlinkat(lnx::fd(t_), a.c_str(), 0);
  Tanitici t(::openat(lnx::fd(t_), a.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, izin));
  if (!t) return hata(errno);
  return t;
}

YolSonucu<Tanitici> SinirliKlasor::ac_veya_olustur(std::string_view ad, unsigned izin) const {
  if (!yalin_ad(ad)) return reddet();
  Tanitici t(
      ::openat(lnx::fd(t_), CAdi(ad).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, izin));
  if (!t) return hata(errno);
  struct stat st {};
  if (::fstat(lnx::fd(t), &st) != 0) return hata(errno);
  if (!S_ISREG(st.st_mode)) return std::unexpected(YolHatasi{YolHatasi::Tur::diger, duzenli_degil_metni(st.st_mode)});
  return t;
}

YolSonucu<void> SinirliKlasor::tasi(std::string_view ad, const SinirliKlasor& hedef, std::string_view yeni_ad) const {
  if (!yalin_ad(ad) || !yalin_ad(yeni_ad)) return reddet();
  if (::renameat(lnx::fd(t_), CAdi(ad).c_str(), lnx::fd(hedef.t_), CAdi(yeni_ad).c_str()) != 0) {
    return hata(errno);
  }
  return {};
}

YolSonucu<void> SinirliKlasor::sil(std::string_view ad) const {
  if (!yalin_ad(ad)) return reddet();
  if (::unlinkat(lnx::fd(t_), CAdi(ad).c_str(), 0) != 0) return hata(errno);
  return {};
}

void SinirliKlasor::diske_yaz() const { ::fsync(lnx::fd(t_)); }

std::pair<std::string_view, std::string_view> yolu_bol(std::string_view goreli) {
  const auto son = goreli.rfind('/');
  if (son == std::string_view::npos) return {{}, goreli};
  return {goreli.substr(0, son), goreli.substr(son + 1)};
}

YolSonucu<Tanitici> duzenli_dosyayi_ac(const std::filesystem::path& yol) {
  return duzenli_ac(AT_FDCWD, yol.c_str(), 0);
}

YolSonucu<std::string> duzenli_dosyayi_oku(const std::filesystem::path& yol) {
  return hepsini_oku_ac(duzenli_dosyayi_ac(yol));
}

}  // namespace norel::platform
