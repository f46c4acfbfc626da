// The page comes back when its web process dies (real window under Xvfb):
// the web process is killed once and the page loads again from its start;
// killed again soon after, the window shows the player's message instead
// of a blank page. Each loss leaves one diagnostic line.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "destek/gecici_klasor.hpp"
#include "kabuk/pencere.hpp"
#include "lib/baslangic.hpp"
#include "pencere_destegi.hpp"

namespace fs = std::filesystem;

namespace {

const std::string kSayfa = R"(<!doctype html><html lang="tr"><meta charset="utf-8"><title>web süreci</title>
<body><p id="y">yükleniyor</p><script>
kopru.invoke('yuklendi', {}).then(() => { document.getElementById('y').textContent = 'yüklendi'; });
</script></body></html>)";

// The parent of a process, from /proc/PID/stat.
std::optional<pid_t> ust_surec(pid_t kimlik) {
  std::ifstream f("/proc/" + std::to_string(kimlik) + "/stat");
  std::string stat;
  if (!std::getline(f, stat)) return std::nullopt;
  const auto kapanis = stat.rfind(')');
  if (kapanis == std::string::npos) return std::nullopt;
  char durum = 0;
  int ust = 0;
  if (std::sscanf(stat.c_str() + kapanis + 1, " %c %d", &durum, &ust) != 2 || durum == 'Z') return std::nullopt;
  return ust;
}

// This process's web content processes (bubblewrap may stand between).
std::vector<pid_t> web_surecleri() {
  std::vector<pid_t> bulunan;
  for (const auto& g : fs::directory_iterator("/proc")) {
    const std::string ad = g.path().filename();
    if (ad.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream komut(g.path() / "comm");
    std::string komut_adi;
    if (!std::getline(komut, komut_adi) || komut_adi != "WebKitWebProces") continue;
    const pid_t kimlik = std::stoi(ad);
    for (std::optional<pid_t> p = ust_surec(kimlik); p && *p > 1; p = ust_surec(*p)) {
      if (*p == ::getpid()) {
        bulunan.push_back(kimlik);
        break;
      }
    }
  }
  return bulunan;
}

// The window's content, when it is a label: its text.
std::optional<std::string> pencere_iletisi() {
  for (GtkWindow* p : pencere_destegi::ust_pencereler()) {
    GtkWidget* cocuk = gtk_bin_get_child(GTK_BIN(p));
    if (cocuk && GTK_IS_LABEL(cocuk)) return std::string(gtk_label_get_text(GTK_LABEL(cocuk)));
  }
  return std::nullopt;
}

struct Oturum {
  int yukleme = 0;
  int asama = 0;  // 0: first load, 1: reload after the first kill, 2: after the second kill
  std::vector<pid_t> oldurulen;
  std::optional<std::string> ileti;
  bool sure_doldu = false;
} oturum;

bool oldur() {
  const auto s = web_surecleri();
  if (s.empty()) return false;
  for (pid_t p : s) {
    ::kill(p, SIGKILL);
    oturum.oldurulen.push_back(p);
  }
  return true;
}

gboolean adim(gpointer) {
  if (oturum.asama == 0 && oturum.yukleme >= 1 && oldur()) oturum.asama = 1;
  if (oturum.asama == 1 && oturum.yukleme >= 2 && oldur()) oturum.asama = 2;
  if (oturum.asama == 2 && (oturum.ileti = pencere_iletisi())) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

TEST(WebSureci, OlenSayfaBirKezYenidenYuklenirIkincisindeIletiGosterilir) {
  destek::GeciciKlasor kok("norel_web_sureci");
  pencere_destegi::adres_kaydedici_kur(kok.yol());
  static const auto sikisik = pencere_destegi::sikistir(kSayfa);
  static const norel::kabuk::sayfa::Dosya tablo[] = {{"/index.html", sikisik, kSayfa.size(), "text/html"}};
  auto y = norel::yapilandirma_kur();
  ASSERT_TRUE(y);
  y->icerik_guvenlik_politikasi.reset();  // the fixture's script is inline
  auto uyg = norel::kabuk::uygulama_olustur(*y, tablo, {});
  ASSERT_TRUE(uyg) << uyg.error();
  norel::kabuk::dagitici_kaydet(**uyg, [](std::string_view ad, std::string, norel::kabuk::Yanitlayici yanit) {
    if (ad == "yuklendi") ++oturum.yukleme;
    yanit(std::string("null"));
  });

  // The shell's diagnostics go to a file for the count below.
  const fs::path gunluk = kok.yol() / "stderr";
  std::fflush(stderr);
  const int eski_hata = ::dup(STDERR_FILENO);
  ASSERT_TRUE(std::freopen(gunluk.c_str(), "w", stderr));
  g_timeout_add(50, adim, nullptr);
  g_timeout_add_seconds(120, [](gpointer) {
    oturum.sure_doldu = true;
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }, nullptr);
  auto s = norel::kabuk::calistir(**uyg);
  std::fflush(stderr);
  ::dup2(eski_hata, STDERR_FILENO);
  ::close(eski_hata);
  ASSERT_TRUE(s) << s.error();

  EXPECT_FALSE(oturum.sure_doldu) << "aşama " << oturum.asama << ", yükleme " << oturum.yukleme;
  EXPECT_EQ(oturum.yukleme, 2) << "the page loaded again once, not after the second loss";
  ASSERT_TRUE(oturum.ileti.has_value());
  EXPECT_NE(oturum.ileti->find("yeniden açılamadı"), std::string::npos) << *oturum.ileti;
  std::ifstream f(gunluk);
  std::vector<std::string> satirlar;
  for (std::string satir; std::getline(f, satir);) {
    if (satir.starts_with("Web süreci")) satirlar.push_back(satir);
  }
  ASSERT_EQ(satirlar.size(), 2u);
  EXPECT_NE(satirlar[0].find("sayfa baştan yükleniyor"), std::string::npos) << satirlar[0];
  EXPECT_NE(satirlar[1].find("ileti gösteriliyor"), std::string::npos) << satirlar[1];
  uyg->reset();
}

}  // namespace
