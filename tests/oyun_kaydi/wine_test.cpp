// The client start through real Wine with the Windows stand-in client
// (mingw-w64), in the launcher's own prefix under a temporary XDG data home.
// The launcher runs under LANG=C here, as on a machine without a locale.
// Each test process ends its own prefix's Wine server at its end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "destek.hpp"
#include "lib/oyun_baslatma.hpp"
#include "oyun_kaydi/kayit_dosyasi.hpp"
#include "platform/komut_satiri.hpp"
#include "platform/linux/lnx.wine.hpp"
#include "platform/surec.hpp"

namespace {

namespace fs = std::filesystem;
using norel::CihazGirisCevabi;
using norel::JetonYuvasi;
using norel::oyun_kaydi::OyunListesi;

// A Unix path as Wine shows it to a Windows program (drive Z: is the root).
std::string windows_yolu(const fs::path& yol) {
  std::string s = "Z:" + yol.string();
  std::ranges::replace(s, '/', '\\');
  return s;
}

std::string proc_oku(pid_t kimlik, const char* ad) {
  return oyun_test::dosya_oku("/proc/" + std::to_string(kimlik) + "/" + ad);
}
std::string baglanti(pid_t kimlik, const char* ad) {
  std::error_code h;
  return fs::read_symlink("/proc/" + std::to_string(kimlik) + "/" + ad, h).string();
}

// Ends every process of one prefix: its Wine server and all it serves.
void wine_kapat(const fs::path& onek) {
  const std::string komut = "WINEPREFIX='" + onek.string() + "' wineserver -k >/dev/null 2>&1";
  [[maybe_unused]] const int r = std::system(komut.c_str());
}

// What the Windows stand-in saw, and the file that stops it.
struct WindowsGordugu {
  std::string klasor;
  std::string satir;              // GetCommandLineW
  std::vector<std::string> argv;  // CommandLineToArgvW
  fs::path dur;
};

class WineTest : public ::testing::Test {
 protected:
  // One data home and prefix per test process: a hard-linked copy of the
  // prefix that the test run has set up, so no test pays Wine's first set-up.
  static void SetUpTestSuite() {
    ev_ = new oyun_test::GeciciKlasor();
    ::setenv("XDG_DATA_HOME", (ev_->yol() / "veri").c_str(), 1);
    ::setenv("LANG", "C", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_CTYPE");
    ::unsetenv("WINEPREFIX");
    onek_ = ev_->yol() / "veri" / "ZiverEvorovez" / "wine";
    fs::create_directories(onek_.parent_path());
    fs::copy(NOREL_WINE_ONEKI, onek_,
             fs::copy_options::recursive | fs::copy_options::create_hard_links | fs::copy_options::copy_symlinks);
  }

  static void TearDownTestSuite() {
    wine_kapat(onek_);
    delete ev_;
    ev_ = nullptr;
  }

  void SetUp() override {
    fs::create_directories(oyun_);
    fs::copy_file(NOREL_WINDOWS_ISTEMCI, istemci_);
    jeton_.yaz("jeton-1");
  }

  void TearDown() override {
    for (const auto& d : durdurulacak_) oyun_test::dosya_yaz(d, "");
  }

  norel::BaslatmaOrtami ortam(OyunListesi& liste) {
    return {[this]() -> norel::ortak::Sonuc<fs::path> { return oyun_; }, [] { return false; },
            []() -> norel::ortak::Sonuc<CihazGirisCevabi> { return norel::ortak::hata("yok"); }, &liste};
  }

  // Points the next client at its own report and stop files.
  fs::path rapor_hazirla(fs::path& dur) {
    ++sira_;
    const auto rapor = gecici_.yol() / ("rapor" + std::to_string(sira_));
    dur = gecici_.yol() / ("dur" + std::to_string(sira_));
    ::setenv("NOREL_ISTEMCI_KAYDI", rapor.c_str(), 1);
    ::setenv("NOREL_ISTEMCI_DUR", dur.c_str(), 1);
    durdurulacak_.push_back(dur);
    return rapor;
  }

  static std::optional<WindowsGordugu> rapor_bekle(const fs::path& rapor, const fs::path& dur) {
    const auto alanlar = oyun_test::alanlari_bekle(rapor);
    EXPECT_TRUE(alanlar && alanlar->size() >= 3) << "istemcinin raporu gelmedi";
    if (!alanlar || alanlar->size() < 3) return std::nullopt;
    return WindowsGordugu{(*alanlar)[0], (*alanlar)[2], {alanlar->begin() + 3, alanlar->end()}, dur};
  }

  std::optional<WindowsGordugu> baslat(const std::string& kullanici, OyunListesi& liste) {
    fs::path dur;
    const auto rapor = rapor_hazirla(dur);
    const auto sonuc = norel::oyunu_baslat(jeton_, ortam(liste), kullanici);
    EXPECT_TRUE(sonuc.has_value()) << (sonuc ? "" : sonuc.error());
    if (!sonuc) return std::nullopt;
    return rapor_bekle(rapor, dur);
  }

  std::string hata(const std::string& kullanici, OyunListesi& liste) {
    const auto sonuc = norel::oyunu_baslat(jeton_, ortam(liste), kullanici);
    return sonuc ? "(başarılı)" : sonuc.error();
  }

  OyunListesi yeni_liste() {
    return OyunListesi([this]() -> std::optional<fs::path> {
      fs::create_directories(kayit_dosyasi_.parent_path());
      return kayit_dosyasi_;
    });
  }

  // Runs Wine itself in the game folder with these words after "wine", in
  // the prefix and environment the launcher gives a client.
  norel::ortak::Sonuc<norel::platform::Surec> wine_ile_baslat(const std::vector<std::string>& kelimeler) {
    const auto wine = norel::platform::lnx::programi_bul("wine");
    if (!wine) return norel::ortak::hata(std::string("wine bulunamadı"));
    std::vector<std::string> ortam;
    for (char** d = environ; *d; ++d) ortam.emplace_back(*d);
    std::vector<std::string> argv = {wine->string()};
    argv.insert(argv.end(), kelimeler.begin(), kelimeler.end());
    return norel::platform::surec_baslat(*wine, argv, oyun_, norel::platform::lnx::wine_ortami(ortam, onek_));
  }

  // The record of an account in the file; none when it has no line.
  std::optional<norel::oyun_kaydi::IstemciKaydi> kaydi(const std::string& hesap) {
    for (const auto& k : norel::oyun_kaydi::kayit_dosyasini_oku(kayit_dosyasi_))
      if (k.hesap == hesap) return k;
    return std::nullopt;
  }

  inline static oyun_test::GeciciKlasor* ev_ = nullptr;
  inline static fs::path onek_;
  oyun_test::GeciciKlasor gecici_;
  fs::path oyun_ = gecici_.yol() / "Oyun Klasörü";
  fs::path istemci_ = oyun_ / "RarerAduvuz.exe";
  fs::path kayit_dosyasi_ = gecici_.yol() / "config" / "oyunlar.txt";
  JetonYuvasi jeton_;
  int sira_ = 0;
  std::vector<fs::path> durdurulacak_;
};

// What the client receives, seen from inside it: the command line that Wine
// built and what the Windows splitting recovers from it.
TEST_F(WineTest, IstemciArgumanlariniVeKlasoruWindowsGibiAlir) {
  struct Durum {
    const char* ad;
    std::string kullanici;
    std::string jeton;
    std::string hesap;  // the account key the client must receive
  };
  std::string uzun_ad;
  for (int i = 0; i < 22000; ++i) uzun_ad += "界";
  const std::vector<Durum> durumlar = {
      {"Türkçe harfler", "  Şeyma.ĞÜLİZ ıöç ", "jeton-1", "Şeyma.ĞÜlİz ıöç"},
      {"boşluklar", "Ad Soyad", "iki parça\tjeton", "ad soyad"},
      {"çift tırnaklar", "a\"b", "\"tırnak\" içinde", "a\"b"},
      {"tırnaktan önce ters bölüler", "x\\\\\"y", "a\\\"b c\\\\\"d", "x\\\\\"y"},
      {"sonda ters bölüler", "ters\\", "son ters\\\\", "ters\\"},
      // Within the Windows limit (22,000 UTF-16 units) but longer than 64 KiB
      // of UTF-8: the running check reads the whole command line.
      {"64 KiB'tan uzun ad", uzun_ad, "jeton-1", uzun_ad},
  };
  auto liste = yeni_liste();
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    jeton_.yaz(d.jeton);
    const auto g = baslat(d.kullanici, liste);
    ASSERT_TRUE(g.has_value());
    const std::vector<std::string> beklenen = {windows_yolu(istemci_), "-ncs", d.hesap, d.jeton};
    EXPECT_EQ(g->argv, beklenen);
    EXPECT_EQ(g->satir, norel::platform::windows_komut_satiri(windows_yolu(istemci_), {"-ncs", d.hesap, d.jeton}));
    EXPECT_EQ(g->klasor, windows_yolu(oyun_));
    oyun_test::dosya_yaz(g->dur, "");
  }
  jeton_.yaz("");
  EXPECT_EQ(hata("yeni", liste), "Oturum bulunamadı, tekrar giriş yap.");
}

// The record names Wine's process that runs the client; the check follows it
// across a launcher restart, keeps one client per account, lets a second
// account play beside it, and answers false once the client has ended.
TEST_F(WineTest, KayitWineSurecininIstemcisiniGosterirVeBitinceDuser) {
  auto liste = yeni_liste();
  const auto ali = baslat("ali", liste);
  ASSERT_TRUE(ali.has_value());
  const auto kayit = kaydi("ali");
  ASSERT_TRUE(kayit.has_value()) << oyun_test::dosya_oku(kayit_dosyasi_);
  const auto p = static_cast<pid_t>(kayit->surec);
  EXPECT_EQ(proc_oku(p, "comm"), "RarerAduvuz.exe\n");
  EXPECT_TRUE(norel::platform::lnx::wine_yukleyicisi_mi(baglanti(p, "exe"))) << baglanti(p, "exe");
  EXPECT_EQ(baglanti(p, "cwd"), fs::canonical(oyun_).string());
  EXPECT_EQ(proc_oku(p, "cmdline").find(istemci_.string() + '\0' + "-ncs" + '\0' + "ali" + '\0'), 0u);
  EXPECT_EQ(kayit->olusma, norel::platform::olusma_zamani(kayit->surec));
  EXPECT_TRUE(liste.calisiyor("ali"));

  {
    // The launcher starts again: a fresh list knows only the file.
    auto yeniden = yeni_liste();
    EXPECT_TRUE(yeniden.calisiyor(" ALI"));
    EXPECT_FALSE(yeniden.calisiyor("veli"));
    EXPECT_EQ(hata("Ali", yeniden), "Bu hesabın oyun clienti zaten açık.");
    ASSERT_TRUE(baslat("veli", yeniden).has_value());
    EXPECT_TRUE(yeniden.calisiyor("veli"));
  }
  auto ucuncu = yeni_liste();
  EXPECT_TRUE(ucuncu.calisiyor("ali"));
  EXPECT_TRUE(ucuncu.calisiyor("veli"));
  ASSERT_EQ(norel::oyun_kaydi::kayit_dosyasini_oku(kayit_dosyasi_).size(), 2u);

  oyun_test::dosya_yaz(ali->dur, "");
  EXPECT_TRUE(oyun_test::bekle([&] { return !liste.calisiyor("ali"); }));
  EXPECT_FALSE(ucuncu.calisiyor("ali"));
  EXPECT_FALSE(kaydi("ali").has_value());
  EXPECT_TRUE(ucuncu.calisiyor("veli"));
  ASSERT_TRUE(baslat("ali", liste).has_value());
}

// A recorded process id that belongs to Wine itself or to another Windows
// program in the same prefix is not the client, whatever its creation time.
TEST_F(WineTest, BaskaWineSureciIstemciSayilmaz) {
  auto liste = yeni_liste();
  ASSERT_TRUE(baslat("ali", liste).has_value());
  // Another Windows program: the same stand-in under another name.
  const auto baska = oyun_ / "Baska.exe";
  fs::copy_file(istemci_, baska);
  fs::path dur;
  const auto rapor = rapor_hazirla(dur);
  auto s = wine_ile_baslat({baska.string(), "-ncs", "ali", "jeton-1"});
  ASSERT_TRUE(s.has_value()) << s.error();
  ASSERT_TRUE(rapor_bekle(rapor, dur).has_value());

  // Wine's processes of this prefix, by what /proc shows.
  std::optional<pid_t> baska_kimlik, sunucu;
  for (const auto& g : fs::directory_iterator("/proc")) {
    pid_t k = 0;
    try {
      k = std::stoi(g.path().filename());
    } catch (...) {
      continue;
    }
    const auto ad = proc_oku(k, "comm");
    if (ad == "Baska.exe\n") baska_kimlik = k;
    if (ad.starts_with("wineserver") &&
        proc_oku(k, "environ").find("WINEPREFIX=" + onek_.string() + '\0') != std::string::npos)
      sunucu = k;
  }
  ASSERT_TRUE(baska_kimlik.has_value());
  ASSERT_TRUE(sunucu.has_value());
  for (const pid_t k : {*baska_kimlik, *sunucu}) {
    SCOPED_TRACE(proc_oku(k, "comm"));
    const auto olusma = norel::platform::olusma_zamani(static_cast<std::uint32_t>(k));
    ASSERT_TRUE(olusma.has_value());
    EXPECT_FALSE(norel::platform::SurecDenetcisi().canli(static_cast<std::uint32_t>(k), *olusma, "rareraduvuz.exe"));
    const auto gercek = kaydi("ali");
    ASSERT_TRUE(gercek.has_value());
    oyun_test::dosya_yaz(kayit_dosyasi_, "veli " + std::to_string(k) + " " + std::to_string(*olusma) + "\n" +
                                             norel::oyun_kaydi::kayitlari_yaz({*gercek}));
    EXPECT_FALSE(yeni_liste().calisiyor("veli"));
    EXPECT_EQ(norel::oyun_kaydi::kayit_dosyasini_oku(kayit_dosyasi_), std::vector{*gercek});
  }
}

// Wine may hand the client over to a new process and end the one it was
// started as (here start.exe does so on purpose): the start finds the new
// process, which is not the launcher's child, and watches it until it ends.
TEST_F(WineTest, DevredilenIstemciSurecBulunurVeIzlenir) {
  fs::path dur;
  const auto rapor = rapor_hazirla(dur);
  auto baslatilan = wine_ile_baslat({"start", "/unix", istemci_.string(), "-ncs", "ali", "jeton-1"});
  ASSERT_TRUE(baslatilan.has_value()) << baslatilan.error();
  const auto ilk = static_cast<pid_t>(baslatilan->kimlik());
  auto istemci = norel::platform::lnx::wine_istemcisini_bekle(
      std::move(*baslatilan), {istemci_, {"-ncs", "ali", "jeton-1"}, oyun_}, std::chrono::minutes(1));
  ASSERT_TRUE(istemci.has_value()) << istemci.error();
  const auto p = static_cast<pid_t>(istemci->kimlik());
  EXPECT_NE(p, ilk);
  EXPECT_EQ(proc_oku(p, "comm"), "RarerAduvuz.exe\n");
  const auto g = rapor_bekle(rapor, dur);
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->argv, (std::vector<std::string>{windows_yolu(istemci_), "-ncs", "ali", "jeton-1"}));
  EXPECT_TRUE(istemci->calisiyor());
  // The process Wine handed over from was let go still running; watching the
  // client collects it once it has ended, so it stays no zombie.
  EXPECT_TRUE(oyun_test::bekle([&] {
    istemci->calisiyor();
    return ::kill(ilk, 0) != 0;
  }));
  oyun_test::dosya_yaz(dur, "");
  EXPECT_TRUE(oyun_test::bekle([&] { return !istemci->calisiyor(); }));
}

// A fresh prefix: Wine sets it up during the first start. Two accounts press
// Play at once; the running check answers meanwhile; both clients run.
class WineIlkKurulumTest : public WineTest {};

TEST_F(WineIlkKurulumTest, IkiHesapIlkKurulumdaBirlikteBaslar) {
  // This test's data home has no prefix yet.
  const auto veri = gecici_.yol() / "yeni_veri";
  ::setenv("XDG_DATA_HOME", veri.c_str(), 1);
  const auto onek = veri / "ZiverEvorovez" / "wine";
  struct Son {
    ~Son() { wine_kapat(o); }
    fs::path o;
  } son{onek};

  auto liste = yeni_liste();
  fs::path dur_ali, dur_veli;
  const auto rapor_ali = rapor_hazirla(dur_ali);
  auto ali = std::async(std::launch::async, [&, j = jeton_.oku()]() mutable {
    JetonYuvasi y;
    y.yaz(j);
    return norel::oyunu_baslat(y, ortam(liste), "ali");
  });
  // The environment is read by the start; the second waits until the first
  // has spawned Wine (the prefix folder is made just before).
  ASSERT_TRUE(oyun_test::bekle([&] { return fs::exists(onek); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto rapor_veli = rapor_hazirla(dur_veli);
  auto veli = std::async(std::launch::async, [&, j = jeton_.oku()]() mutable {
    JetonYuvasi y;
    y.yaz(j);
    return norel::oyunu_baslat(y, ortam(liste), "veli");
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The set-up holds nothing the rest of the launcher needs: the check
  // answers while both starts are still waiting for Wine.
  EXPECT_FALSE(liste.calisiyor("baska"));
  EXPECT_EQ(ali.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  EXPECT_EQ(veli.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

  const auto a = ali.get();
  const auto v = veli.get();
  ASSERT_TRUE(a.has_value()) << a.error();
  ASSERT_TRUE(v.has_value()) << v.error();
  ASSERT_TRUE(rapor_bekle(rapor_ali, dur_ali).has_value());
  ASSERT_TRUE(rapor_bekle(rapor_veli, dur_veli).has_value());
  EXPECT_TRUE(liste.calisiyor("ali"));
  EXPECT_TRUE(liste.calisiyor("veli"));
  EXPECT_TRUE(yeni_liste().calisiyor("ali"));
  EXPECT_TRUE(yeni_liste().calisiyor("veli"));
  // The prefix was set up (wineserver writes its registry files only later,
  // when it saves or ends, so they are no sign of it yet).
  EXPECT_TRUE(fs::is_directory(onek / "drive_c" / "windows" / "system32"));
  struct stat bilgi {};
  ASSERT_EQ(::stat(onek.c_str(), &bilgi), 0);
  EXPECT_EQ(bilgi.st_mode & 0777, 0700u);
  oyun_test::dosya_yaz(dur_ali, "");
  oyun_test::dosya_yaz(dur_veli, "");
  EXPECT_TRUE(oyun_test::bekle([&] { return !liste.calisiyor("ali") && !liste.calisiyor("veli"); }));
}

}  // namespace
