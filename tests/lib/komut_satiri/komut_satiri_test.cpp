// The real norel-komut, copied alone into a fresh game folder and run as a
// child process against the service simulator on 127.0.0.1: requests on its
// input, every output line read back as JSON.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cocuk_surec.hpp"
#include "destek/benzetici.hpp"
#include "destek/gecici_klasor.hpp"
#include "destek/ham_http.hpp"

namespace {

namespace fs = std::filesystem;
using komut_satiri_test::CocukSurec;
using nlohmann::json;

class KomutSatiri : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = destek::Benzetici::baslat({.demo = true});
    ASSERT_TRUE(b) << b.error();
    hizmet_.emplace(std::move(*b));
    fs::create_directories(oyun_);
    fs::copy_file(NOREL_KOMUT_YOLU, oyun_ / "norel-komut");
  }

  // The program with the simulator as its service and patch server, and home
  // folders of the test's own.
  CocukSurec baslat() {
    auto ortam = hizmet_->ortam();
    const fs::path ev = klasor_ / "ev";
    ortam.insert(ortam.end(), {{"HOME", ev.string()},
                               {"XDG_CONFIG_HOME", (ev / ".config").string()},
                               {"XDG_DATA_HOME", (ev / ".local/share").string()},
                               {"XDG_CACHE_HOME", (ev / ".cache").string()}});
    auto c = CocukSurec::baslat(oyun_ / "norel-komut", ortam);
    if (!c) {
      ADD_FAILURE() << c.error();
      std::abort();
    }
    return std::move(*c);
  }

  // The next line, which must be one JSON object of the protocol's shapes:
  // {"ok": …}, {"hata": text} or {"olay": text, "veri": …}.
  json satir(CocukSurec& c) {
    auto s = c.satir_oku();
    if (!s) {
      ADD_FAILURE() << "satır gelmedi";
      return json();
    }
    tum_cikti_ += *s + "\n";
    json j = json::parse(*s, nullptr, false);
    EXPECT_TRUE(j.is_object()) << *s;
    if (!j.is_object()) return json();
    const bool bicimli = (j.size() == 1 && (j.contains("ok") || (j.contains("hata") && j["hata"].is_string()))) ||
                         (j.size() == 2 && j.contains("olay") && j["olay"].is_string() && j.contains("veri"));
    EXPECT_TRUE(bicimli) << *s;
    return j;
  }

  json istek(std::string komut, json argumanlar) { return json{{"komut", komut}, {"argumanlar", argumanlar}}; }

  void gonder(CocukSurec& c, const json& j) { ASSERT_TRUE(c.yaz(j.dump() + "\n")); }

  // Sends the request and reads up to its answer: the events before it go
  // into `olaylar`.
  json cevap(CocukSurec& c, const json& j, std::vector<json>* olaylar = nullptr) {
    gonder(c, j);
    for (;;) {
      json s = satir(c);
      if (!s.is_object() || !s.contains("olay")) return s;
      if (olaylar)
        olaylar->push_back(s);
      else
        ADD_FAILURE() << "beklenmeyen olay: " << s.dump();
    }
  }

  // After the end of input: no more lines, and exit status 0.
  void temiz_biter(CocukSurec& c) {
    c.girdiyi_kapat();
    auto fazla = c.satir_oku();
    EXPECT_FALSE(fazla) << *fazla;
    EXPECT_EQ(c.bitisi_bekle(), 0);
  }

  std::optional<destek::Benzetici> hizmet_;
  destek::GeciciKlasor klasor_{"norel_komut_satiri"};
  fs::path oyun_ = klasor_ / "oyun";
  std::string tum_cikti_;
};

// What a player does from a terminal when the window cannot start: sign in,
// a full check of a damaged folder, its report applied, the folder checked
// again. The files then match the patch list byte for byte.
TEST_F(KomutSatiri, TamOnarim) {
  // A game file of the right size with other bytes, a file the list says to
  // delete, and the player's own settings, which a repair keeps.
  ASSERT_TRUE(destek::dosya_yaz(oyun_ / "surum.txt", "Norel Vivoze 1.0.7\n"));
  ASSERT_TRUE(destek::dosya_yaz(oyun_ / "eski/kaldirildi.dat", "eski"));
  ASSERT_TRUE(destek::dosya_yaz(oyun_ / "mouse.cfg", "hassasiyet=9\n"));
  auto c = baslat();

  json giris = cevap(
      c,
      istek("giris_yap",
            {{"kullanici", "demo"}, {"sifre", "demo1234"}, {"kod", ""}, {"hatirla", false}, {"cihazAdi", "destek"}}));
  EXPECT_EQ(giris, (json{{"ok", {{"ok", true}, {"kullanici", "demo"}, {"iki_adim", false}, {"hata", ""}}}}));

  json kontrol = cevap(c, istek("guncelleme_kontrol", {{"tam", true}}));
  ASSERT_TRUE(kontrol.contains("ok")) << kontrol.dump();
  const json rapor = kontrol["ok"];
  std::set<std::string> eksik;
  for (const auto& k : rapor["eksik"]) eksik.insert(k["name"].get<std::string>());
  EXPECT_EQ(eksik, (std::set<std::string>{"surum.txt", "data/harita/baslangic.dat", "data\\ui\\yazi_tipi.dat",
                                          "data/ses/muzik.dat"}));
  EXPECT_EQ(rapor["silinecek"], json::array({"eski/kaldirildi.dat"}));

  std::vector<json> olaylar;
  json uygula = cevap(c, istek("guncellemeyi_uygula", {{"rapor", rapor}}), &olaylar);
  EXPECT_EQ(uygula, (json{{"ok", 4}}));
  // Every file reported its progress, none merged away, and the last event
  // before the answer is the last file complete.
  ASSERT_FALSE(olaylar.empty());
  std::set<std::uint64_t> siralar;
  for (const auto& o : olaylar) {
    EXPECT_EQ(o["olay"], "ilerleme");
    siralar.insert(o["veri"]["dosya_sirasi"].get<std::uint64_t>());
  }
  EXPECT_EQ(siralar, (std::set<std::uint64_t>{1, 2, 3, 4}));
  const json& son = olaylar.back()["veri"];
  EXPECT_EQ(son["inen"], son["toplam"]) << son.dump();
  EXPECT_EQ(son["dosya_sirasi"], 4);
  EXPECT_EQ(son["dosya_adedi"], 4);
  EXPECT_GT(olaylar.size(), 4u) << "the 6 MiB file alone reports more than once";

  // The folder now holds what the list says, checked here against the list
  // the server hands out.
  auto liste = destek::ham_get(hizmet_->port(), "/patch/");
  ASSERT_TRUE(liste) << liste.error();
  for (const auto& k : json::parse(liste->govde())) {
    std::string ad = k["name"];
    std::replace(ad.begin(), ad.end(), '\\', '/');
    if (k["delete"] == 1) {
      EXPECT_FALSE(fs::exists(oyun_ / ad)) << ad;
    } else if (ad == "mouse.cfg") {
      EXPECT_EQ(destek::dosya_oku(oyun_ / ad), "hassasiyet=9\n");
    } else {
      EXPECT_EQ(destek::md5_onaltilik(destek::dosya_oku(oyun_ / ad)), k["md5"]) << ad;
    }
  }
  json yeniden = cevap(c, istek("guncelleme_kontrol", {{"tam", true}}));
  EXPECT_EQ(yeniden["ok"]["eksik"], json::array());
  EXPECT_EQ(yeniden["ok"]["silinecek"], json::array());
  temiz_biter(c);

  // The game token the service issued never left the process.
  auto istekler = hizmet_->istekler();
  ASSERT_TRUE(istekler) << istekler.error();
  std::string jeton;
  for (const auto& i : *istekler) {
    if (i.yol == "/api/launcher/jeton") jeton = json::parse(i.yanit_govdesi).value("jeton", "");
  }
  ASSERT_FALSE(jeton.empty());
  EXPECT_EQ(tum_cikti_.find(jeton), std::string::npos);
}

// A script written in one go and its input closed at once: every request
// answers in its order (an asynchronous one before the next line runs),
// lines that are no request get one error line each and the run goes on,
// and the end of input ends it with status 0 once everything has answered.
TEST_F(KomutSatiri, BetikSirayla) {
  auto c = baslat();
  const std::vector<std::pair<std::string, json>> satirlar = {
      {R"({"komut":"guncelleme_kontrol","argumanlar":{"tam":false}})",
       json{{"ok", {{"toplam_bayt", 6 * 1024 * 1024 + 264 * 1024 + 19 + 13}}}}},
      {"", nullptr},
      {"   \t", nullptr},
      {"bu json degil", json{{"hata", "Satır okunamadı: geçersiz karakter (satır 1, sütun 1)"}}},
      {R"({"komut":"yok_boyle"})", json{{"hata", "Bilinmeyen komut: yok_boyle"}}},
      {R"({"komut":"kayitli_cihaz_var","fazla":1})",
       json{
           {"hata",
            "Satır okunamadı: bilinmeyen alan `fazla` (yalnız `komut` ve `argumanlar` olabilir) (satır 1, sütun 30)"}}},
      {R"({"argumanlar":{}})", json{{"hata", "Satır okunamadı: eksik alan `komut`"}}},
      // No arguments: the command gets an empty object and says what it lacks.
      {R"({"komut":"guncelleme_kontrol"})",
       json{{"hata", "Komut argümanları okunamadı: eksik alan `tam` (satır 1, sütun 3)"}}},
      {"{\"komut\":\"kayitli_cihaz_var\"}\r", json{{"ok", false}}},
      {R"({"komut":"sunucu_durumu","argumanlar":{}})", json{{"ok", {{"acik", true}, {"oyuncu", 152}}}}},
  };
  std::string betik;
  for (const auto& [s, beklenen] : satirlar) betik += s + "\n";
  ASSERT_TRUE(c.yaz(betik));
  c.girdiyi_kapat();
  for (const auto& [s, beklenen] : satirlar) {
    if (beklenen.is_null()) continue;
    SCOPED_TRACE(s);
    json gelen = satir(c);
    // Objects are compared on the members the case names.
    if (beklenen.contains("ok") && beklenen["ok"].is_object()) {
      ASSERT_TRUE(gelen.contains("ok")) << gelen.dump();
      for (const auto& [ad, deger] : beklenen["ok"].items()) EXPECT_EQ(gelen["ok"][ad], deger) << ad;
    } else {
      EXPECT_EQ(gelen, beklenen);
    }
  }
  EXPECT_FALSE(c.satir_oku());
  EXPECT_EQ(c.bitisi_bekle(), 0);
}

// A reader that goes away in the middle of a download (`norel-komut | head`):
// no signal ends the process, the download finishes its files, the cache
// is saved, and the status is 1. A new run then knows every file from the
// cache without reading one.
TEST_F(KomutSatiri, KapananCiktiIndirmeyiYarimBirakmaz) {
  auto c = baslat();
  json kontrol = cevap(c, istek("guncelleme_kontrol", {{"tam", true}}));
  ASSERT_TRUE(kontrol.contains("ok")) << kontrol.dump();
  ASSERT_FALSE(kontrol["ok"]["eksik"].empty());
  // Slow enough that the output closes while files are still coming.
  ASSERT_TRUE(hizmet_->ariza({.yol = "/patch/client/", .tur = "hiz", .onek = true, .bayt_saniye = 4 << 20}));
  gonder(c, istek("guncellemeyi_uygula", {{"rapor", kontrol["ok"]}}));
  json ilk = satir(c);
  ASSERT_EQ(ilk.value("olay", ""), "ilerleme") << ilk.dump();
  c.ciktiyi_kapat();
  c.girdiyi_kapat();
  EXPECT_EQ(c.bitisi_bekle(std::chrono::seconds(60)), 1) << "ended by a signal, or with success";

  ASSERT_TRUE(hizmet_->arizalari_temizle());
  auto yeni = baslat();
  json hizli = cevap(yeni, istek("guncelleme_kontrol", {{"tam", false}}));
  ASSERT_TRUE(hizli.contains("ok")) << hizli.dump();
  EXPECT_EQ(hizli["ok"]["eksik"], json::array());
  EXPECT_EQ(hizli["ok"]["hash_edilen"], 0) << "the download's cache entries were saved";
  temiz_biter(yeni);
}

// Nothing on the input, or only blank lines: nothing on the output, status 0.
TEST_F(KomutSatiri, BosGirdi) {
  for (const char* girdi : {"", "\n\n  \n"}) {
    SCOPED_TRACE(girdi);
    auto c = baslat();
    ASSERT_TRUE(c.yaz(girdi));
    temiz_biter(c);
  }
}

// Two launchers of one user (two norel-komut processes sharing the data
// folder) press Play for the same account at the same instant: in every
// round exactly one client starts, and the other answers that it runs.
TEST_F(KomutSatiri, IkiBaslaticiAyniHesabaTekIstemciBaslatir) {
  fs::copy_file(SAHTE_ISTEMCI, oyun_ / "RarerAduvuz.exe");
  const fs::path kayitlar = klasor_ / "ev" / ".config" / "ZiverEvorovez" / "oyunlar.txt";
  const json giris_istegi =
      istek("giris_yap",
            {{"kullanici", "demo"}, {"sifre", "demo1234"}, {"kod", ""}, {"hatirla", false}, {"cihazAdi", "yaris"}});
  auto a = baslat();
  auto b = baslat();
  for (auto* c : {&a, &b}) ASSERT_EQ(cevap(*c, giris_istegi)["ok"]["ok"], true);

  for (int tur = 0; tur < 3; ++tur) {
    SCOPED_TRACE("tur " + std::to_string(tur));
    const std::string oyna = istek("oyunu_baslat", {{"kullanici", "demo"}}).dump() + "\n";
    ASSERT_TRUE(a.yaz(oyna));
    ASSERT_TRUE(b.yaz(oyna));
    const json ca = satir(a);
    const json cb = satir(b);
    ASSERT_NE(ca.contains("ok"), cb.contains("ok")) << ca.dump() << " " << cb.dump();
    EXPECT_EQ((ca.contains("ok") ? cb : ca), (json{{"hata", "Bu hesabın oyun clienti zaten açık."}}));

    const std::string metin = destek::dosya_oku(kayitlar);
    ASSERT_EQ(std::ranges::count(metin, '\n'), 1) << metin;
    // The client ends; the account may play again in the next round.
    const pid_t istemci = std::stoi(metin.substr(metin.find(' ') + 1));
    ASSERT_EQ(::kill(istemci, SIGTERM), 0);
    bool bitti = false;
    for (int i = 0; i < 200 && !bitti; ++i) {
      bitti = cevap(a, istek("oyun_calisiyor", {{"kullanici", "demo"}})) == json{{"ok", false}};
      if (!bitti) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_TRUE(bitti);
  }
  temiz_biter(a);
  temiz_biter(b);
}

}  // namespace
