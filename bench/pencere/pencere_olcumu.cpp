// The window's start and memory: the real launcher, copied alone into a game
// folder with a remembered device, against the minimal WebKitGTK window of
// pencere_tabani, started in turn in the same run.
//
//   pencere_olcumu [runs, default 7] [idle seconds, default 5]
//
// Start: from just before the program is started to the arrival, at the
// simulator, of the first request the page's start-up makes
// (POST /api/launcher/cihaz/giris), both read on the monotonic clock.
// Memory: the proportional set size (PSS, /proc/PID/smaps_rollup) summed over
// the program and every process below it (WebKit's web and network
// processes) after the given idle time on the main screen. PSS shares each
// library page among the processes that map it, so the sum is what the
// group costs the machine.
//
// Needs a display and a session bus: run it inside
//   xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- pencere_olcumu
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "destek/benzetici.hpp"
#include "destek/gecici_klasor.hpp"
#include "kimlik/cihaz_kimligi.hpp"
#include "olcum.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr std::string_view giris_yolu = "/api/launcher/cihaz/giris";
constexpr auto bekleme_siniri = 60s;

std::int64_t simdi_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The requests the simulator recorded, with their arrival times.
nlohmann::json istekler(destek::Benzetici& hizmet) {
  auto r = hizmet.yonetim("GET", "/_yonetim/istekler");
  if (!r) olcum::dur("istek kaydı alınamadı: " + r.error());
  return nlohmann::json::parse(*r);
}

const nlohmann::json* istek_bul(const nlohmann::json& liste, std::string_view yontem, std::string_view yol) {
  for (const auto& i : liste) {
    if (i.value("yontem", "") == yontem && i.value("yol", "") == yol) return &i;
  }
  return nullptr;
}

// Every process below `kok`, itself included, from the parent links in /proc.
std::vector<pid_t> surec_agaci(pid_t kok) {
  std::map<pid_t, std::vector<pid_t>> cocuklar;
  for (const auto& g : fs::directory_iterator("/proc")) {
    const std::string ad = g.path().filename();
    if (ad.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(g.path() / "stat");
    std::string satir;
    if (!std::getline(stat, satir)) continue;
    // The name in parentheses may hold spaces: the fields after it are fixed.
    const auto kapanis = satir.rfind(')');
    if (kapanis == std::string::npos) continue;
    char durum;
    int ebeveyn;
    if (std::sscanf(satir.c_str() + kapanis + 1, " %c %d", &durum, &ebeveyn) != 2) continue;
    cocuklar[ebeveyn].push_back(static_cast<pid_t>(std::stol(ad)));
  }
  std::vector<pid_t> agac{kok};
  for (std::size_t i = 0; i < agac.size(); ++i) {
    for (pid_t c : cocuklar[agac[i]]) agac.push_back(c);
  }
  return agac;
}

// PSS in KiB of one process, 0 when it has gone.
std::uint64_t pss_kib(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string ad;
  std::uint64_t deger;
  while (f >> ad) {
    if (ad == "Pss:" && f >> deger) return deger;
    f.ignore(1 << 20, '\n');
  }
  return 0;
}

// The program's name as the system shows it.
std::string surec_adi(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/comm");
  std::string ad;
  std::getline(f, ad);
  return ad;
}

struct Olcum {
  double baslangic_s;
  double bellek_mib;
  std::string dokum;  // "name PSS" of each process
};

class Calistirici {
 public:
  Calistirici(destek::Benzetici& hizmet, fs::path kok) : hizmet_(hizmet), kok_(std::move(kok)) {}

  // Starts `arguman` in its own process group in `klasor`, waits for the
  // start-up request, idles, measures, then ends the group.
  Olcum olc(const std::vector<std::string>& arguman, const fs::path& klasor, std::string_view ad,
            std::chrono::seconds bosta) {
    if (auto r = hizmet_.istekleri_temizle(); !r) olcum::dur(r.error());
    const fs::path cikti = kok_ / (std::string(ad) + ".txt");
    const std::int64_t bas = simdi_ns();
    const pid_t pid = ::fork();
    if (pid < 0) olcum::dur("fork");
    if (pid == 0) {
      ::setpgid(0, 0);
      std::FILE* f = std::freopen(cikti.c_str(), "a", stdout);
      if (f != nullptr) ::dup2(::fileno(f), 2);
      if (::chdir(klasor.c_str()) != 0) ::_exit(126);
      std::vector<char*> argv;
      for (const auto& a : arguman) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::setpgid(pid, pid);
    grup_ = pid;

    const auto son = std::chrono::steady_clock::now() + bekleme_siniri;
    std::int64_t varis = 0;
    while (varis == 0) {
      if (std::chrono::steady_clock::now() > son) bitir_ve_dur(std::string(ad) + ": başlangıç isteği gelmedi", cikti);
      int durum;
      if (::waitpid(pid, &durum, WNOHANG) == pid) bitir_ve_dur(std::string(ad) + ": süreç erken bitti", cikti);
      const auto liste = istekler(hizmet_);
      if (const auto* i = istek_bul(liste, "POST", giris_yolu)) varis = i->at("varis_ns").get<std::int64_t>();
      std::this_thread::sleep_for(5ms);
    }
    std::this_thread::sleep_for(bosta);
    std::uint64_t toplam = 0;
    std::string dokum;
    for (pid_t p : surec_agaci(pid)) {
      const std::uint64_t kib = pss_kib(p);
      toplam += kib;
      dokum += olcum::bicim("%s%s %.1f", dokum.empty() ? "" : ", ", surec_adi(p).c_str(), kib / 1024.0);
    }
    const auto liste = istekler(hizmet_);
    son_istekler_ = liste;
    grubu_bitir();
    return {static_cast<double>(varis - bas) / 1e9, static_cast<double>(toplam) / 1024.0, dokum};
  }

  const nlohmann::json& son_istekler() const { return son_istekler_; }

  ~Calistirici() { grubu_bitir(); }

 private:
  void grubu_bitir() {
    if (grup_ <= 0) return;
    ::kill(-grup_, SIGTERM);
    const auto son = std::chrono::steady_clock::now() + 10s;
    while (::kill(-grup_, 0) == 0 && std::chrono::steady_clock::now() < son) {
      while (::waitpid(-grup_, nullptr, WNOHANG) > 0) {
      }
      std::this_thread::sleep_for(20ms);
    }
    if (::kill(-grup_, 0) == 0) ::kill(-grup_, SIGKILL);
    while (::waitpid(-grup_, nullptr, 0) > 0) {
    }
    grup_ = 0;
  }

  [[noreturn]] void bitir_ve_dur(const std::string& neden, const fs::path& cikti) {
    grubu_bitir();
    std::ifstream f(cikti);
    std::string satir;
    while (std::getline(f, satir)) std::fprintf(stderr, "  %s\n", satir.c_str());
    olcum::dur(neden);
  }

  destek::Benzetici& hizmet_;
  fs::path kok_;
  pid_t grup_ = 0;
  nlohmann::json son_istekler_;
};

struct Dizi {
  std::vector<double> baslangic, bellek;
  void ekle(const Olcum& o) {
    baslangic.push_back(o.baslangic_s);
    bellek.push_back(o.bellek_mib);
  }
};

double en_cok(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void satir_yaz(std::string_view ad, const std::vector<double>& v, double carpan, const char* birim) {
  olcum::bilgi_yaz(
      ad, olcum::bicim("ortanca %8.1f %s   en az %8.1f   en çok %8.1f   (%zu çalıştırma)", olcum::ortanca(v) * carpan,
                       birim, olcum::en_az(v) * carpan, en_cok(v) * carpan, v.size()));
}

}  // namespace

int main(int argc, char** argv) {
  const int tekrar = argc > 1 ? std::atoi(argv[1]) : 7;
  const std::chrono::seconds bosta(argc > 2 ? std::atoi(argv[2]) : 5);
  if (std::getenv("DISPLAY") == nullptr || std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
    olcum::dur("ekran ve oturum veri yolu gerekli: xvfb-run ... dbus-run-session -- içinde çalıştırın");
  }

  destek::GeciciKlasor kok("norel_pencere_olcumu");
  // The home folders of both programs, and of the services that the session
  // bus starts for them, point at the temporary place.
  const fs::path ev = kok / "ev";
  const std::map<std::string, fs::path> evler{{"HOME", ev},
                                              {"XDG_CONFIG_HOME", ev / ".config"},
                                              {"XDG_DATA_HOME", ev / ".local/share"},
                                              {"XDG_CACHE_HOME", ev / ".cache"}};
  for (const auto& [ad, yol] : evler) {
    fs::create_directories(yol);
    ::setenv(ad.c_str(), yol.c_str(), 1);
  }
  if (olcum::calistir(
          {"dbus-update-activation-environment", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) != 0) {
    olcum::dur("dbus-update-activation-environment başarısız");
  }

  auto hizmet = destek::Benzetici::baslat({.demo = true});
  if (!hizmet) olcum::dur(hizmet.error());
  ::setenv("RAZER_IVA", hizmet->taban().c_str(), 1);
  ::setenv("VADEZ_IRAZ", hizmet->yama_tabani().c_str(), 1);

  // The remembered device: known to the service, stored as the launcher
  // stores it.
  const std::string anahtar = "olcum-cihaz-anahtari-0123456789";
  if (auto r = hizmet->cihaz_ekle({.anahtar = anahtar, .kullanici = "demo", .cihaz_adi = "Ölçüm"}); !r) {
    olcum::dur(r.error());
  }
  if (auto r = norel::kimlik::CihazKimligi().kaydet(anahtar); !r) olcum::dur("cihaz.bin: " + r.error());

  const fs::path oyun = kok / "oyun";
  fs::create_directories(oyun);
  fs::copy_file(NOREL_LAUNCHER_YOLU, oyun / "launcher");
  // NOREL_OLCUM_SARMALAYICI: words put before the launcher's command, to see
  // where its start goes (for example "/usr/bin/strace -f -ttt -o iz.txt").
  std::vector<std::string> launcher;
  if (const char* s = std::getenv("NOREL_OLCUM_SARMALAYICI")) {
    std::istringstream kelimeler(s);
    for (std::string k; kelimeler >> k;) launcher.push_back(k);
  }
  launcher.push_back((oyun / "launcher").string());
  const std::vector<std::string> taban{NOREL_PENCERE_TABANI_YOLU, hizmet->taban()};

  Calistirici c(*hizmet, kok.yol());
  // One start of each, not counted, so that both find their files in the
  // page cache and the launcher's first update check is behind it.
  c.olc(launcher, oyun, "launcher_isinma", bosta);
  c.olc(taban, kok.yol(), "taban_isinma", 1s);
  Dizi biz, tb;
  for (int r = 0; r < tekrar; ++r) {
    const Olcum o = c.olc(launcher, oyun, olcum::bicim("launcher_%d", r), bosta);
    // The launcher must have signed in with the device: the main screen is
    // what is measured, not the sign-in form.
    const auto* giris = istek_bul(c.son_istekler(), "POST", giris_yolu);
    const auto yanit = nlohmann::json::parse(giris->value("yanit_govdesi", "{}"), nullptr, false);
    if (!yanit.is_object() || !yanit.value("ok", false)) olcum::dur("kayıtlı cihazla giriş başarısız");
    biz.ekle(o);
    const Olcum t = c.olc(taban, kok.yol(), olcum::bicim("taban_%d", r), bosta);
    tb.ekle(t);
    std::printf("  çalıştırma %d: launcher %.0f ms, PSS MiB: %s\n", r + 1, o.baslangic_s * 1e3, o.dokum.c_str());
    std::printf("  çalıştırma %d: taban    %.0f ms, PSS MiB: %s\n", r + 1, t.baslangic_s * 1e3, t.dokum.c_str());
    std::fflush(stdout);
  }

  olcum::baslik_yaz("Pencere: başlangıç ve bellek");
  satir_yaz("launcher: açılıştan cihaz/giris isteğine", biz.baslangic, 1e3, "ms");
  satir_yaz("taban: açılıştan isteğe", tb.baslangic, 1e3, "ms");
  satir_yaz(olcum::bicim("launcher: PSS toplamı, %llds boşta", static_cast<long long>(bosta.count())), biz.bellek, 1,
            "MiB");
  satir_yaz("taban: PSS toplamı", tb.bellek, 1, "MiB");
  const double oran_bas = olcum::ortanca(biz.baslangic) / olcum::ortanca(tb.baslangic);
  const double oran_bel = olcum::ortanca(biz.bellek) / olcum::ortanca(tb.bellek);
  olcum::sonuc_yaz("pencere açılışı / en küçük WebKit penceresi", olcum::ondalik(oran_bas) + "x", "<= 1.15x",
                   oran_bas <= 1.15);
  olcum::sonuc_yaz("pencere belleği (PSS) / en küçük WebKit penceresi", olcum::ondalik(oran_bel) + "x", "<= 1.2x",
                   oran_bel <= 1.2);
  return 0;
}
