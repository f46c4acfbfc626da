// One running check against a record file of 20 live clients (the costly
// case: every record needs its process looked at, none may be dropped), for an
// account that has none, so the whole file is walked. Goal: under 1 ms.
// Baseline from the same run: reading and parsing the same file alone.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "oyun_kaydi/oyun_listesi.hpp"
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

}  // namespace

int main() {
  std::string sablon = (fs::temp_directory_path() / "norel_olcum_XXXXXX").string();
  if (!::mkdtemp(sablon.data())) return 1;
  const fs::path klasor = sablon;
  const fs::path istemci = klasor / "RarerAduvuz.exe";
  const fs::path kayit = klasor / "oyunlar.txt";
  fs::copy_file(SAHTE_ISTEMCI, istemci);
  ::unsetenv("NOREL_SAHTE_ISTEMCI_KAYDI");

  norel::oyun_kaydi::OyunListesi liste([kayit] { return std::optional(kayit); });
  std::vector<norel::platform::Surec> surecler;
  for (int i = 0; i < 20; ++i) {
    const std::string hesap = "oyuncu" + std::to_string(i);
    auto s = norel::platform::surec_baslat(istemci, {istemci.string(), "-ncs", hesap, "jeton"}, klasor);
    if (!s) {
      std::fprintf(stderr, "istemci başlatılamadı: %s\n", s.error().c_str());
      return 1;
    }
    liste.kayit_ekle(hesap, s->kimlik());
    surecler.push_back(std::move(*s));
  }
  const auto kayitlar = norel::oyun_kaydi::kayit_dosyasini_oku(kayit);
  bool hepsi_canli = kayitlar.size() == 20;
  for (const auto& k : kayitlar) hepsi_canli = hepsi_canli && norel::oyun_kaydi::kayit_canli(k);

  volatile std::size_t yutulan = 0;
  const double taban = medyan_us(21, 200, [&] { yutulan = yutulan + norel::oyun_kaydi::kayit_dosyasini_oku(kayit).size(); });
  const double kontrol = medyan_us(21, 100, [&] { yutulan = yutulan + liste.calisiyor("baskasi"); });
  const double bulunan = medyan_us(21, 100, [&] { yutulan = yutulan + liste.calisiyor("oyuncu19"); });

  std::printf("oyun_calisiyor, 20 canlı kayıt (%s)\n", hepsi_canli ? "hepsi canlı" : "UYARI: kayıtlar canlı değil");
  std::printf("  taban: dosyayı okuyup çözmek      %8.1f µs\n", taban);
  std::printf("  kontrol, hesap dosyada yok       %8.1f µs  (tabanın %.1f katı, hedef < 1000 µs)\n", kontrol,
              kontrol / taban);
  std::printf("  kontrol, hesap dosyanın sonunda  %8.1f µs  (tabanın %.1f katı)\n", bulunan, bulunan / taban);

  for (auto& s : surecler) ::kill(static_cast<pid_t>(s.kimlik()), SIGTERM);
  for (auto& s : surecler) ::waitpid(static_cast<pid_t>(s.kimlik()), nullptr, 0);
  std::error_code hata;
  fs::remove_all(klasor, hata);
  return hepsi_canli ? 0 : 1;
}
