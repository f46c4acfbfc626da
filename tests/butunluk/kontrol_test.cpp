// The update check against the service simulator on 127.0.0.1 and a real
// game folder in a temporary folder.
#include "butunluk/kontrol.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "butunluk/onbellek.hpp"
#include "destek/baglanti.hpp"
#include "destek/benzetici.hpp"
#ifndef _WIN32
#include "destek/boru.hpp"
#include <unistd.h>
#endif
#include "destek/ortam.hpp"
#include "test_klasoru.hpp"

namespace {

using namespace norel::butunluk;
using namespace std::chrono_literals;
using destek::YamaDosyasi;

class Kontrol : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = destek::Benzetici::baslat();
    ASSERT_TRUE(b) << b.error();
    hizmet_.emplace(std::move(*b));
    destek::ortam_ayarla("VADEZ_IRAZ", hizmet_->yama_tabani() + "/");
  }
  void TearDown() override { destek::ortam_ayarla("VADEZ_IRAZ", std::nullopt); }

  // Runs the check and remembers the pauses it asked for.
  norel::ortak::Sonuc<Rapor> kontrol(bool tam = false) {
    beklemeler_.clear();
    return guncelleme_kontrol(oyun_.yol(), tam, [this](std::chrono::milliseconds m) { beklemeler_.push_back(m); });
  }

  std::vector<destek::KayitliIstek> liste_istekleri() {
    auto hepsi = hizmet_->istekler();
    EXPECT_TRUE(hepsi) << hepsi.error();
    std::vector<destek::KayitliIstek> liste;
    for (auto& i : *hepsi) {
      if (i.yol == "/patch/") liste.push_back(std::move(i));
    }
    return liste;
  }

  std::optional<destek::Benzetici> hizmet_;
  yerel::GeciciKlasor oyun_;
  std::vector<std::chrono::milliseconds> beklemeler_;
};

// Four game files: three present and right, one absent.
const std::vector<YamaDosyasi> oyun_dosyalari{
    {"Data\\Ana.dat", std::string(3000, 'a'), "", 0},
    {"bin/oyun.bin", "ikili icerik", "", 0},
    {"kucuk.txt", "k", "", 0},
    {"yok.dat", "gelecek", "", 0},
};

TEST_F(Kontrol, IlkKontrolHashlerIkincisiAtlar) {
  ASSERT_TRUE(hizmet_->yama_kur(oyun_dosyalari));
  oyun_.yaz("Data/Ana.dat", std::string(3000, 'a'));
  oyun_.yaz("bin/oyun.bin", "ikili icerik");
  oyun_.yaz("kucuk.txt", "k");

  auto ilk = kontrol();
  ASSERT_TRUE(ilk) << ilk.error();
  EXPECT_EQ(ilk->kontrol_edilen, 4u);
  EXPECT_EQ(ilk->hash_edilen, 3u);
  EXPECT_EQ(ilk->atlanan_bayt, 0u);
  ASSERT_EQ(ilk->eksik.size(), 1u);
  EXPECT_EQ(ilk->eksik[0].name, "yok.dat");
  EXPECT_EQ(ilk->toplam_bayt, 7u);
  EXPECT_TRUE(beklemeler_.empty());

  const Onbellek o = onbellek_yukle(oyun_.yol());
  EXPECT_EQ(o.liste.size(), 4u);
  EXPECT_FALSE(o.surum.empty());
  std::vector<std::string> anahtarlar;
  for (const auto& [a, g] : o.dosyalar) anahtarlar.push_back(a);
  EXPECT_EQ(anahtarlar, (std::vector<std::string>{"bin/oyun.bin", "data/ana.dat", "kucuk.txt"}));
  EXPECT_EQ(o.dosyalar.at("kucuk.txt").m, destek::md5_onaltilik("k"));
  EXPECT_NE(o.zaman, 0u);

  auto ikinci = kontrol();
  ASSERT_TRUE(ikinci) << ikinci.error();
  EXPECT_EQ(ikinci->hash_edilen, 0u);
  EXPECT_EQ(ikinci->atlanan_bayt, 3000u + 12 + 1);
  EXPECT_EQ(ikinci->eksik, ilk->eksik);

  // The second fetch was conditional and the server said nothing changed.
  auto istekler = liste_istekleri();
  ASSERT_EQ(istekler.size(), 2u);
  EXPECT_FALSE(istekler[0].baslik("if-none-match"));
  EXPECT_EQ(istekler[1].baslik("if-none-match"), o.surum);
  EXPECT_EQ(istekler[1].yanit_kodu, 304);
  EXPECT_EQ(onbellek_yukle(oyun_.yol()).surum, o.surum);

  // Only the file whose time changed is read again, and its new time recorded.
  const auto p = oyun_ / "kucuk.txt";
  yerel::zaman_ayarla(p, 1600000000, 250);
  auto ucuncu = kontrol();
  ASSERT_TRUE(ucuncu) << ucuncu.error();
  EXPECT_EQ(ucuncu->hash_edilen, 1u);
  EXPECT_EQ(ucuncu->atlanan_bayt, 3000u + 12);
  EXPECT_EQ(onbellek_yukle(oyun_.yol()).dosyalar.at("kucuk.txt").z, 1600000000250u);

  // A full check reads every present file of the right size.
  auto tam = kontrol(true);
  ASSERT_TRUE(tam) << tam.error();
  EXPECT_EQ(tam->hash_edilen, 3u);
  EXPECT_EQ(tam->atlanan_bayt, 0u);
  EXPECT_EQ(tam->eksik.size(), 1u);
}

// A check that finds everything as the cache says leaves the file alone (a
// member no launcher writes survives), and one that changes a record writes
// it anew.
TEST_F(Kontrol, DegismeyenOnbellekYenidenYazilmaz) {
  ASSERT_TRUE(hizmet_->yama_kur(oyun_dosyalari));
  oyun_.yaz("Data/Ana.dat", std::string(3000, 'a'));
  oyun_.yaz("bin/oyun.bin", "ikili icerik");
  oyun_.yaz("kucuk.txt", "k");
  ASSERT_TRUE(kontrol());
  std::string metin = oyun_.oku("norel_dogrulama.json");
  ASSERT_EQ(metin.back(), '}');
  metin.insert(metin.size() - 1, R"(,"isaret":1)");
  oyun_.yaz("norel_dogrulama.json", metin);

  for (const bool tam : {false, true}) {
    auto r = kontrol(tam);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(oyun_.oku("norel_dogrulama.json"), metin) << "tam=" << tam;
  }

  // Same size, another digest and another time: its record goes.
  const auto kucuk = oyun_.yaz("kucuk.txt", "x");
  std::filesystem::last_write_time(kucuk, std::filesystem::last_write_time(kucuk) - std::chrono::seconds(10));
  ASSERT_TRUE(kontrol());
  const std::string yeni = oyun_.oku("norel_dogrulama.json");
  EXPECT_EQ(yeni.find("isaret"), std::string::npos);
  EXPECT_EQ(onbellek_yukle(oyun_.yol()).dosyalar.count("kucuk.txt"), 0u);
}

// A game large enough that each check frees its records on a thread of its
// own: checks right after one another (the next one loading the cache while
// the last one's records may still be being freed) each see the game as it
// is, and an unchanged cache stays unwritten.
TEST_F(Kontrol, BuyukOyundaArdArdaKontroller) {
  constexpr std::size_t adet = 5000;
  std::string liste = "[";
  for (std::size_t i = 0; i < adet; ++i) {
    const std::string ad = "Veri\\Bolum" + std::to_string(i % 20) + "\\Dosya" + std::to_string(i) + ".dat";
    const std::string icerik = "icerik " + std::to_string(i);
    oyun_.yaz(goreli_yol(ad), icerik);
    liste += (i ? "," : "") + std::string(R"({"name":")") + ad.substr(0, 4) + "\\\\" + ad.substr(5, ad.find('\\', 5) - 5) +
             "\\\\" + ad.substr(ad.rfind('\\') + 1) + R"(","size":)" + std::to_string(icerik.size()) + R"(,"md5":")" +
             destek::md5_onaltilik(icerik) + R"("})";
  }
  liste += "]";
  ASSERT_TRUE(hizmet_->yama_listesi(liste));
  auto ilk = kontrol();
  ASSERT_TRUE(ilk) << ilk.error();
  EXPECT_EQ(ilk->hash_edilen, adet);
  EXPECT_TRUE(ilk->eksik.empty());
  const std::string metin = oyun_.oku("norel_dogrulama.json");
  for (int k = 0; k < 3; ++k) {
    auto r = kontrol();
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->hash_edilen, 0u) << k;
    EXPECT_TRUE(r->eksik.empty()) << k;
    EXPECT_EQ(oyun_.oku("norel_dogrulama.json"), metin) << k;
  }
  // One file of another size: missing at once, and its record is the only one to go.
  oyun_.yaz("Veri/Bolum7/Dosya4567.dat", "baska icerik!");
  auto r = kontrol();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->hash_edilen, 0u);
  ASSERT_EQ(r->eksik.size(), 1u);
  EXPECT_EQ(r->eksik[0].name, "Veri\\Bolum7\\Dosya4567.dat");
  const Onbellek o = onbellek_yukle(oyun_.yol());
  EXPECT_EQ(o.dosyalar.size(), adet - 1);
  EXPECT_EQ(o.dosyalar.count("veri/bolum7/dosya4567.dat"), 0u);
  EXPECT_EQ(o.liste.size(), adet);
  auto son = kontrol();
  ASSERT_TRUE(son) << son.error();
  EXPECT_EQ(son->hash_edilen, 0u);
  ASSERT_EQ(son->eksik.size(), 1u);
  EXPECT_EQ(son->eksik[0].name, "Veri\\Bolum7\\Dosya4567.dat");
}

TEST_F(Kontrol, YeniOzetDosyayiYenidenOkutur) {
  ASSERT_TRUE(hizmet_->yama_kur(oyun_dosyalari));
  oyun_.yaz("Data/Ana.dat", std::string(3000, 'a'));
  oyun_.yaz("kucuk.txt", "k");
  ASSERT_TRUE(kontrol());

  // Same sizes, a new digest for one file, and an upper-case digest for the other.
  std::string buyuk = destek::md5_onaltilik("k");
  for (auto& c : buyuk) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string liste2 = R"([{"name":"Data\\Ana.dat","size":3000,"md5":")" + destek::md5_onaltilik("b") +
                             R"("},{"name":"kucuk.txt","size":1,"md5":")" + buyuk + R"("}])";
  ASSERT_TRUE(hizmet_->yama_listesi(liste2));
  auto r = kontrol();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->hash_edilen, 1u);   // only the file with the new digest
  EXPECT_EQ(r->atlanan_bayt, 1u);  // the upper-case digest still agrees with the record
  ASSERT_EQ(r->eksik.size(), 1u);
  EXPECT_EQ(r->eksik[0].name, "Data\\Ana.dat");
  const Onbellek o = onbellek_yukle(oyun_.yol());
  EXPECT_EQ(o.dosyalar.count("data/ana.dat"), 0u);
  EXPECT_EQ(o.liste.size(), 2u);
}

// A cache whose list reads but whose records do not is no cache at all: the
// list is asked for without a condition, every file is read and the cache
// made anew; the same for a cache cut short after its list.
TEST_F(Kontrol, KayitlariBozukOnbellekYokSayilir) {
  ASSERT_TRUE(hizmet_->yama_kur(oyun_dosyalari));
  oyun_.yaz("Data/Ana.dat", std::string(3000, 'a'));
  oyun_.yaz("bin/oyun.bin", "ikili icerik");
  oyun_.yaz("kucuk.txt", "k");
  ASSERT_TRUE(kontrol());
  const std::string saglam = oyun_.oku("norel_dogrulama.json");
  const auto kayitlar_basi = saglam.find(R"("dosyalar":)");
  ASSERT_NE(kayitlar_basi, std::string::npos);
  const auto m = saglam.find(R"(,"m":)", kayitlar_basi);
  ASSERT_NE(m, std::string::npos);
  const std::string bozuklar[] = {
      saglam.substr(0, m) + saglam.substr(saglam.find('}', m)),  // one record without `m`
      saglam.substr(0, kayitlar_basi + 20),                      // cut short inside the records
      saglam.substr(0, saglam.size() - 1) + R"(,"liste":[]})",   // the list given twice
  };
  for (const auto& bozuk : bozuklar) {
    SCOPED_TRACE(bozuk.substr(bozuk.size() > 60 ? bozuk.size() - 60 : 0));
    oyun_.yaz("norel_dogrulama.json", bozuk);
    const auto onceki = liste_istekleri().size();
    auto r = kontrol();
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->hash_edilen, 3u);
    EXPECT_EQ(r->atlanan_bayt, 0u);
    ASSERT_EQ(r->eksik.size(), 1u);
    EXPECT_EQ(r->eksik[0].name, "yok.dat");
    auto istekler = liste_istekleri();
    ASSERT_EQ(istekler.size(), onceki + 1);
    EXPECT_FALSE(istekler.back().baslik("if-none-match"));
    EXPECT_EQ(istekler.back().yanit_kodu, 200);
    const Onbellek o = onbellek_yukle(oyun_.yol());
    EXPECT_EQ(o.dosyalar.size(), 3u);
    EXPECT_EQ(o.liste.size(), 4u);
  }
}

// A server without entity tags sends its whole list every time; while the
// list is the one stored, the records still vouch for the files, and the
// check after a new list sees the new list.
TEST_F(Kontrol, EtiketsizSunucudaAyniListe) {
  std::string liste = R"([{"name":"a.dat","size":3,"md5":")" + destek::md5_onaltilik("abc") +
                      R"("},{"name":"b.dat","size":1,"md5":")" + destek::md5_onaltilik("b") + R"("}])";
  ASSERT_TRUE(hizmet_->yama_listesi(liste, ""));
  oyun_.yaz("a.dat", "abc");
  oyun_.yaz("b.dat", "b");
  auto ilk = kontrol();
  ASSERT_TRUE(ilk) << ilk.error();
  EXPECT_EQ(ilk->hash_edilen, 2u);
  auto ikinci = kontrol();
  ASSERT_TRUE(ikinci) << ikinci.error();
  EXPECT_EQ(ikinci->hash_edilen, 0u);
  EXPECT_EQ(ikinci->atlanan_bayt, 4u);
  EXPECT_TRUE(ikinci->eksik.empty());
  for (const auto& i : liste_istekleri()) {
    EXPECT_FALSE(i.baslik("if-none-match"));
    EXPECT_EQ(i.yanit_kodu, 200);
  }

  const std::string yeni = R"([{"name":"a.dat","size":3,"md5":")" + destek::md5_onaltilik("abd") + R"("}])";
  ASSERT_TRUE(hizmet_->yama_listesi(yeni, ""));
  auto ucuncu = kontrol();
  ASSERT_TRUE(ucuncu) << ucuncu.error();
  EXPECT_EQ(ucuncu->kontrol_edilen, 1u);
  EXPECT_EQ(ucuncu->hash_edilen, 1u);
  ASSERT_EQ(ucuncu->eksik.size(), 1u);
  EXPECT_EQ(ucuncu->eksik[0].name, "a.dat");
  const Onbellek o = onbellek_yukle(oyun_.yol());
  EXPECT_EQ(o.liste.size(), 1u);
  EXPECT_TRUE(o.dosyalar.empty());
}

TEST_F(Kontrol, BosListedeKosulGonderilmez) {
  ASSERT_TRUE(hizmet_->yama_listesi("[]", "\"bos\""));
  oyun_.yaz("norel_dogrulama.json", R"({"surum":"\"bos\"","liste":[],"dosyalar":{"a":{"b":1,"z":1,"m":"x"}}})");
  auto r = kontrol();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(norel::ortak::json::yaz(*r),
            R"({"eksik":[],"silinecek":[],"toplam_bayt":0,"kontrol_edilen":0,"hash_edilen":0,"atlanan_bayt":0})");
  auto istekler = liste_istekleri();
  ASSERT_EQ(istekler.size(), 1u);
  EXPECT_FALSE(istekler[0].baslik("if-none-match"));
  const Onbellek o = onbellek_yukle(oyun_.yol());
  EXPECT_TRUE(o.dosyalar.empty());
  EXPECT_EQ(o.surum, "\"bos\"");
}

TEST_F(Kontrol, EtiketKurali) {
  struct Durum {
    std::string etag;
    std::string saklanan;
  };
  const Durum durumlar[] = {
      {"W/\"a\tb\"", "W/\"a\tb\""},
      {"\"\xc3\xa7\"", ""},  // not ASCII
      {"", ""},              // no header at all
  };
  for (const auto& d : durumlar) {
    ASSERT_TRUE(hizmet_->yama_listesi(R"([{"name":"a"}])", d.etag));
    ASSERT_TRUE(kontrol());
    EXPECT_EQ(onbellek_yukle(oyun_.yol()).surum, d.saklanan);
    std::filesystem::remove(oyun_ / "norel_dogrulama.json");
  }
}

TEST_F(Kontrol, UlasilamayanSunucuUcDenemeVeBeklemeler) {
  // A port that was just free: nothing listens there.
  auto bos = destek::Benzetici::baslat();
  ASSERT_TRUE(bos);
  const std::string adres = bos->yama_tabani();
  bos = norel::ortak::hata("durduruldu");
  destek::ortam_ayarla("VADEZ_IRAZ", adres);

  auto r = kontrol();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Yama sunucusuna ulaşılamadı: ")) << r.error();
  EXPECT_GT(r.error().size(), std::string("Yama sunucusuna ulaşılamadı: ").size());
  EXPECT_EQ(beklemeler_, (std::vector<std::chrono::milliseconds>{700ms, 1400ms}));
  EXPECT_FALSE(std::filesystem::exists(oyun_ / "norel_dogrulama.json"));
}

TEST_F(Kontrol, OkunamayanListeUcKezDenenir) {
  ASSERT_TRUE(hizmet_->yama_listesi(R"([{"name":"a","size":-1}])"));
  auto r = kontrol();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Yama sunucusuna ulaşılamadı: Yama listesi çözülemedi: ")) << r.error();
  EXPECT_EQ(liste_istekleri().size(), 3u);
  EXPECT_EQ(beklemeler_.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(oyun_ / "norel_dogrulama.json"));
}

// A list of more entries than a game has, small in bytes (minimal entries):
// refused while it is read, with the reason, and nothing is written.
TEST_F(Kontrol, KayitSiniriniAsanListeReddedilir) {
  std::string liste = "[";
  for (std::size_t i = 0; i <= kEnCokKayit; ++i) liste += i ? R"(,{"name":"a"})" : R"({"name":"a"})";
  liste += "]";
  ASSERT_TRUE(hizmet_->yama_listesi(liste));
  auto r = kontrol();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Yama sunucusuna ulaşılamadı: Yama listesi çözülemedi: liste çok fazla dosya "
                                    "içeriyor (en çok 500000 kayıt olabilir)"))
      << r.error();
  EXPECT_FALSE(std::filesystem::exists(oyun_ / "norel_dogrulama.json"));
}

TEST_F(Kontrol, SunucuHatasindanSonraToparlanir) {
  ASSERT_TRUE(hizmet_->yama_listesi(R"([{"name":"a.dat","size":1}])"));
  ASSERT_TRUE(hizmet_->ariza({.yol = "/patch/", .tur = "durum", .kez = 2, .kod = 503, .govde = "<html>bakim</html>"}));
  auto r = kontrol();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->eksik.size(), 1u);
  EXPECT_EQ(beklemeler_, (std::vector<std::chrono::milliseconds>{700ms, 1400ms}));

  // Three status errors: the text is the status description.
  ASSERT_TRUE(hizmet_->ariza({.yol = "/patch/", .tur = "durum", .kez = 3, .kod = 404}));
  std::filesystem::remove(oyun_ / "norel_dogrulama.json");
  auto h = kontrol();
  ASSERT_FALSE(h);
  EXPECT_TRUE(h.error().starts_with("Yama sunucusuna ulaşılamadı: ")) << h.error();
  EXPECT_NE(h.error().find("404"), std::string::npos) << h.error();
}

TEST_F(Kontrol, KlasorDisiniGosterenAdlarReddedilir) {
  oyun_.yaz("ic/a.dat", "x");
  for (const char* ad : {"../disari.dat", "/etc/passwd", "C:\\Windows\\a.dll", "ic\\..\\..\\disari.dat"}) {
    const std::string liste =
        R"([{"name":"a.dat","size":1},{"delete":1,"name":)" + norel::ortak::json::yaz(std::string(ad)) + "}]";
    ASSERT_TRUE(hizmet_->yama_listesi(liste));
    auto r = kontrol();
    ASSERT_FALSE(r) << ad;
    EXPECT_NE(r.error().find(ad), std::string::npos) << r.error();
    EXPECT_FALSE(std::filesystem::exists(oyun_ / "norel_dogrulama.json"));
  }
}

// Something other than a readable file at the cache's name (here a folder, as
// a list that deleted the cache and then wrote below its name once left it)
// must not stop the check: it runs as without a cache and says why on the
// standard error stream.
TEST_F(Kontrol, OnbellekYerindeKlasorVarkenKontrolCalisir) {
  oyun_.yaz("norel_dogrulama.json/x", "eski indirme");
  ASSERT_TRUE(hizmet_->yama_kur({{"a.dat", "abc", "", 0}}));
  oyun_.yaz("a.dat", "abc");
  for (int i = 0; i < 2; ++i) {
    testing::internal::CaptureStderr();
    auto r = kontrol();
    const std::string tani = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->eksik.empty());
    EXPECT_EQ(r->hash_edilen, 1u);
    EXPECT_TRUE(tani.starts_with("Doğrulama önbelleği okunamadı: ")) << tani;
  }
  EXPECT_TRUE(std::filesystem::is_directory(oyun_ / "norel_dogrulama.json"));
}

// The launcher's own names are no file of the game: an entry naming one (by
// cache key, also as a folder of the entry's path) is passed over with one
// diagnostic line, and the check of the other entries goes on and saves the
// cache as usual.
TEST_F(Kontrol, BaslaticininKendiAdlariGecilir) {
  const std::pair<const char*, int> adlar[] = {
      {"norel_dogrulama.json", 0},         {"norel_dogrulama.json/x", 0},  {"NOREL_DOGRULAMA.JSON", 1},
      {"norel_dogrulama.json.yeni", 0},    {"norel_indirme.kilit", 0},     {"./Norel_Indirme.Kilit", 1},
      {"Veri\\a.norel_indiriliyor", 0},   {"veri/../norel_dogrulama.json", 0},
  };
  oyun_.yaz("a.dat", "abc");
  for (const auto& [ad, silme] : adlar) {
    ASSERT_TRUE(hizmet_->yama_kur({{"a.dat", "abc", "", 0}, {ad, "x", "", silme}, {"b.dat", "yeni", "", 0}}));
    testing::internal::CaptureStderr();
    auto r = kontrol();
    const std::string tani = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r) << ad << ": " << r.error();
    EXPECT_EQ(r->kontrol_edilen, 2u) << ad;
    ASSERT_EQ(r->eksik.size(), 1u) << ad;
    EXPECT_EQ(r->eksik[0].name, "b.dat");
    EXPECT_TRUE(r->silinecek.empty()) << ad;
    EXPECT_EQ(tani, "Başlatıcının kendi dosyasını adlandıran yol geçildi: " + std::string(ad) + "\n");
    const Onbellek o = onbellek_yukle(oyun_.yol());
    EXPECT_EQ(o.liste.size(), 3u) << ad;
    EXPECT_TRUE(o.dosyalar.contains("a.dat")) << ad;
    // The stored list again, the server saying it stands: the same, once.
    testing::internal::CaptureStderr();
    auto yine = kontrol();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Başlatıcının kendi dosyasını adlandıran yol geçildi: " + std::string(ad) + "\n");
    ASSERT_TRUE(yine) << ad << ": " << yine.error();
    EXPECT_EQ(yine->eksik, r->eksik) << ad;
    EXPECT_EQ(yine->kontrol_edilen, 2u) << ad;
  }
}

// Links in the game folder leading out of it that the player cannot have
// placed (the target lies in a folder others may write; as root on Linux,
// also a link owned by another user): the check neither reads nor counts
// what lies behind them; those entries count as missing and the rest goes
// on. Each case has a link and a target of its own: Wine can remove no link.
TEST_F(Kontrol, BaglantiArdindakiDosyalarOkunmaz) {
  oyun_.yaz("a.dat", "abc");
  std::vector<std::pair<const char*, std::function<void(const std::filesystem::path&, const std::filesystem::path&)>>>
      ekimler = {
          {"hedef herkese yazilabilir",
           [](const std::filesystem::path& hedef, const std::filesystem::path&) {
             ASSERT_TRUE(destek::herkese_yazilabilir_yap(hedef));
           }},
      };
#ifndef _WIN32
  if (::geteuid() == 0) {
    ekimler.emplace_back("baglanti baska kullanicinin",
                         [](const std::filesystem::path&, const std::filesystem::path& baglanti) {
                           ASSERT_EQ(::lchown(baglanti.c_str(), 4242, 4242), 0);
                         });
  }
#endif
  for (std::size_t i = 0; i < ekimler.size(); ++i) {
    const auto& [ekim, kur] = ekimler[i];
    yerel::GeciciKlasor disari;
    disari.yaz("gizli.dat", "abc");
    const std::string ad = "baglanti" + std::to_string(i);
    ASSERT_TRUE(destek::klasor_baglantisi_yap(disari.yol(), oyun_ / ad));
    kur(disari.yol(), oyun_ / ad);
    for (const auto& dosya : {YamaDosyasi{ad + "/gizli.dat", "abc", "", 0}, YamaDosyasi{ad + "\\gizli.dat", "", "", 1},
                              YamaDosyasi{ad + "/../gizli.dat", "abc", "", 0}}) {
      ASSERT_TRUE(hizmet_->yama_kur({{"a.dat", "abc", "", 0}, dosya}));
      auto r = kontrol(true);
      ASSERT_TRUE(r) << ekim << " " << dosya.ad << ": " << r.error();
      EXPECT_EQ(r->hash_edilen, 1u) << ekim << " " << dosya.ad;  // only a.dat was read
      EXPECT_TRUE(r->silinecek.empty()) << ekim << " " << dosya.ad;
      if (dosya.silme == 0) {
        ASSERT_EQ(r->eksik.size(), 1u) << ekim << " " << dosya.ad;
        EXPECT_EQ(r->eksik[0].name, dosya.ad);
      } else {
        EXPECT_TRUE(r->eksik.empty()) << ekim << " " << dosya.ad;
      }
    }
    EXPECT_EQ(disari.oku("gizli.dat"), "abc");
  }
}

// A folder the player moved to another disk and linked back: its files are
// checked, accepted and recorded as if they were in place.
TEST_F(Kontrol, OyuncununTasidigiKlasorOkunur) {
  yerel::GeciciKlasor disk;
  disk.yaz("Data/ui/a.dat", "abc");
  // (Windows: the user's temporary folder is closed to others already.)
  for (const auto& k : {disk.yol(), disk / "Data", oyun_.yol()})
    std::filesystem::permissions(k, std::filesystem::perms::group_write | std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  ASSERT_TRUE(destek::klasor_baglantisi_yap(disk / "Data", oyun_ / "Data"));
  ASSERT_TRUE(hizmet_->yama_kur({{"Data\\ui\\a.dat", "abc", "", 0}, {"Data/yok.dat", "x", "", 0}}));
  auto r = kontrol(true);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->hash_edilen, 1u);
  ASSERT_EQ(r->eksik.size(), 1u);
  EXPECT_EQ(r->eksik[0].name, "Data/yok.dat");
  EXPECT_EQ(onbellek_yukle(oyun_.yol()).dosyalar.count("data/ui/a.dat"), 1u);
}

// Named pipes are made here with the POSIX calls; under Wine 8 no named
// pipe is a file.
#ifndef _WIN32
// A pipe where a listed file or the cache should be: nothing waits on it,
// and the listed name counts as missing, so the download replaces it.
TEST_F(Kontrol, BoruBeklemedenEksikSayilir) {
  ASSERT_TRUE(hizmet_->yama_kur({{"boru.dat", "", "", 0}, {"a.dat", "abc", "", 0}}));
  oyun_.yaz("a.dat", "abc");
  const auto boru = oyun_ / "boru.dat";
  const auto onbellek_borusu = oyun_ / "norel_dogrulama.json";
  ASSERT_TRUE(destek::boru_yap(boru));
  ASSERT_TRUE(destek::boru_yap(onbellek_borusu));
  norel::ortak::Sonuc<Rapor> r = norel::ortak::hata("çalışmadı");
  testing::internal::CaptureStderr();
  const bool zamaninda = destek::zamaninda_biter([&] { r = kontrol(); }, {boru, onbellek_borusu});
  const std::string tani = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(zamaninda) << "the check waited on a pipe";
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->eksik.size(), 1u);
  EXPECT_EQ(r->eksik[0].name, "boru.dat");
  EXPECT_EQ(r->hash_edilen, 1u);  // only a.dat was read
  EXPECT_TRUE(tani.starts_with("Doğrulama önbelleği okunamadı: ")) << tani;
}

#endif  // _WIN32

}  // namespace
