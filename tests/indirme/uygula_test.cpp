// The download against the service simulator on 127.0.0.1 into a real game
// folder in a temporary folder.
#include "indirme/uygula.hpp"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "butunluk/onbellek.hpp"
#include "destek/baglanti.hpp"
#include "destek/benzetici.hpp"
#ifndef _WIN32
#include "destek/boru.hpp"
#endif
#include "destek/gecici_klasor.hpp"
#include "destek/ortam.hpp"
#include "indirme/gecici_yol.hpp"
#include "indirme/kilit.hpp"
#include "indirme/yer.hpp"
#include "platform/dosya.hpp"
#include "platform/dosya_kilidi.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using norel::butunluk::Kayit;
using norel::butunluk::Rapor;
using norel::indirme::Ilerleme;

constexpr std::string_view kalici = "4 denemede indirilemedi. Launcher'ı yeniden açınca tamamlanan dosyalar korunur. ";

// Bytes that are not all alike, so a shifted or changed byte shows.
std::string icerik(std::size_t boy, char tohum = 'a') {
  std::string s(boy, '\0');
  for (std::size_t i = 0; i < boy; ++i) s[i] = static_cast<char>(tohum + (i * 7 + i / 251) % 23);
  return s;
}

std::string buyuk_harf(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

Rapor rapor_yap(std::vector<Kayit> eksik, std::vector<std::string> silinecek = {}) {
  Rapor r;
  for (const auto& k : eksik) r.toplam_bayt += k.size;
  r.kontrol_edilen = eksik.size();
  r.eksik = std::move(eksik);
  r.silinecek = std::move(silinecek);
  return r;
}

class Indirme : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = destek::Benzetici::baslat();
    ASSERT_TRUE(b) << b.error();
    hizmet_.emplace(std::move(*b));
    destek::ortam_ayarla("VADEZ_IRAZ", hizmet_->yama_tabani());
    ASSERT_TRUE(fs::create_directory(oyun_));
  }
  void TearDown() override { destek::ortam_ayarla("VADEZ_IRAZ", std::nullopt); }

  // Serves the bytes under `uid` and returns the entry that names them.
  Kayit dosya(std::string name, std::string_view baytlar, std::string uid) {
    EXPECT_TRUE(hizmet_->dosya(uid, baytlar));
    return Kayit{0, std::move(name), baytlar.size(), destek::md5_onaltilik(baytlar), std::move(uid)};
  }

  norel::ortak::Sonuc<std::uint64_t> uygula(const Rapor& rapor) {
    return norel::indirme::guncellemeyi_uygula(
        oyun_, rapor,
        [this](const Ilerleme& i) -> norel::ortak::Sonuc<void> {
          olaylar_.push_back(i);
          if (bildirim_hatasi_ && olaylar_.size() >= *bildirim_hatasi_) return norel::ortak::hata("sayfa kapandı");
          if (olay_kancasi_) olay_kancasi_(i);
          return {};
        },
        [this](std::chrono::milliseconds m) { beklemeler_.push_back(m); });
  }

  std::vector<std::string> dosya_istekleri() {
    std::vector<std::string> yollar;
    auto hepsi = hizmet_->istekler();
    EXPECT_TRUE(hepsi) << hepsi.error();
    for (const auto& i : *hepsi) {
      if (i.yol.starts_with("/patch/client/")) yollar.push_back(i.yol.substr(14));
    }
    return yollar;
  }

  // Every file below the game folder whose name marks a download in progress.
  std::vector<fs::path> gecici_dosyalar() {
    std::vector<fs::path> bulunan;
    for (const auto& e : fs::recursive_directory_iterator(oyun_)) {
      if (e.path().filename().string().find("norel_indiriliyor") != std::string::npos) bulunan.push_back(e.path());
    }
    return bulunan;
  }

  std::optional<destek::Benzetici> hizmet_;
  destek::GeciciKlasor kok_;
  fs::path oyun_ = kok_ / "oyun";
  std::vector<Ilerleme> olaylar_;
  std::vector<std::chrono::milliseconds> beklemeler_;
  std::optional<std::size_t> bildirim_hatasi_;  // the event from which delivery fails
  std::function<void(const Ilerleme&)> olay_kancasi_;
};

// Sizes read as on the page: the unit is chosen before rounding.
TEST(BoyutMetni, SayfaninBicimi) {
  const std::pair<std::uint64_t, const char*> durumlar[] = {
      {0, "0 B"},           {1023, "1023 B"},
      {1024, "1.0 KB"},     {1536, "1.5 KB"},
      {1024 * 1024 - 1, "1024.0 KB"}, {3ull * 1024 * 1024 * 1024 * 1024, "3072.0 GB"},
      {3650722202ull, "3.4 GB"},
  };
  for (const auto& [bayt, metin] : durumlar) EXPECT_EQ(norel::indirme::boyut_metni(bayt), metin) << bayt;
}

TEST(GeciciYol, UzantiKurali) {
  const std::pair<const char*, const char*> durumlar[] = {
      {"/o/a.dat", "/o/a.norel_indiriliyor"},
      {"/o/d/a.tar.gz", "/o/d/a.tar.norel_indiriliyor"},
      {"/o/uzantisiz", "/o/uzantisiz.norel_indiriliyor"},
      {"/o/.gizli", "/o/.gizli.norel_indiriliyor"},
      {"/o/.gizli.cfg", "/o/.gizli.norel_indiriliyor"},
      {"/o/a.", "/o/a.norel_indiriliyor"},
  };
  for (const auto& [hedef, beklenen] : durumlar)
    EXPECT_EQ(norel::indirme::gecici_yol(hedef), fs::path(beklenen)) << hedef;
}

TEST_F(Indirme, BaytlarOlaylarVeOnbellek) {
  const std::string buyuk = icerik(300 * 1024);
  Kayit a = dosya("data\\ui\\font.dat", buyuk, "uid-font");
  a.md5 = buyuk_harf(a.md5);  // digests in capital letters match too
  const Kayit b = dosya("bos.txt", "", "uid-bos");
  destek::dosya_yaz(oyun_ / "bos.txt", "eski icerik yerine");
  destek::dosya_yaz(oyun_ / "data/ui/font.norel_indiriliyor", "yarim kalmis eski indirme");
  const Rapor rapor = rapor_yap({a, b});

  auto r = uygula(rapor);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, 2u);
  EXPECT_EQ(destek::dosya_oku(oyun_ / "data/ui/font.dat"), buyuk);
  EXPECT_TRUE(fs::exists(oyun_ / "bos.txt"));
  EXPECT_EQ(fs::file_size(oyun_ / "bos.txt"), 0u);
  EXPECT_TRUE(gecici_dosyalar().empty());
  EXPECT_TRUE(beklemeler_.empty());

  // First file: one event with 0, then one per piece rising to the size.
  ASSERT_GE(olaylar_.size(), 3u);
  EXPECT_EQ(olaylar_.front(), (Ilerleme{"data/ui/font.dat", 0, buyuk.size(), 1, 2}));
  std::size_t i = 1;
  for (; i < olaylar_.size() && olaylar_[i].dosya_sirasi == 1; ++i) {
    EXPECT_GT(olaylar_[i].inen, olaylar_[i - 1].inen);
    EXPECT_EQ(olaylar_[i].dosya, "data/ui/font.dat");
    EXPECT_EQ(olaylar_[i].toplam, buyuk.size());
  }
  EXPECT_GT(i, 2u);  // more than one piece
  EXPECT_EQ(olaylar_[i - 1].inen, buyuk.size());
  // The empty file: one event, nothing more.
  ASSERT_EQ(olaylar_.size(), i + 1);
  EXPECT_EQ(olaylar_[i], (Ilerleme{"bos.txt", 0, 0, 2, 2}));
  EXPECT_EQ(norel::ortak::json::yaz(olaylar_[i]),
            R"({"dosya":"bos.txt","inen":0,"toplam":0,"dosya_sirasi":2,"dosya_adedi":2})");

  const auto o = norel::butunluk::onbellek_yukle(oyun_);
  ASSERT_EQ(o.dosyalar.size(), 2u);
  const auto bilgi = norel::platform::dosya_bilgisi(oyun_ / "data/ui/font.dat");
  EXPECT_EQ(o.dosyalar.at("data/ui/font.dat"), (norel::butunluk::Giris{buyuk.size(), bilgi->zaman_ms, a.md5}));
  EXPECT_EQ(o.dosyalar.at("bos.txt").m, destek::md5_onaltilik(""));
  EXPECT_NE(o.zaman, 0u);
}

// Object names with a blank or Turkish letters reach the server escaped, the
// way a browser sends them, and come back as the same object.
TEST_F(Indirme, BoslukluVeTurkceUidIndirilir) {
  const Kayit a = dosya("a.dat", icerik(2000), "yama klasörü/ğüşİ ÇÖ.pak");
  const Kayit b = dosya("b.dat", icerik(10), "zaten%20kodlu");
  auto r = uygula(rapor_yap({a, b}));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(destek::dosya_oku(oyun_ / "a.dat"), icerik(2000));
  EXPECT_EQ(dosya_istekleri(),
            (std::vector<std::string>{"yama%20klas%C3%B6r%C3%BC/%C4%9F%C3%BC%C5%9F%C4%B0%20%C3%87%C3%96.pak",
                                      "zaten%20kodlu"}));
}

TEST_F(Indirme, FazlaGelenBaytlardaHemenDurur) {
  const Kayit a = dosya("a.dat", icerik(1000), "uid-a");
  const std::uint64_t fazla = 8 * 1024 * 1024;
  ASSERT_TRUE(hizmet_->ariza({.yol = "/patch/client/uid-a", .tur = "fazla", .bayt = fazla}));
  auto r = uygula(rapor_yap({a}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "a.dat: " + std::string(kalici) + "Sunucudaki dosyanın boyutu yama listesiyle uyuşmuyor");
  // Each attempt stopped on the first piece past the size, far from the end of the body.
  std::uint64_t en_cok = 0;
  for (const auto& o : olaylar_) en_cok = std::max(en_cok, o.inen);
  EXPECT_GT(en_cok, 1000u);
  EXPECT_LT(en_cok, 1000u + fazla / 4);
  EXPECT_FALSE(fs::exists(oyun_ / "a.dat"));
  EXPECT_TRUE(gecici_dosyalar().empty());
}

TEST_F(Indirme, EksikAktarimVeDogrulamaHatalari) {
  struct Durum {
    const char* ad;
    std::string govde;    // bytes served
    std::uint64_t boyut;  // size in the list
    std::string md5;      // digest in the list
    std::optional<destek::TestArizasi> ariza;
    std::string beklenen;  // text after the fixed part; empty: only the prefix is checked
    std::string onek;
  };
  const std::string g = icerik(250);
  const Durum durumlar[] = {
      {"kisa", g.substr(0, 100), 250, destek::md5_onaltilik(g), std::nullopt, "Eksik aktarım: 100 / 250 bayt", ""},
      {"ozet", g, 250, destek::md5_onaltilik(g + "x"), std::nullopt, "İndirilen dosyanın doğrulaması başarısız", ""},
      {"uzun_ozet", g, 250, destek::md5_onaltilik(g) + "0", std::nullopt, "İndirilen dosyanın doğrulaması başarısız",
       ""},
      {"yanlis", g, 250, destek::md5_onaltilik(g),
       destek::TestArizasi{.yol = "/patch/client/uid-yanlis", .tur = "yanlis"},
       "İndirilen dosyanın doğrulaması başarısız", ""},
      {"kesik", g, 250, destek::md5_onaltilik(g),
       destek::TestArizasi{.yol = "/patch/client/uid-kesik", .tur = "eksik", .bayt = 0}, "", "Aktarım kesildi: "},
      {"durum", g, 250, destek::md5_onaltilik(g),
       destek::TestArizasi{.yol = "/patch/client/uid-durum", .tur = "durum", .kod = 503}, "", "Bağlantı hatası: "},
  };
  for (const auto& d : durumlar) {
    olaylar_.clear();
    beklemeler_.clear();
    ASSERT_TRUE(hizmet_->dosya(std::string("uid-") + d.ad, d.govde));
    if (d.ariza) {
      ASSERT_TRUE(hizmet_->ariza(*d.ariza));
    }
    const Kayit k{0, std::string(d.ad) + ".dat", d.boyut, d.md5, std::string("uid-") + d.ad};
    auto r = uygula(rapor_yap({k}));
    ASSERT_FALSE(r) << d.ad;
    const std::string bas = k.name + ": " + std::string(kalici);
    if (!d.beklenen.empty()) {
      EXPECT_EQ(r.error(), bas + d.beklenen);
    } else {
      EXPECT_TRUE(r.error().starts_with(bas + d.onek)) << r.error();
      EXPECT_GT(r.error().size(), (bas + d.onek).size()) << r.error();
    }
    // Four attempts with their pauses, each opened by an event with 0 bytes.
    EXPECT_EQ(beklemeler_, (std::vector<std::chrono::milliseconds>{500ms, 1000ms, 1500ms})) << d.ad;
    EXPECT_EQ(std::count_if(olaylar_.begin(), olaylar_.end(), [](const Ilerleme& i) { return i.inen == 0; }), 4)
        << d.ad;
    EXPECT_FALSE(fs::exists(oyun_ / k.name.gorunum())) << d.ad;
    EXPECT_TRUE(gecici_dosyalar().empty()) << d.ad;
    ASSERT_TRUE(hizmet_->arizalari_temizle());
  }
  EXPECT_EQ(olaylar_.back().dosya, "durum.dat");
}

TEST_F(Indirme, BirHatadanSonraToparlanir) {
  const Kayit a = dosya("a.dat", icerik(5000), "uid-a");
  ASSERT_TRUE(hizmet_->ariza({.yol = "/patch/client/uid-a", .tur = "kes_ortasinda", .kez = 2, .bayt = 2000}));
  auto r = uygula(rapor_yap({a}));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(beklemeler_, (std::vector<std::chrono::milliseconds>{500ms, 1000ms}));
  EXPECT_EQ(destek::dosya_oku(oyun_ / "a.dat"), icerik(5000));
  EXPECT_EQ(dosya_istekleri().size(), 3u);
}

// A transfer that breaks off is continued by the next attempt with a Range
// request when the server answers 206 with the matching Content-Range, and
// from zero when it answers the whole file; the result is the same file.
TEST_F(Indirme, KesilenAktarimKaldigiYerdenSurer) {
  struct Durum {
    const char* ad;
    bool aralik_var;  // the server answers Range requests
  };
  const std::string govde = icerik(200 * 1024);
  for (const Durum d : {Durum{"aralikli", true}, Durum{"araliksiz", false}}) {
    olaylar_.clear();
    beklemeler_.clear();
    ASSERT_TRUE(hizmet_->istekleri_temizle());
    const std::string uid = std::string("uid-") + d.ad;
    const Kayit a = dosya(std::string(d.ad) + ".dat", govde, uid);
    ASSERT_TRUE(hizmet_->ariza({.yol = "/patch/client/" + uid, .tur = "kes_ortasinda", .kez = 1, .bayt = 120 * 1024}));
    if (!d.aralik_var) {
      ASSERT_TRUE(hizmet_->ariza({.yol = "/patch/client/" + uid, .tur = "aralik_yok"}));
    }
    auto r = uygula(rapor_yap({a}));
    ASSERT_TRUE(r) << d.ad << ": " << r.error();
    EXPECT_EQ(destek::dosya_oku(oyun_ / a.name.gorunum()), govde) << d.ad;
    EXPECT_TRUE(gecici_dosyalar().empty()) << d.ad;
    EXPECT_FALSE(fs::exists(oyun_ / (std::string(d.ad) + ".norel_indiriliyor.not"))) << d.ad;

    auto istekler = hizmet_->istekler();
    ASSERT_TRUE(istekler);
    ASSERT_EQ(istekler->size(), 2u) << d.ad;
    EXPECT_FALSE((*istekler)[0].baslik("range")) << d.ad;
    // The second attempt opens at the bytes the first one kept.
    std::uint64_t acilis = 0;
    int acilislar = 0;
    for (std::size_t i = 1; i < olaylar_.size(); ++i) {
      if (olaylar_[i].inen <= olaylar_[i - 1].inen && acilislar++ == 0) acilis = olaylar_[i].inen;
    }
    ASSERT_GT(acilis, 0u) << d.ad;
    EXPECT_EQ((*istekler)[1].baslik("range"), "bytes=" + std::to_string(acilis) + "-") << d.ad;
    EXPECT_EQ((*istekler)[1].yanit_kodu, d.aralik_var ? 206 : 200) << d.ad;
    // Without range support the file starts again at 0 within that attempt.
    EXPECT_EQ(std::count_if(olaylar_.begin(), olaylar_.end(), [](const Ilerleme& i) { return i.inen == 0; }),
              d.aralik_var ? 1 : 2)
        << d.ad;
    ASSERT_TRUE(hizmet_->arizalari_temizle());
  }
}

// After a restart a leftover temporary file is continued only when the note
// beside it names the same uid and size; a continued file that fails the
// proof makes the next attempt start from zero.
TEST_F(Indirme, KalanGeciciDosyaNotuylaSurdurulur) {
  const std::string govde = icerik(64 * 1024);
  struct Durum {
    const char* ad;
    std::string gecici;               // the leftover's bytes
    std::optional<std::string> not_;  // the note beside it
    std::vector<std::string> araliklar;  // each request's Range ("" none)
    std::uint64_t ilk_inen;
  };
  const std::string kimlik = "uid-k";
  const std::string dogru_not = kimlik + "\n" + std::to_string(govde.size()) + "\n";
  std::string bozuk = govde.substr(0, 30000);
  bozuk[10] = static_cast<char>(bozuk[10] ^ 0x55);
  const Durum durumlar[] = {
      {"notlu", govde.substr(0, 30000), dogru_not, {"bytes=30000-"}, 30000},
      {"notsuz", govde.substr(0, 30000), std::nullopt, {""}, 0},
      {"baska_uid", govde.substr(0, 30000), "uid-x\n" + std::to_string(govde.size()) + "\n", {""}, 0},
      {"baska_boyut", govde.substr(0, 30000), kimlik + "\n1234\n", {""}, 0},
      {"bozuk", bozuk, dogru_not, {"bytes=30000-", ""}, 30000},
  };
  const Kayit a = dosya("k.dat", govde, kimlik);
  for (const auto& d : durumlar) {
    olaylar_.clear();
    ASSERT_TRUE(hizmet_->istekleri_temizle());
    fs::remove(oyun_ / "k.dat");
    ASSERT_TRUE(destek::dosya_yaz(oyun_ / "k.norel_indiriliyor", d.gecici));
    fs::remove(oyun_ / "k.norel_indiriliyor.not");
    if (d.not_) {
      ASSERT_TRUE(destek::dosya_yaz(oyun_ / "k.norel_indiriliyor.not", *d.not_));
    }
    auto r = uygula(rapor_yap({a}));
    ASSERT_TRUE(r) << d.ad << ": " << r.error();
    EXPECT_EQ(destek::dosya_oku(oyun_ / "k.dat"), govde) << d.ad;
    ASSERT_FALSE(olaylar_.empty());
    EXPECT_EQ(olaylar_.front().inen, d.ilk_inen) << d.ad;
    auto istekler = hizmet_->istekler();
    ASSERT_TRUE(istekler);
    std::vector<std::string> araliklar;
    for (const auto& i : *istekler) araliklar.push_back(i.baslik("range").value_or(""));
    EXPECT_EQ(araliklar, d.araliklar) << d.ad;
    EXPECT_TRUE(gecici_dosyalar().empty()) << d.ad;
    EXPECT_FALSE(fs::exists(oyun_ / "k.norel_indiriliyor.not")) << d.ad;
  }
}

TEST_F(Indirme, UcuncuDosyaKaliciHataVerince) {
  std::vector<Kayit> eksik;
  for (int i = 1; i <= 5; ++i) {
    eksik.push_back(dosya("d" + std::to_string(i) + ".dat", icerik(100 * i), "u" + std::to_string(i)));
  }
  ASSERT_TRUE(hizmet_->ariza({.yol = "/patch/client/u3", .tur = "durum", .kod = 404}));
  auto r = uygula(rapor_yap(eksik));
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("d3.dat: " + std::string(kalici) + "Bağlantı hatası: ")) << r.error();
  EXPECT_EQ(dosya_istekleri(), (std::vector<std::string>{"u1", "u2", "u3", "u3", "u3", "u3"}));
  EXPECT_EQ(destek::dosya_oku(oyun_ / "d1.dat"), icerik(100));
  EXPECT_EQ(destek::dosya_oku(oyun_ / "d2.dat"), icerik(200));
  for (const char* yok : {"d3.dat", "d4.dat", "d5.dat", "d3.norel_indiriliyor"})
    EXPECT_FALSE(fs::exists(oyun_ / yok)) << yok;
  const auto o = norel::butunluk::onbellek_yukle(oyun_);
  std::vector<std::string> anahtarlar;
  for (const auto& [k, g] : o.dosyalar) anahtarlar.push_back(k);
  EXPECT_EQ(anahtarlar, (std::vector<std::string>{"d1.dat", "d2.dat"}));
}

TEST_F(Indirme, SilmelerVeBosListe) {
  destek::dosya_yaz(oyun_ / "Eski/Sil.dat", "x");
  fs::create_directories(oyun_ / "klasor");
  destek::dosya_yaz(
      oyun_ / "norel_dogrulama.json",
      R"({"dosyalar":{"eski/sil.dat":{"b":1,"z":1,"m":"x"},"yok.dat":{"b":1,"z":1,"m":"x"},"kalan":{"b":1,"z":1,"m":"y"}}})");
  auto r = uygula(rapor_yap({}, {"Eski/Sil.dat", "yok.dat", "klasor"}));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, 0u);
  EXPECT_FALSE(fs::exists(oyun_ / "Eski/Sil.dat"));
  EXPECT_TRUE(fs::exists(oyun_ / "klasor"));
  const auto o = norel::butunluk::onbellek_yukle(oyun_);
  EXPECT_EQ(o.dosyalar.size(), 1u);
  EXPECT_EQ(o.dosyalar.count("kalan"), 1u);
  EXPECT_NE(o.zaman, 0u);
  EXPECT_TRUE(olaylar_.empty());
}

TEST_F(Indirme, KlasorDisiniGosterenYollarReddedilir) {
  destek::dosya_yaz(kok_ / "disari.dat", "dokunulmamali");
  const Kayit iyi = dosya("iyi.dat", "iyi", "uid-iyi");
  const std::pair<std::vector<Kayit>, std::vector<std::string>> durumlar[] = {
      {{iyi, Kayit{0, "..\\disari.dat", 3, "", "uid-iyi"}}, {}},
      {{iyi, Kayit{0, "/tmp/mutlak.dat", 3, "", "uid-iyi"}}, {}},
      {{iyi}, {"alt/../../disari.dat"}},
      {{iyi}, {"C:\\disari.dat"}},
  };
  for (const auto& [eksik, silinecek] : durumlar) {
    auto r = uygula(rapor_yap(eksik, silinecek));
    ASSERT_FALSE(r);
    const std::string kotu = silinecek.empty() ? std::string(eksik.back().name) : silinecek.back();
    EXPECT_NE(r.error().find(kotu), std::string::npos) << r.error();
  }
  EXPECT_EQ(destek::dosya_oku(kok_ / "disari.dat"), "dokunulmamali");
  EXPECT_FALSE(fs::exists(oyun_ / "iyi.dat"));
  EXPECT_FALSE(fs::exists(oyun_ / "norel_dogrulama.json"));
  EXPECT_TRUE(dosya_istekleri().empty());
  EXPECT_TRUE(olaylar_.empty());
}

TEST_F(Indirme, IlerlemeGosterilemezse) {
  const Kayit a = dosya("a.dat", icerik(4000), "uid-a");
  // The first event of an attempt fails: no request, no further attempt.
  bildirim_hatasi_ = 1;
  auto r = uygula(rapor_yap({a}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "a.dat: İlerleme gösterilemedi: sayfa kapandı");
  EXPECT_TRUE(dosya_istekleri().empty());
  EXPECT_TRUE(beklemeler_.empty());

  // An event after a piece fails: that attempt fails and is tried again.
  olaylar_.clear();
  bildirim_hatasi_ = 2;
  r = uygula(rapor_yap({a}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "a.dat: İlerleme gösterilemedi: sayfa kapandı");
  EXPECT_EQ(dosya_istekleri().size(), 1u);
}

TEST_F(Indirme, AyniKlasordeIkinciIndirmeReddedilir) {
  const Kayit a = dosya("a.dat", icerik(3000), "uid-a");
  // A second run started while the first is under way, in this process.
  std::optional<norel::ortak::Sonuc<std::uint64_t>> ikinci;
  olay_kancasi_ = [&](const Ilerleme&) {
    if (!ikinci)
      ikinci = norel::indirme::guncellemeyi_uygula(oyun_, rapor_yap({a}),
                                                   [](const Ilerleme&) -> norel::ortak::Sonuc<void> { return {}; });
  };
  auto r = uygula(rapor_yap({a}));
  ASSERT_TRUE(r) << r.error();
  ASSERT_TRUE(ikinci);
  ASSERT_FALSE(*ikinci);
  EXPECT_EQ(ikinci->error(), norel::indirme::mesgul_metni());
  EXPECT_EQ(dosya_istekleri().size(), 1u);
  olay_kancasi_ = nullptr;

#ifdef _WIN32
  // Another launcher holding the lock file of the folder: the lock of an open
  // file of its own (LockFileEx, through the platform layer).
  {
    auto baskasi = norel::platform::DosyaKilidi::al(oyun_ / norel::indirme::kKilitDosyaAdi);
    ASSERT_TRUE(baskasi.tutuyor());
    auto baska = uygula(rapor_yap({a}));
    ASSERT_FALSE(baska);
    EXPECT_EQ(baska.error(), norel::indirme::mesgul_metni());
  }
#else
  // Another launcher holding the lock file of the folder.
  const int fd = ::open((oyun_ / norel::indirme::kKilitDosyaAdi).c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  auto baska = uygula(rapor_yap({a}));
  ASSERT_FALSE(baska);
  EXPECT_EQ(baska.error(), norel::indirme::mesgul_metni());
  ::close(fd);
#endif

  // Once both are gone the folder is free again.
  auto sonra = uygula(rapor_yap({a}));
  EXPECT_TRUE(sonra) << sonra.error();
}

// The launcher's own files are not the report's to write or delete (an
// entry naming the lock would otherwise switch the lock off for a second
// launcher): such an entry is passed over with one diagnostic line and the
// rest of the run goes on.
TEST_F(Indirme, BaslaticininKendiAdlariGecilir) {
  const Kayit kilit = dosya("norel_indirme.kilit", "x", "uid-k");
  const Kayit alt = dosya("NOREL_DOGRULAMA.JSON/x", "x", "uid-x");
  const Kayit gecici = dosya("veri/a.norel_indiriliyor", "x", "uid-g");
  const Kayit onbellek = dosya("norel_dogrulama.json", "x", "uid-o");
  const Kayit iyi = dosya("veri/iyi.dat", "iyi", "uid-i");
  // The cache's record of another file survives: the cache was not deleted.
  destek::dosya_yaz(oyun_ / "norel_dogrulama.json", R"({"dosyalar":{"x.dat":{"b":1,"z":2,"m":"c"}}})");
  destek::dosya_yaz(oyun_ / "sil.dat", "s");
  testing::internal::CaptureStderr();
  auto r = uygula(rapor_yap({kilit, alt, iyi, gecici, onbellek},
                            {"norel_dogrulama.json", "./Norel_Dogrulama.json.yeni", "sil.dat"}));
  const std::string tani = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(r) << r.error();
  std::string beklenen;
  for (std::string_view ad : {"norel_indirme.kilit", "NOREL_DOGRULAMA.JSON/x", "veri/a.norel_indiriliyor",
                              "norel_dogrulama.json", "norel_dogrulama.json", "./Norel_Dogrulama.json.yeni"}) {
    beklenen += "Başlatıcının kendi dosyasını adlandıran yol geçildi: " + std::string(ad) + "\n";
  }
  EXPECT_EQ(tani, beklenen);
  EXPECT_EQ(destek::dosya_oku(oyun_ / "veri/iyi.dat"), "iyi");
  EXPECT_FALSE(fs::exists(oyun_ / "sil.dat"));
  EXPECT_FALSE(fs::exists(oyun_ / "veri/a.norel_indiriliyor"));
  EXPECT_FALSE(fs::exists(oyun_ / "norel_dogrulama.json/x"));
  // Only the good file was fetched, and the cache records it.
  EXPECT_EQ(dosya_istekleri(), std::vector<std::string>{"uid-i"});
  const auto kayitlar = norel::butunluk::onbellek_yukle(oyun_).dosyalar;
  EXPECT_EQ(kayitlar.count("veri/iyi.dat"), 1u);
  EXPECT_EQ(kayitlar.count("x.dat"), 1u);
}

// Links planted in the game folder that lead out of it, by someone other
// than the player as far as the folders tell: no write, rename or deletion
// reaches past them, and an entry whose path passes one is refused by name,
// saying that a link was not followed (not that the path leaves the folder).
// Planted: the target lies in a folder others may write; as root on Linux,
// a link owned by another user; last, a link in a folder others may write
// (the game folder). Each case has a link and a target of its own: Wine can
// neither remove a link nor close a folder again.
TEST_F(Indirme, BaglantilarKlasorDisinaYazdirmazSildirmez) {
  struct Ekim {
    const char* ad;
    std::function<void(const fs::path& hedef, const fs::path& baglanti)> kur;
  };
  std::vector<Ekim> ekimler = {
      {"hedef herkese yazilabilir",
       [](const fs::path& hedef, const fs::path&) { ASSERT_TRUE(destek::herkese_yazilabilir_yap(hedef)); }},
  };
#ifndef _WIN32
  if (::geteuid() == 0) {
    ekimler.push_back({"baglanti baska kullanicinin", [](const fs::path&, const fs::path& baglanti) {
                         ASSERT_EQ(::lchown(baglanti.c_str(), 4242, 4242), 0);
                       }});
  }
  ekimler.push_back({"baglantinin klasoru grupca yazilabilir", [this](const fs::path&, const fs::path&) {
                       fs::permissions(oyun_, fs::perms::group_write, fs::perm_options::add);
                     }});
#else
  ekimler.push_back({"baglantinin klasoru herkese yazilabilir", [this](const fs::path&, const fs::path&) {
                       ASSERT_TRUE(destek::herkese_yazilabilir_yap(oyun_));
                     }});
#endif
  for (std::size_t i = 0; i < ekimler.size(); ++i) {
    SCOPED_TRACE(ekimler[i].ad);
    const fs::path disari = kok_ / ("disari" + std::to_string(i));
    const std::string ad = "baglanti" + std::to_string(i);
    destek::dosya_yaz(disari / "canary", "kanarya");
    ASSERT_TRUE(destek::klasor_baglantisi_yap(disari, oyun_ / ad));
    ekimler[i].kur(disari, oyun_ / ad);
    const std::pair<Rapor, std::string> reddedilenler[] = {
        {rapor_yap({dosya(ad + "/pwned", "saldiri", "uid-p")}), ad + "/pwned"},
        {rapor_yap({}, {ad + "/canary"}), ad + "/canary"},
        {rapor_yap({dosya(ad + "/../pwned2", "saldiri", "uid-p2")}), ad + "/../pwned2"},
    };
    for (const auto& [rapor, yol] : reddedilenler) {
      auto r = uygula(rapor);
      ASSERT_FALSE(r) << yol;
      EXPECT_EQ(r.error(),
                "Klasör bağlantısı izlenmedi (bağlantı ya da gösterdiği klasör başka kullanıcılarca da "
                "değiştirilebilir): " +
                    yol);
    }
    EXPECT_FALSE(fs::exists(disari / "pwned"));
    EXPECT_EQ(destek::dosya_oku(disari / "canary"), "kanarya");
    EXPECT_EQ(std::distance(fs::directory_iterator(disari), fs::directory_iterator()), 1);
  }
  EXPECT_FALSE(fs::exists(kok_ / "pwned2"));
  EXPECT_FALSE(fs::exists(oyun_ / "pwned2"));
}

// A folder the player moved to another disk and linked back (Data ->
// elsewhere/Data, all the player's and closed to others): downloads and
// deletions through the link land where the player pointed it, and the
// link stays a link.
TEST_F(Indirme, OyuncununTasidigiKlasorBaglantiylaKullanilir) {
  const fs::path baska_disk = kok_ / "disk2";
  destek::dosya_yaz(baska_disk / "Data" / "eski.dat", "eski");
  // (Windows: the user's temporary folder is closed to others already.)
  for (const auto& k : {kok_.yol(), oyun_, baska_disk, baska_disk / "Data"})
    fs::permissions(k, fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
  ASSERT_TRUE(destek::klasor_baglantisi_yap(baska_disk / "Data", oyun_ / "Data"));
  const Kayit a = dosya("Data/alt/yeni.dat", icerik(3000), "uid-y");
  auto r = uygula(rapor_yap({a}, {"Data/eski.dat"}));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(destek::dosya_oku(baska_disk / "Data" / "alt" / "yeni.dat"), icerik(3000));
  EXPECT_FALSE(fs::exists(baska_disk / "Data" / "eski.dat"));
  EXPECT_TRUE(destek::baglanti_mi(oyun_ / "Data"));
  EXPECT_EQ(norel::butunluk::onbellek_yukle(oyun_).dosyalar.count("data/alt/yeni.dat"), 1u);
  EXPECT_TRUE(gecici_dosyalar().empty());
}

// Named pipes and file links are made here with the POSIX calls; Wine 8
// makes neither (CreateSymbolicLinkW answers success and makes nothing, a
// link to a file shows as the file, no named pipe is a file).
#ifndef _WIN32

// A link under a download's temporary name is replaced, not written through.
TEST_F(Indirme, GeciciAddakiBaglantiDegistirilir) {
  const fs::path disari = kok_ / "disari";
  destek::dosya_yaz(disari / "hedef.txt", "dokunulmamali");
  fs::create_symlink(disari / "hedef.txt", oyun_ / "a.norel_indiriliyor");
  const Kayit a = dosya("a.dat", icerik(2000), "uid-a");
  auto r = uygula(rapor_yap({a}));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(destek::dosya_oku(oyun_ / "a.dat"), icerik(2000));
  EXPECT_FALSE(fs::is_symlink(oyun_ / "a.dat"));
  EXPECT_EQ(destek::dosya_oku(disari / "hedef.txt"), "dokunulmamali");
  EXPECT_TRUE(gecici_dosyalar().empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(disari), fs::directory_iterator()), 1);
}

// A folder at the cache's name and a pipe at a target's: the run places the
// file and ends, the cache is simply not kept.
TEST_F(Indirme, OnbellekYerindeKlasorVeHedefteBoruVarken) {
  destek::dosya_yaz(oyun_ / "norel_dogrulama.json/x", "eski");
  const fs::path boru = oyun_ / "boru.dat";
  ASSERT_TRUE(destek::boru_yap(boru));
  const Kayit a = dosya("boru.dat", icerik(1000), "uid-b");
  std::optional<norel::ortak::Sonuc<std::uint64_t>> r;
  testing::internal::CaptureStderr();
  const bool zamaninda = destek::zamaninda_biter([&] { r = uygula(rapor_yap({a})); }, {boru});
  const std::string tani = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(zamaninda) << "the download waited on a pipe";
  ASSERT_TRUE(r);
  ASSERT_TRUE(*r) << r->error();
  EXPECT_TRUE(fs::is_regular_file(boru));
  EXPECT_EQ(destek::dosya_oku(boru), icerik(1000));
  EXPECT_TRUE(tani.starts_with("Doğrulama önbelleği okunamadı: ")) << tani;

  // A pipe at the cache's name is an empty cache and is replaced by the save.
  fs::remove_all(oyun_ / "norel_dogrulama.json");
  const fs::path onbellek_borusu = oyun_ / "norel_dogrulama.json";
  ASSERT_TRUE(destek::boru_yap(onbellek_borusu));
  const bool ikinci = destek::zamaninda_biter([&] { r = uygula(rapor_yap({a})); }, {onbellek_borusu});
  EXPECT_TRUE(ikinci) << "the cache load waited on a pipe";
  ASSERT_TRUE(*r) << r->error();
  EXPECT_EQ(norel::butunluk::onbellek_yukle(oyun_).dosyalar.count("boru.dat"), 1u);
}

// A small tmpfs over the game folder for one test: a disk that fills up for
// real. Mounting needs root (the test machines run as root); elsewhere the
// tests that need it are skipped.
class KucukDisk {
 public:
  KucukDisk(const fs::path& yol, std::size_t bayt) : yol_(yol) {
    const std::string secenek = "size=" + std::to_string(bayt);
    bagli_ = ::mount("tmpfs", yol.c_str(), "tmpfs", 0, secenek.c_str()) == 0;
  }
  ~KucukDisk() {
    if (bagli_) ::umount2(yol_.c_str(), MNT_DETACH);
  }
  bool bagli() const { return bagli_; }

 private:
  fs::path yol_;
  bool bagli_ = false;
};

// The disk cannot hold what is to come: said before anything is fetched,
// with the bytes needed and the bytes free, and nothing is written.
TEST_F(Indirme, DiskYetmezseOnceSoylenirHicbirSeyIndirilmez) {
  KucukDisk disk(oyun_, 256 * 1024);
  if (!disk.bagli()) GTEST_SKIP() << "tmpfs bağlanamadı (root değil)";
  const Kayit a = dosya("data/a.pak", icerik(200 * 1024), "uid-a");
  const Kayit b = dosya("data/b.pak", icerik(100 * 1024, 'k'), "uid-b");
  const auto bos = norel::platform::bos_alan(oyun_);
  ASSERT_TRUE(bos) << bos.error();
  const auto r = uygula(rapor_yap({a, b}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), norel::indirme::yer_yok_metni(300 * 1024, *bos));
  EXPECT_EQ(r.error(), "Diskte yeterli boş yer yok: güncelleme için 300.0 KB gerekiyor, oyun klasörünün diskinde " +
                           norel::indirme::boyut_metni(*bos) + " boş. Yer açıp tekrar dene.");
  EXPECT_TRUE(dosya_istekleri().empty());
  EXPECT_TRUE(olaylar_.empty());
  EXPECT_TRUE(gecici_dosyalar().empty());
  EXPECT_FALSE(fs::exists(oyun_ / "data"));
}

// The disk fills up during the download (another program wrote meanwhile):
// the entry ends at once, without the three further attempts, with the same
// text, and its partial file is gone.
TEST_F(Indirme, YazarkenDiskDolarsaTekDenemedeBiter) {
  KucukDisk disk(oyun_, 256 * 1024);
  if (!disk.bagli()) GTEST_SKIP() << "tmpfs bağlanamadı (root değil)";
  const Kayit a = dosya("data/a.pak", icerik(100 * 1024), "uid-a");
  const Kayit b = dosya("data/b.pak", icerik(20 * 1024, 'k'), "uid-b");
  olay_kancasi_ = [&](const Ilerleme& i) {
    // Someone else takes the room once the check has passed.
    if (i.inen == 0 && !fs::exists(oyun_ / "dolgu")) {
      const auto bos = norel::platform::bos_alan(oyun_);
      if (bos && *bos > 16 * 1024) destek::dosya_yaz(oyun_ / "dolgu", std::string(*bos - 16 * 1024, 'x'));
    }
  };
  const auto r = uygula(rapor_yap({a, b}));
  ASSERT_FALSE(r);
  const std::string bas = "data/a.pak: Diskte yeterli boş yer yok: güncelleme için 120.0 KB gerekiyor, oyun klasörünün diskinde ";
  EXPECT_TRUE(r.error().starts_with(bas)) << r.error();
  EXPECT_TRUE(r.error().ends_with(" boş. Yer açıp tekrar dene.")) << r.error();
  EXPECT_EQ(dosya_istekleri(), std::vector<std::string>{"uid-a"});
  EXPECT_TRUE(beklemeler_.empty()) << "no pause: no further attempt";
  EXPECT_TRUE(gecici_dosyalar().empty());
  EXPECT_FALSE(fs::exists(oyun_ / "data/a.pak"));
}

#endif  // _WIN32

// At a program's start: what an update set aside in the game folder goes,
// everything else stays. Nothing is made while there is nothing to remove,
// and a download of another launcher under way keeps the folder as it is.
TEST(KenardaKalanlar, BaslangictaSilinir) {
  destek::GeciciKlasor kok;
  const fs::path oyun = kok / "oyun";
  const std::string kenar = "norel-komut.exe.0123456789abcdef." + std::string(norel::butunluk::kKenarUzanti);
  ASSERT_TRUE(destek::dosya_yaz(oyun / "norel-komut.exe", "yeni program"));
  ASSERT_TRUE(destek::dosya_yaz(oyun / "veri/a.dat", "veri"));
  EXPECT_EQ(norel::indirme::kenarda_kalanlari_sil(oyun), 0u);
  EXPECT_FALSE(fs::exists(oyun / norel::indirme::kKilitDosyaAdi));

  ASSERT_TRUE(destek::dosya_yaz(oyun / kenar, "eski program"));
  {
    auto klasor = norel::platform::SinirliKlasor::ac(oyun);
    ASSERT_TRUE(klasor);
    auto baskasi = norel::indirme::IndirmeKilidi::al(oyun, *klasor);
    ASSERT_TRUE(baskasi) << baskasi.error();
    EXPECT_EQ(norel::indirme::kenarda_kalanlari_sil(oyun), 1u);
    EXPECT_TRUE(fs::exists(oyun / kenar));
  }
  EXPECT_EQ(norel::indirme::kenarda_kalanlari_sil(oyun), 0u);
  EXPECT_FALSE(fs::exists(oyun / kenar));
  EXPECT_EQ(destek::dosya_oku(oyun / "norel-komut.exe"), "yeni program");
  EXPECT_EQ(destek::dosya_oku(oyun / "veri/a.dat"), "veri");
  // A game folder that is not there: nothing happens.
  EXPECT_EQ(norel::indirme::kenarda_kalanlari_sil(kok / "yok"), 0u);
  EXPECT_FALSE(fs::exists(kok / "yok"));
}

}  // namespace
