// One running check against a record file of 20 live clients (the costly
// case: every record needs its process looked at, none may be dropped), for an
// account that has none, so the whole file is walked. Goal: under 1 ms.
// Baseline from the same run: reading and parsing the same file alone.
//
// Measured for 20 Linux clients and, when Wine and the Windows stand-in are
// at hand, for 20 clients under Wine (each record then costs one more /proc
// read) in a prefix of its own, a hard-linked copy of the set-up test prefix.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "oyun_kaydi/hesap_anahtari.hpp"
#include "oyun_kaydi/oyun_listesi.hpp"
#include "platform/istemci_baslatma.hpp"
#include "platform/linux/lnx.wine.hpp"
#include "platform/surec.hpp"

namespace fs = std::filesystem;
using Saat = std::chrono::steady_clock;

namespace {

template <class F>
double medyan_us(int tur, int tekrar, F is) {
  std::vector<double> olcumler;
  for (int t = 0; t < tur; ++t) {
    const auto bas = Saat::now();
    for (int i = 0; i < tekrar; ++i) is();
    olcumler.push_back(std::chrono::duration<double, std::micro>(Saat::now() - bas).count() / tekrar);
  }
  std::ranges::sort(olcumler);
  return olcumler[olcumler.size() / 2];
}

// Starts 20 clients from `istemci`, records them and measures the check.
bool olc(const char* baslik, const fs::path& klasor, const fs::path& istemci) {
  const fs::path kayit = klasor / "oyunlar.txt";
  norel::oyun_kaydi::OyunListesi liste([kayit] { return std::optional(kayit); });
  std::vector<norel::platform::Surec> surecler;
  for (int i = 0; i < 20; ++i) {
    const std::string hesap = "oyuncu" + std::to_string(i);
    auto s = norel::platform::istemci_baslat(istemci, {"-ncs", hesap, "jeton"}, klasor);
    if (!s) {
      std::fprintf(stderr, "istemci başlatılamadı: %s\n", s.error().c_str());
      return false;
    }
    liste.kayit_ekle(hesap, s->kimlik());
    surecler.push_back(std::move(*s));
  }
  const auto kayitlar = norel::oyun_kaydi::kayit_dosyasini_oku(kayit);
  bool hepsi_canli = kayitlar.size() == 20;
  norel::platform::SurecDenetcisi denetci;
  for (const auto& k : kayitlar) {
    hepsi_canli = hepsi_canli && denetci.canli(k.surec, k.olusma, norel::oyun_kaydi::kIstemciDosyasiKucuk);
  }

  volatile std::size_t yutulan = 0;
  const double taban =
      medyan_us(21, 200, [&] { yutulan = yutulan + norel::oyun_kaydi::kayit_dosyasini_oku(kayit).size(); });
  const double kontrol = medyan_us(21, 100, [&] { yutulan = yutulan + liste.calisiyor("baskasi"); });
  const double bulunan = medyan_us(21, 100, [&] { yutulan = yutulan + liste.calisiyor("oyuncu19"); });

  std::printf("oyun_calisiyor, 20 canlı %s kayıt (%s)\n", baslik,
              hepsi_canli ? "hepsi canlı" : "UYARI: kayıtlar canlı değil");
  std::printf("  taban: dosyayı okuyup çözmek      %8.1f µs\n", taban);
  std::printf("  kontrol, hesap dosyada yok       %8.1f µs  (tabanın %.1f katı, hedef < 1000 µs)\n", kontrol,
              kontrol / taban);
  std::printf("  kontrol, hesap dosyanın sonunda  %8.1f µs  (tabanın %.1f katı)\n", bulunan, bulunan / taban);
  // Linux stand-ins end at SIGTERM and are this process's children; Wine's
  // end with their prefix's server.
  if (!norel::platform::lnx::pe_dosyasi_mi(istemci)) {
    for (auto& s : surecler) ::kill(static_cast<pid_t>(s.kimlik()), SIGTERM);
    for (auto& s : surecler) ::waitpid(static_cast<pid_t>(s.kimlik()), nullptr, 0);
  }
  return hepsi_canli;
}

}  // namespace

int main() {
  std::string sablon = (fs::temp_directory_path() / "norel_olcum_XXXXXX").string();
  if (!::mkdtemp(sablon.data())) return 1;
  const fs::path kok = sablon;
  ::unsetenv("NOREL_SAHTE_ISTEMCI_KAYDI");
  ::unsetenv("NOREL_ISTEMCI_KAYDI");
  ::unsetenv("NOREL_ISTEMCI_DUR");

  const fs::path linux_klasoru = kok / "linux";
  fs::create_directories(linux_klasoru);
  fs::copy_file(SAHTE_ISTEMCI, linux_klasoru / "RarerAduvuz.exe");
  bool tamam = olc("Linux", linux_klasoru, linux_klasoru / "RarerAduvuz.exe");

#if defined(NOREL_WINDOWS_ISTEMCI) && defined(NOREL_WINE_ONEKI)
  const fs::path hazir = NOREL_WINE_ONEKI;
  if (!fs::exists(hazir / ".hazir")) {
    std::printf("(Wine öneki kuruluyor: %s)\n", hazir.c_str());
    [[maybe_unused]] const int r =
        std::system(("'" NOREL_ONEK_HAZIRLA "' '" + hazir.string() + "' >/dev/null").c_str());
  }
  if (fs::exists(hazir / ".hazir")) {
    const fs::path wine_klasoru = kok / "wine";
    const fs::path onek = kok / "veri" / "ZiverEvorovez" / "wine";
    fs::create_directories(wine_klasoru);
    fs::create_directories(onek.parent_path());
    fs::copy(hazir, onek,
             fs::copy_options::recursive | fs::copy_options::create_hard_links | fs::copy_options::copy_symlinks);
    ::setenv("XDG_DATA_HOME", (kok / "veri").c_str(), 1);
    fs::copy_file(NOREL_WINDOWS_ISTEMCI, wine_klasoru / "RarerAduvuz.exe");
    tamam = olc("Wine", wine_klasoru, wine_klasoru / "RarerAduvuz.exe") && tamam;
    [[maybe_unused]] const int r = std::system(("WINEPREFIX='" + onek.string() + "' wineserver -k").c_str());
  } else {
    std::printf("(Wine öneki kurulamadı: Wine kayıtları ölçülmedi)\n");
  }
#endif

  std::error_code hata;
  fs::remove_all(kok, hata);
  return tamam ? 0 : 1;
}
