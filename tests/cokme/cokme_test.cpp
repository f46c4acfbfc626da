// SIGKILL at random moments, many times over: during downloads (the driver
// runs a normal check and then the download of what is missing, slowed by
// the simulator so that kills land mid-file) and during the saves of the
// verification cache. After every kill no file under a game file's name is
// damaged, nothing but game files and the launcher's own temporary files is
// left in the folder, the cache reads by the strict rules and vouches only
// for true digests, and a normal check reports exactly what is absent. A
// last uninterrupted run completes the game.
//
// The kill moments come from a seeded generator; the seed is printed and
// NOREL_COKME_TOHUM=<seed> repeats a run.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "butunluk/kayit.hpp"
#include "butunluk/kontrol.hpp"
#include "butunluk/onbellek.hpp"
#include "destek/benzetici.hpp"
#include "destek/gecici_klasor.hpp"
#include "indirme/gecici_yol.hpp"
#include "indirme/kilit.hpp"
#include "ortak/json.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Saat = std::chrono::steady_clock;

constexpr int indirme_oldurme_sayisi = 25;
constexpr int kayit_oldurme_sayisi = 20;

std::uint64_t tohum_al() {
  if (const char* t = std::getenv("NOREL_COKME_TOHUM"); t && *t) return std::strtoull(t, nullptr, 10);
  std::random_device r;
  return (static_cast<std::uint64_t>(r()) << 32) | r();
}

// How a driver run ended.
struct Bitis {
  bool olduruldu = false;  // ended by SIGKILL
  int cikis = -1;          // exit status when it ended by itself
};

struct OyunDosyasi {
  std::string name;
  std::string icerik;
  std::string md5;
  std::string anahtar;  // cache key
  fs::path hedef;
};

std::string rastgele_icerik(std::mt19937_64& rng, std::size_t boy) {
  std::string s(boy, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

void bekleme_yok(std::chrono::milliseconds) {}

std::string ad_yap(const char* bicim, int a, int b) {
  char t[128];
  std::snprintf(t, sizeof t, bicim, a, b);
  return t;
}

class CokmeTesti : public ::testing::Test {
 protected:
  void SetUp() override {
    tohum_ = tohum_al();
    rng_.seed(tohum_);
    std::cout << "[  tohum   ] NOREL_COKME_TOHUM=" << tohum_ << std::endl;
    RecordProperty("tohum", std::to_string(tohum_));
    auto h = destek::Benzetici::baslat();
    ASSERT_TRUE(h) << h.error();
    hizmet_.emplace(std::move(*h));
    ::setenv("VADEZ_IRAZ", hizmet_->yama_tabani().c_str(), 1);
    fs::create_directories(oyun());
  }

  fs::path oyun() const { return klasor_ / "oyun"; }
  fs::path onbellek_yolu() const { return oyun() / norel::butunluk::kOnbellekDosyaAdi; }
  fs::path gunluk() const { return klasor_ / "surucu.log"; }

  // Serves the files and keeps what the launcher should end up with.
  void yama_kur(const std::vector<destek::YamaDosyasi>& yama) {
    auto metin = hizmet_->yama_kur(yama);
    ASSERT_TRUE(metin) << metin.error();
    auto liste = norel::butunluk::yama_listesi_oku(*metin);
    ASSERT_TRUE(liste) << liste.error();
    liste_ = std::move(*liste);
    for (const auto& y : yama) {
      dosyalar_.push_back({y.ad, y.icerik, destek::md5_onaltilik(y.icerik), norel::butunluk::onbellek_anahtari(y.ad),
                           norel::butunluk::hedef_yol(oyun(), norel::butunluk::goreli_yol(y.ad))});
    }
  }

  pid_t surucu_baslat(const std::vector<std::string>& arguman) {
    std::vector<std::string> arg{NOREL_COKME_SURUCUSU};
    arg.insert(arg.end(), arguman.begin(), arguman.end());
    std::vector<char*> argv;
    for (auto& a : arg) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t eylem;
    posix_spawn_file_actions_init(&eylem);
    posix_spawn_file_actions_addopen(&eylem, STDOUT_FILENO, gunluk().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&eylem, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int h = ::posix_spawn(&pid, argv[0], &eylem, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&eylem);
    EXPECT_EQ(h, 0) << "sürücü başlatılamadı";
    return h == 0 ? pid : -1;
  }

  static Bitis bekle(pid_t pid) {
    int durum = 0;
    while (::waitpid(pid, &durum, 0) < 0 && errno == EINTR) {
    }
    Bitis b;
    if (WIFSIGNALED(durum)) b.olduruldu = WTERMSIG(durum) == SIGKILL;
    if (WIFEXITED(durum)) b.cikis = WEXITSTATUS(durum);
    return b;
  }

  // Runs the driver to its end; returns how long it took.
  double sonuna_kadar(const std::vector<std::string>& arguman) {
    const auto bas = Saat::now();
    const pid_t pid = surucu_baslat(arguman);
    if (pid < 0) return 0;
    const Bitis b = bekle(pid);
    EXPECT_EQ(b.cikis, 0) << destek::dosya_oku(gunluk());
    return std::chrono::duration<double>(Saat::now() - bas).count();
  }

  // Starts the driver, kills it after `gecikme`, reaps it.
  Bitis oldur(const std::vector<std::string>& arguman, std::chrono::microseconds gecikme) {
    const pid_t pid = surucu_baslat(arguman);
    if (pid < 0) return {};
    std::this_thread::sleep_for(gecikme);
    ::kill(pid, SIGKILL);
    return bekle(pid);
  }

  // A save's temporary file: the cache's name, ".yeni." and a unique part.
  // One a killed save left behind is removed by the next save.
  static bool onbellek_gecicisi_mi(const std::string& ad) {
    return ad.starts_with(std::string(norel::butunluk::kOnbellekGeciciAdi) + ".");
  }

  // What must hold at any moment, even right after a kill. Returns whether a
  // download's temporary file written since `tur_basi` was found (the kill
  // landed mid-file; older ones are left from earlier kills).
  bool hasar_yok(fs::file_time_type tur_basi = fs::file_time_type::max()) {
    std::set<fs::path> hedefler, geciciler;
    for (const auto& d : dosyalar_) {
      hedefler.insert(d.hedef);
      geciciler.insert(norel::indirme::gecici_yol(d.hedef));
      std::error_code h;
      if (fs::exists(d.hedef, h)) {
        EXPECT_TRUE(fs::is_regular_file(d.hedef)) << d.name;
        EXPECT_TRUE(destek::dosya_oku(d.hedef) == d.icerik) << "hasarlı dosya: " << d.name;
      }
    }
    bool gecici_var = false;
    for (const auto& g : fs::recursive_directory_iterator(oyun())) {
      if (g.is_directory()) continue;
      const auto ad = g.path().filename().string();
      if (hedefler.contains(g.path())) continue;
      if (geciciler.contains(g.path())) {
        gecici_var = gecici_var || g.last_write_time() >= tur_basi;
        continue;
      }
      // The note beside a temporary file, which lets the next start resume it.
      if (ad.ends_with(norel::butunluk::kGeciciNotEki)) {
        auto gecici = g.path();
        gecici.replace_filename(ad.substr(0, ad.size() - norel::butunluk::kGeciciNotEki.size()));
        if (geciciler.contains(gecici)) continue;
      }
      if (g.path().parent_path() == oyun() && (ad == norel::butunluk::kOnbellekDosyaAdi || onbellek_gecicisi_mi(ad) ||
                                               ad == norel::indirme::kKilitDosyaAdi)) {
        continue;
      }
      ADD_FAILURE() << "beklenmeyen dosya: " << g.path();
    }
    // The cache may be missing (never saved yet, or removed by this test),
    // but never unreadable, never without the list, never vouching for a
    // wrong digest or an unknown file.
    if (fs::exists(onbellek_yolu())) {
      auto o = norel::ortak::json::oku<norel::butunluk::Onbellek>(destek::dosya_oku(onbellek_yolu()));
      EXPECT_TRUE(o) << "önbellek okunamıyor: " << (o ? "" : o.error());
      if (o) {
        EXPECT_EQ(o->liste, liste_) << "önbellekteki yama listesi sunulanla aynı değil";
        for (const auto& [anahtar, giris] : o->dosyalar) {
          auto d = std::ranges::find(dosyalar_, anahtar, &OyunDosyasi::anahtar);
          if (d == dosyalar_.end()) {
            ADD_FAILURE() << "önbellekte bilinmeyen kayıt: " << anahtar;
            continue;
          }
          EXPECT_TRUE(norel::butunluk::ozet_esit(giris.m, d->md5)) << "önbellek yanlış özete kefil: " << anahtar;
          EXPECT_EQ(giris.b, d->icerik.size()) << anahtar;
        }
      }
    }
    return gecici_var;
  }

  // A normal check reports exactly the absent files, and afterwards the
  // cache holds exactly the present ones.
  void kontrol_dogru() {
    auto rapor = norel::butunluk::guncelleme_kontrol(oyun(), false, bekleme_yok);
    ASSERT_TRUE(rapor) << rapor.error();
    std::vector<std::string> beklenen, bulunan;
    std::set<std::string> var_olanlar;
    for (const auto& d : dosyalar_) {
      if (fs::exists(d.hedef)) {
        var_olanlar.insert(d.anahtar);
      } else {
        beklenen.push_back(d.name);
      }
    }
    for (const auto& k : rapor->eksik) bulunan.push_back(k.name);
    EXPECT_EQ(bulunan, beklenen);
    auto o = norel::ortak::json::oku<norel::butunluk::Onbellek>(destek::dosya_oku(onbellek_yolu()));
    ASSERT_TRUE(o) << o.error();
    std::set<std::string> kayitlilar;
    for (const auto& [anahtar, giris] : o->dosyalar) kayitlilar.insert(anahtar);
    EXPECT_EQ(kayitlilar, var_olanlar);
  }

  std::uint64_t tohum_ = 0;
  std::mt19937_64 rng_;
  destek::GeciciKlasor klasor_{"norel_cokme"};
  std::optional<destek::Benzetici> hizmet_;
  std::vector<norel::butunluk::Kayit> liste_;
  std::vector<OyunDosyasi> dosyalar_;
};

TEST_F(CokmeTesti, IndirmeOldurulunceHasarliDosyaVeOkunmazOnbellekKalmaz) {
  // Names with both separators, nested folders, a name without a dot, one
  // whose only dot is its first character, an empty file.
  const std::vector<std::pair<std::string, std::size_t>> ornekler{
      {"Data\\Harita\\Bolge_01.map", 420'000},
      {"Data/Ses/Muzik.ogg", 640'000},
      {"bin/Oyun.dll", 300'000},
      {"Beni_Oku", 9'000},
      {"Data\\Yazi\\Yazi Tipi.ttf", 150'000},
      {"Data/.gizli", 220'000},
      {"Data/a/b/c/Derin.pak", 900'000},
      {"bos.txt", 0},
  };
  std::vector<destek::YamaDosyasi> yama;
  std::uint64_t toplam = 0;
  for (const auto& [ad, boy] : ornekler) {
    yama.push_back({ad, rastgele_icerik(rng_, boy)});
    toplam += boy;
  }
  ASSERT_NO_FATAL_FAILURE(yama_kur(yama));
  // About a second and a half for the whole game, so most moments fall
  // inside a file's transfer.
  destek::TestArizasi yavas{.yol = "/patch/client/", .tur = "hiz", .onek = true};
  yavas.bayt_saniye = toplam * 2 / 3;
  ASSERT_TRUE(hizmet_->ariza(yavas));

  // The first, uninterrupted run also measures how long a whole download
  // takes here, so the kill moments spread over it.
  const double tam_sure = sonuna_kadar({"indir", oyun().string()});
  ASSERT_FALSE(HasFailure());
  hasar_yok();
  for (const auto& d : dosyalar_) ASSERT_TRUE(fs::exists(d.hedef)) << d.name;

  int oldurulen = 0, ortada_kesilen = 0;
  for (int tur = 1; tur <= indirme_oldurme_sayisi; ++tur) {
    SCOPED_TRACE("tur " + std::to_string(tur) + ", NOREL_COKME_TOHUM=" + std::to_string(tohum_));
    // Remove a random part of the game (at least one file) and sometimes the
    // cache, so every run has something to download and check.
    std::uint64_t eksik_bayt = 0;
    std::bernoulli_distribution yari(0.5);
    const std::size_t zorunlu = std::uniform_int_distribution<std::size_t>(0, dosyalar_.size() - 1)(rng_);
    for (std::size_t i = 0; i < dosyalar_.size(); ++i) {
      if ((i == zorunlu || yari(rng_)) && fs::remove(dosyalar_[i].hedef)) eksik_bayt += dosyalar_[i].icerik.size();
    }
    if (std::bernoulli_distribution(0.25)(rng_)) fs::remove(onbellek_yolu());

    const double pencere = tam_sure * (0.2 + static_cast<double>(eksik_bayt) / static_cast<double>(toplam));
    const auto gecikme = std::chrono::microseconds(
        static_cast<std::int64_t>(std::uniform_real_distribution<double>(0, pencere)(rng_) * 1e6));
    const auto tur_basi = fs::file_time_type::clock::now();
    const Bitis b = oldur({"indir", oyun().string()}, gecikme);
    // A run that ended before the kill must have ended well.
    if (!b.olduruldu) {
      EXPECT_EQ(b.cikis, 0) << destek::dosya_oku(gunluk());
    }
    oldurulen += b.olduruldu;

    ortada_kesilen += hasar_yok(tur_basi);
    ASSERT_NO_FATAL_FAILURE(kontrol_dogru());
    ASSERT_FALSE(HasFailure());
  }

  // A last run without interruption completes the game, and the next normal
  // check accepts every file by its cache record.
  sonuna_kadar({"indir", oyun().string()});
  hasar_yok();
  for (const auto& d : dosyalar_) EXPECT_TRUE(fs::exists(d.hedef)) << d.name;
  auto rapor = norel::butunluk::guncelleme_kontrol(oyun(), false, bekleme_yok);
  ASSERT_TRUE(rapor) << rapor.error();
  EXPECT_TRUE(rapor->eksik.empty());
  EXPECT_EQ(rapor->hash_edilen, 0u);
  EXPECT_EQ(rapor->atlanan_bayt, toplam);

  std::cout << "[  özet    ] " << oldurulen << " öldürme, " << ortada_kesilen
            << " kez dosya aktarımının ortasında; tam indirme " << tam_sure << " s" << std::endl;
  // Without any kill inside a transfer this test would prove little.
  EXPECT_GT(ortada_kesilen, 0) << "hiçbir öldürme bir dosyanın ortasına denk gelmedi";
}

TEST_F(CokmeTesti, OnbellekKaydiOldurulunceOkunurKalir) {
  // Enough files that each save writes a few hundred kilobytes.
  std::vector<destek::YamaDosyasi> yama;
  for (int i = 0; i < 3000; ++i) {
    yama.push_back({ad_yap("Data\\Parca%02d\\Dosya_%04d.dat", i % 30, i),
                    rastgele_icerik(rng_, 64 + static_cast<std::size_t>(rng_() % 1500))});
  }
  ASSERT_NO_FATAL_FAILURE(yama_kur(yama));
  for (const auto& d : dosyalar_) ASSERT_TRUE(destek::dosya_yaz(d.hedef, d.icerik));

  auto ilk = norel::butunluk::guncelleme_kontrol(oyun(), false, bekleme_yok);
  ASSERT_TRUE(ilk) << ilk.error();
  ASSERT_TRUE(ilk->eksik.empty());
  auto referans = norel::ortak::json::oku<norel::butunluk::Onbellek>(destek::dosya_oku(onbellek_yolu()));
  ASSERT_TRUE(referans) << referans.error();
  ASSERT_EQ(referans->dosyalar.size(), dosyalar_.size());

  int yeni_kalan = 0;
  for (int tur = 1; tur <= kayit_oldurme_sayisi; ++tur) {
    SCOPED_TRACE("tur " + std::to_string(tur) + ", NOREL_COKME_TOHUM=" + std::to_string(tohum_));
    // Half the runs are whole checks in a row, half are bare saves; either
    // way the process spends much of its time inside a save.
    const std::string kip = tur % 2 ? "kaydet" : "kontrol";
    const auto gecikme = std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(20'000, 800'000)(rng_));
    const Bitis b = oldur({kip, oyun().string(), "1000000"}, gecikme);
    EXPECT_TRUE(b.olduruldu) << "sürücü öldürülmeden bitti: " << destek::dosya_oku(gunluk());
    for (const auto& g : fs::directory_iterator(oyun()))
      yeni_kalan += onbellek_gecicisi_mi(g.path().filename().string());

    // The cache is always there and whole: the old content or the new one.
    ASSERT_TRUE(fs::exists(onbellek_yolu()));
    auto o = norel::ortak::json::oku<norel::butunluk::Onbellek>(destek::dosya_oku(onbellek_yolu()));
    ASSERT_TRUE(o) << "önbellek okunamıyor: " << o.error();
    EXPECT_EQ(o->liste, liste_);
    EXPECT_EQ(o->surum, referans->surum);
    EXPECT_EQ(o->dosyalar, referans->dosyalar);
    hasar_yok();

    auto rapor = norel::butunluk::guncelleme_kontrol(oyun(), false, bekleme_yok);
    ASSERT_TRUE(rapor) << rapor.error();
    EXPECT_TRUE(rapor->eksik.empty());
    EXPECT_EQ(rapor->hash_edilen, 0u) << "önbellek kayıtları öldürmeden sonra geçerliliğini yitirdi";
    ASSERT_FALSE(HasFailure());
  }
  std::cout << "[  özet    ] " << kayit_oldurme_sayisi << " öldürmenin " << yeni_kalan
            << " tanesi bir kaydın ortasına denk geldi" << std::endl;
  EXPECT_GT(yeni_kalan, 0) << "hiçbir öldürme bir önbellek kaydının ortasına denk gelmedi";
}

}  // namespace
