#include "platform/linux/lnx.wine.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "ortak/metin.hpp"
#include "platform/klasor.hpp"
#include "platform/linux/lnx.dosya.hpp"
#include "platform/linux/lnx.klasor.hpp"
#include "platform/linux/lnx.surec.hpp"

namespace norel::platform::lnx {

namespace {

// Reads up to `en_fazla` bytes of a file (the /proc files are made at the
// first read).
bool oku(const std::string& yol, std::string& icerik, std::size_t en_fazla) {
  Tanitici t(::open(yol.c_str(), O_RDONLY | O_CLOEXEC));
  if (!t) return false;
  // Grows as the file turns out longer: most files here are short.
  icerik.resize(std::min<std::size_t>(en_fazla, 4096));
  std::size_t dolu = 0;
  while (dolu < en_fazla) {
    if (dolu == icerik.size()) icerik.resize(std::min(en_fazla, icerik.size() * 2));
    const ssize_t n = ::read(fd(t), icerik.data() + dolu, icerik.size() - dolu);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    dolu += static_cast<std::size_t>(n);
  }
  icerik.resize(dolu);
  return true;
}

std::string baglanti(const std::string& yol) {
  char hedef[4096];
  const ssize_t n = ::readlink(yol.c_str(), hedef, sizeof hedef);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof hedef) return {};
  return std::string(hedef, static_cast<std::size_t>(n));
}

std::string proc(pid_t kimlik, const char* ad) { return "/proc/" + std::to_string(kimlik) + "/" + ad; }

// The last part of a path in either system's form.
std::string_view son_parca(std::string_view yol) {
  const auto ayrac = yol.find_last_of("/\\");
  return ayrac == std::string_view::npos ? yol : yol.substr(ayrac + 1);
}

// The whole command line is read: a long account name must not hide the
// token behind it. The kernel takes at most a quarter of the stack limit for
// all arguments together; this is far above the default 2 MiB.
constexpr std::size_t kKomutSatiriSiniri = std::size_t{1} << 26;

// The kernel keeps at most 15 bytes of a command name.
constexpr std::size_t kKomutAdiSiniri = 15;

bool ad_istemcinin(std::string_view ad, std::string_view dosya_adi_kucuk) {
  return ortak::ascii_kucuk_harf(ad) == dosya_adi_kucuk.substr(0, kKomutAdiSiniri);
}

// The NUL-separated words of a command line. Wine rewrites its own argument
// area and leaves NULs at the end, so the words are counted up to `adet`.
std::vector<std::string_view> kelimeler(std::string_view satir, std::size_t adet) {
  std::vector<std::string_view> sonuc;
  while (!satir.empty() && sonuc.size() < adet) {
    const auto son = std::min(satir.find('\0'), satir.size());
    sonuc.push_back(satir.substr(0, son));
    satir.remove_prefix(std::min(son + 1, satir.size()));
  }
  return sonuc;
}

bool istemci_yolu_mu(std::string_view kelime, std::string_view dosya_adi_kucuk) {
  return ortak::ascii_kucuk_harf(son_parca(kelime)) == dosya_adi_kucuk;
}

struct Imza {
  const WineIstemcisi& istemci;
  std::string dosya_adi_kucuk;
  std::string klasor;  // the game folder as /proc names it (symbolic links resolved)
  dev_t aygit = 0;
  ino_t dugum = 0;
};

// Whether /proc/PID/maps has a mapping of the client's file: Wine has loaded
// the program into this process.
bool istemci_yuklu(pid_t kimlik, const Imza& imza) {
  std::string harita;
  if (!oku(proc(kimlik, "maps"), harita, std::size_t{1} << 22)) return false;
  std::string_view kalan = harita;
  while (!kalan.empty()) {
    const auto son = std::min(kalan.find('\n'), kalan.size());
    std::string_view satir = kalan.substr(0, son);
    kalan.remove_prefix(std::min(son + 1, kalan.size()));
    // "adres izinler kayma ana:yan dugum yol"
    std::array<std::string_view, 5> alan{};
    for (auto& a : alan) {
      const auto bas = satir.find_first_not_of(' ');
      if (bas == std::string_view::npos) break;
      satir.remove_prefix(bas);
      const auto bit = std::min(satir.find(' '), satir.size());
      a = satir.substr(0, bit);
      satir.remove_prefix(bit);
    }
    const auto iki_nokta = alan[3].find(':');
    if (iki_nokta == std::string_view::npos) continue;
    unsigned ana = 0, yan = 0;
    unsigned long long dugum = 0;
    const auto sayi = [](std::string_view m, auto& d, int taban) {
      return std::from_chars(m.data(), m.data() + m.size(), d, taban).ec == std::errc{};
    };
    if (sayi(alan[3].substr(0, iki_nokta), ana, 16) && sayi(alan[3].substr(iki_nokta + 1), yan, 16) &&
        sayi(alan[4], dugum, 10) && dugum == imza.dugum && ::makedev(ana, yan) == imza.aygit)
      return true;
  }
  return false;
}

// How far a process is on its way to being this start's client.
enum class Aday { degil, yolda, istemci };

Aday aday_mi(pid_t kimlik, const Imza& imza) {
  std::string stat;
  if (!oku(proc(kimlik, "stat"), stat, 1024)) return Aday::degil;
  const auto acilis = stat.find('(');
  const auto kapanis = stat.rfind(')');
  if (acilis == std::string::npos || kapanis == std::string::npos || kapanis < acilis) return Aday::degil;
  if (kapanis + 2 < stat.size() && stat[kapanis + 2] == 'Z') return Aday::degil;
  if (!ad_istemcinin(std::string_view(stat).substr(acilis + 1, kapanis - acilis - 1), imza.dosya_adi_kucuk))
    return Aday::degil;
  if (!wine_yukleyicisi_mi(baglanti(proc(kimlik, "exe")))) return Aday::degil;
  if (baglanti(proc(kimlik, "cwd")) != imza.klasor) return Aday::degil;
  std::string satir;
  if (!oku(proc(kimlik, "cmdline"), satir, kKomutSatiriSiniri)) return Aday::degil;
  const auto k = kelimeler(satir, imza.istemci.argumanlar.size() + 1);
  if (k.size() != imza.istemci.argumanlar.size() + 1 || !istemci_yolu_mu(k[0], imza.dosya_adi_kucuk) ||
      !std::equal(k.begin() + 1, k.end(), imza.istemci.argumanlar.begin()))
    return Aday::degil;
  return istemci_yuklu(kimlik, imza) ? Aday::istemci : Aday::yolda;
}

// Walks every process of /proc once.
struct Tarama {
  std::optional<pid_t> istemci;
  bool yolda = false;
};

Tarama tara(const Imza& imza) {
  Tarama t;
  DIR* klasor = ::opendir("/proc");
  if (klasor == nullptr) return t;
  while (const dirent* g = ::readdir(klasor)) {
    pid_t kimlik = 0;
    const std::string_view ad = g->d_name;
    if (std::from_chars(ad.data(), ad.data() + ad.size(), kimlik).ptr != ad.data() + ad.size()) continue;
    const Aday a = aday_mi(kimlik, imza);
    if (a == Aday::istemci) {
      t.istemci = kimlik;
      break;
    }
    t.yolda = t.yolda || a == Aday::yolda;
  }
  ::closedir(klasor);
  return t;
}

// A handle bound to the process `kimlik` for as long as it lives, taken only
// after the process is known to be the client, and checked once more after
// it is open (the id could have been reused in between).
ortak::Sonuc<Surec> tutamak_al(pid_t kimlik, const Imza& imza) {
  Tanitici tanitici(::syscall(SYS_pidfd_open, kimlik, 0));
  if (!tanitici) return ortak::hata(sistem_aciklamasi(errno));
  if (aday_mi(kimlik, imza) != Aday::istemci) return ortak::hata(std::string("Wine oyun istemcisini başlatamadı."));
  return Surec(std::make_unique<Surec::Durum>(Surec::Durum{kimlik, std::move(tanitici)}));
}

}  // namespace

bool pe_dosyasi_mi(const std::filesystem::path& yol) {
  Tanitici t(::open(yol.c_str(), O_RDONLY | O_CLOEXEC));
  if (!t) return false;
  unsigned char baslik[64];
  if (::pread(fd(t), baslik, sizeof baslik, 0) != static_cast<ssize_t>(sizeof baslik)) return false;
  if (baslik[0] != 'M' || baslik[1] != 'Z') return false;
  const std::uint32_t yer = static_cast<std::uint32_t>(baslik[0x3C]) | static_cast<std::uint32_t>(baslik[0x3D]) << 8 |
                            static_cast<std::uint32_t>(baslik[0x3E]) << 16 |
                            static_cast<std::uint32_t>(baslik[0x3F]) << 24;
  unsigned char imza[4];
  if (::pread(fd(t), imza, sizeof imza, static_cast<off_t>(yer)) != static_cast<ssize_t>(sizeof imza)) return false;
  return std::memcmp(imza, "PE\0\0", 4) == 0;
}

std::optional<std::filesystem::path> programi_bul(std::string_view ad) {
  const char* yol = std::getenv("PATH");
  std::string_view kalan = yol != nullptr ? yol : "/usr/local/bin:/usr/bin:/bin";
  for (;;) {
    const auto son = std::min(kalan.find(':'), kalan.size());
    // Only absolute folders count. An empty or relative entry would name a
    // folder relative to wherever the launcher happens to be, and the program
    // runs from the game folder, where anyone who can write there could put
    // a `wine` of their own; the shell's reading (empty means the current
    // folder) is not followed.
    const std::filesystem::path klasor(kalan.substr(0, son));
    const auto aday = klasor / ad;
    struct stat bilgi {};
    if (klasor.is_absolute() && ::stat(aday.c_str(), &bilgi) == 0 && S_ISREG(bilgi.st_mode) &&
        ::access(aday.c_str(), X_OK) == 0)
      return aday;
    if (son == kalan.size()) return std::nullopt;
    kalan.remove_prefix(son + 1);
  }
}

std::optional<std::filesystem::path> wine_oneki() {
  const auto veri = yerel_veri_klasoru();
  if (!veri) return std::nullopt;
  return *veri / kUygulamaKlasoruAdi / "wine";
}

std::vector<std::string> wine_ortami(const std::vector<std::string>& ortam, const std::filesystem::path& onek) {
  const auto deger = [&](std::string_view ad) -> std::string_view {
    for (const auto& d : ortam)
      if (d.size() > ad.size() && d.starts_with(ad) && d[ad.size()] == '=')
        return std::string_view(d).substr(ad.size() + 1);
    return {};
  };
  // The character set comes from the first of these that is set.
  std::string_view karakter_kumesi = deger("LC_ALL");
  const bool hepsi = !karakter_kumesi.empty();
  if (!hepsi) karakter_kumesi = deger("LC_CTYPE");
  if (karakter_kumesi.empty()) karakter_kumesi = deger("LANG");
  const std::string kucuk = ortak::ascii_kucuk_harf(karakter_kumesi);
  const bool utf8 = kucuk.find("utf-8") != std::string::npos || kucuk.find("utf8") != std::string::npos;

  std::vector<std::string> sonuc;
  std::vector<std::string> degisen = {"WINEPREFIX=" + onek.string()};
  if (deger("WINEDEBUG").empty()) degisen.emplace_back("WINEDEBUG=-all");
  // Only the character set changes; the player's language and formats stay.
  if (!utf8) degisen.emplace_back(hepsi ? "LC_ALL=C.UTF-8" : "LC_CTYPE=C.UTF-8");
  for (const auto& d : ortam) {
    const auto esit = d.find('=');
    const std::string_view ad = std::string_view(d).substr(0, esit);
    if (std::ranges::none_of(degisen, [&](const std::string& y) { return y.starts_with(ad) && y[ad.size()] == '='; }))
      sonuc.push_back(d);
  }
  sonuc.insert(sonuc.end(), degisen.begin(), degisen.end());
  return sonuc;
}

bool wine_yukleyicisi_mi(std::string_view goruntu) {
  const auto ad = son_parca(goruntu);
  return ad == "wine64-preloader" || ad == "wine64" || ad == "wine" || ad == "wine-preloader";
}

bool wine_istemcisi_mi(std::uint32_t kimlik, std::string_view goruntu, std::string_view ad,
                       std::string_view dosya_adi_kucuk) {
  if (!wine_yukleyicisi_mi(goruntu) || !ad_istemcinin(ad, dosya_adi_kucuk)) return false;
  std::string satir;
  if (!oku(proc(static_cast<pid_t>(kimlik), "cmdline"), satir, 4096)) return false;
  const auto k = kelimeler(satir, 1);
  return !k.empty() && istemci_yolu_mu(k[0], dosya_adi_kucuk);
}

ortak::Sonuc<Surec> wine_istemcisini_bekle(Surec baslatilan, const WineIstemcisi& istemci,
                                           std::chrono::steady_clock::duration en_uzun,
                                           const std::stop_token& durdurma) {
  struct stat bilgi {};
  if (::stat(istemci.istemci.c_str(), &bilgi) != 0) return ortak::hata(sistem_aciklamasi(errno));
  std::error_code hata;
  const auto klasor = std::filesystem::canonical(istemci.calisma_klasoru, hata);
  if (hata) return ortak::hata(hata.message());
  const Imza imza{istemci, ortak::ascii_kucuk_harf(istemci.istemci.filename().string()), klasor.string(), bilgi.st_dev,
                  bilgi.st_ino};

  using Saat = std::chrono::steady_clock;
  const auto son = Saat::now() + en_uzun;
  // After the started process has ended, a client it handed over to must show
  // up soon; without one the start has failed. On a busy machine Wine took
  // more than 3 s to hand over, and a start reported as failed while its
  // client comes up would leave that client unrecorded (free to start a
  // second one for the same account): the wait is generous.
  std::optional<Saat::time_point> bitti;
  constexpr auto kDevirSuresi = std::chrono::seconds(10);
  for (int tur = 0;; ++tur) {
    const pid_t kendi = static_cast<pid_t>(baslatilan.kimlik());
    if (!bitti && aday_mi(kendi, imza) == Aday::istemci) return baslatilan;
    // The whole process table is walked less often than the started process.
    if (bitti || tur % 4 == 0) {
      const Tarama t = tara(imza);
      if (t.istemci) return tutamak_al(*t.istemci, imza);
      if (t.yolda && bitti) bitti = Saat::now();
    }
    if (!bitti && !baslatilan.calisiyor()) bitti = Saat::now();
    if (bitti && Saat::now() - *bitti > kDevirSuresi)
      return ortak::hata(std::string("Wine oyun istemcisini başlatamadı."));
    if (Saat::now() > son) return ortak::hata(std::string("Wine oyun istemcisini zamanında başlatamadı."));
    if (durdurma.stop_requested()) return ortak::hata(std::string(ortak::kDurduruldu));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool tanitici_calisiyor(int tanitici) {
  pollfd p{tanitici, POLLIN, 0};
  for (;;) {
    const int r = ::poll(&p, 1, 0);
    if (r == 0) return true;
    if (r < 0 && errno == EINTR) continue;
    return false;
  }
}

}  // namespace norel::platform::lnx
