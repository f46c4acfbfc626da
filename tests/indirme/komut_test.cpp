// The two update commands as the dispatcher runs them: arguments read by
// key, the game folder from the context (a temporary folder of the test's
// own), results and events as JSON.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <mutex>
#include <string>
#include <vector>

#include "destek/benzetici.hpp"
#include "destek/gecici_klasor.hpp"
#include "destek/ortam.hpp"
#include "lib/cekirdek.hpp"

namespace {

namespace fs = std::filesystem;

class GuncellemeKomutlari : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = destek::Benzetici::baslat();
    ASSERT_TRUE(b) << b.error();
    hizmet_.emplace(std::move(*b));
    destek::ortam_ayarla("VADEZ_IRAZ", hizmet_->yama_tabani());
    fs::create_directories(oyun_);
    cekirdek_kur();
  }
  void cekirdek_kur() {
    cekirdek_ = std::make_unique<norel::Cekirdek>(
        norel::CekirdekAyarlari{oyun_, hizmet_->taban(), klasor_ / "uygulama"},
        [this](std::string_view olay, std::string json) {
          std::lock_guard k(olay_kilidi_);
          olaylar_.emplace_back(olay, json);
          olay_geldi_.notify_all();
        },
        norel::guncelleme_komutlari());
  }
  void TearDown() override {
    cekirdek_.reset();
    destek::ortam_ayarla("VADEZ_IRAZ", std::nullopt);
  }

  norel::Cevap calistir(std::string_view ad, std::string_view argumanlar) {
    for (auto& k : norel::guncelleme_komutlari()) {
      if (k.ad == ad) {
        EXPECT_EQ(k.calisma, norel::Calisma::asenkron);
        return k.calistir(cekirdek_->baglam(), argumanlar);
      }
    }
    return norel::ortak::hata("komut yok");
  }

  // Waits until an event satisfies `kosul`; false after 20 s.
  template <class K>
  bool olay_bekle(K kosul) {
    std::unique_lock k(olay_kilidi_);
    return olay_geldi_.wait_for(k, std::chrono::seconds(20), [&] {
      for (const auto& o : olaylar_) {
        if (kosul(o.second)) return true;
      }
      return false;
    });
  }

  std::optional<destek::Benzetici> hizmet_;
  destek::GeciciKlasor klasor_{"norel_komut"};
  fs::path oyun_ = klasor_ / "oyun";
  std::mutex olay_kilidi_;
  std::condition_variable olay_geldi_;
  std::vector<std::pair<std::string, std::string>> olaylar_;
  std::unique_ptr<norel::Cekirdek> cekirdek_;
};

TEST_F(GuncellemeKomutlari, KontrolVeUygulaUcUca) {
  const std::string liste =
      R"([{"name":"komut_testi\\a.dat","size":5,"md5":")" + destek::md5_onaltilik("abcde") + R"(","uid":"ua"}])";
  ASSERT_TRUE(hizmet_->yama_listesi(liste));
  ASSERT_TRUE(hizmet_->dosya("ua", "abcde"));

  auto rapor = calistir("guncelleme_kontrol", R"({"tam":false})");
  ASSERT_TRUE(rapor) << rapor.error();
  const std::string beklenen_rapor =
      R"({"eksik":[{"delete":0,"name":"komut_testi\\a.dat","size":5,"md5":")" + destek::md5_onaltilik("abcde") +
      R"(","uid":"ua"}],"silinecek":[],"toplam_bayt":5,"kontrol_edilen":1,"hash_edilen":0,"atlanan_bayt":0})";
  EXPECT_EQ(*rapor, beklenen_rapor);

  auto sayi = calistir("guncellemeyi_uygula", R"({"rapor":)" + *rapor + "}");
  ASSERT_TRUE(sayi) << sayi.error();
  EXPECT_EQ(*sayi, "1");
  ASSERT_EQ(olaylar_.size(), 2u);
  EXPECT_EQ(olaylar_[0],
            (std::pair<std::string, std::string>{
                "ilerleme", R"({"dosya":"komut_testi/a.dat","inen":0,"toplam":5,"dosya_sirasi":1,"dosya_adedi":1})"}));
  EXPECT_EQ(olaylar_[1].second,
            R"({"dosya":"komut_testi/a.dat","inen":5,"toplam":5,"dosya_sirasi":1,"dosya_adedi":1})");

  auto sonra = calistir("guncelleme_kontrol", R"({"tam":false})");
  ASSERT_TRUE(sonra) << sonra.error();
  EXPECT_EQ(*sonra,
            R"({"eksik":[],"silinecek":[],"toplam_bayt":0,"kontrol_edilen":1,"hash_edilen":0,"atlanan_bayt":5})");
}

// Before Play: one conditional request with the cached tag. A 304 says
// "unchanged"; a new list says "changed"; an unreachable server is an error
// the page passes over.
TEST_F(GuncellemeKomutlari, YamaListesiDegistiMiTekKosulluIstek) {
  const std::string liste = R"([{"name":"a.dat","size":5,"md5":")" + destek::md5_onaltilik("abcde") + R"(","uid":"ua"}])";
  auto etiket = hizmet_->yama_listesi(liste);
  ASSERT_TRUE(etiket) << etiket.error();
  ASSERT_TRUE(calistir("guncelleme_kontrol", R"({"tam":false})"));
  ASSERT_TRUE(hizmet_->istekleri_temizle());

  auto ayni = calistir("yama_listesi_degisti", "{}");
  ASSERT_TRUE(ayni) << ayni.error();
  EXPECT_EQ(*ayni, "false");
  auto istekler = hizmet_->istekler();
  ASSERT_TRUE(istekler);
  ASSERT_EQ(istekler->size(), 1u);
  EXPECT_EQ((*istekler)[0].baslik("if-none-match"), *etiket);
  EXPECT_EQ((*istekler)[0].yanit_kodu, 304);

  ASSERT_TRUE(hizmet_->yama_listesi(R"([{"name":"b.dat","size":1,"md5":"","uid":"ub"}])"));
  auto degisti = calistir("yama_listesi_degisti", "{}");
  ASSERT_TRUE(degisti) << degisti.error();
  EXPECT_EQ(*degisti, "true");

  // The same list again under another tag is no change to the game.
  ASSERT_TRUE(hizmet_->yama_listesi(liste, std::string("\"baska\"")));
  auto ayni_liste = calistir("yama_listesi_degisti", "{}");
  ASSERT_TRUE(ayni_liste) << ayni_liste.error();
  EXPECT_EQ(*ayni_liste, "false");

  ASSERT_TRUE(hizmet_->ariza({.yol = "/patch/", .tur = "durum", .onek = true, .kod = 503}));
  auto ulasilamaz = calistir("yama_listesi_degisti", "{}");
  ASSERT_FALSE(ulasilamaz);
  EXPECT_TRUE(ulasilamaz.error().starts_with("Yama sunucusuna ulaşılamadı: ")) << ulasilamaz.error();
}

TEST_F(GuncellemeKomutlari, OkunamayanArgumanlarGovdeyiCalistirmaz) {
  for (const char* arg : {R"({})", R"({"tam":"true"})", R"({"tam":null})", R"([true])"}) {
    auto c = calistir("guncelleme_kontrol", arg);
    ASSERT_FALSE(c) << arg;
    EXPECT_EQ(c.error().rfind(norel::arguman_hatasi(""), 0), 0u) << c.error();
  }
  for (const char* arg : {R"({})", R"({"rapor":[]})", R"({"rapor":{"eksik":[{"size":1}]}})",
                          R"({"rapor":{"eksik":[{"name":"a","size":-5}]}})", R"({"rapor":{"silinecek":[1]}})"}) {
    auto c = calistir("guncellemeyi_uygula", arg);
    ASSERT_FALSE(c) << arg;
    EXPECT_EQ(c.error().rfind(norel::arguman_hatasi(""), 0), 0u) << c.error();
  }
  auto istekler = hizmet_->istekler();
  ASSERT_TRUE(istekler);
  EXPECT_TRUE(istekler->empty());
  EXPECT_FALSE(fs::exists(oyun_ / "norel_dogrulama.json"));
}

// Closing the launcher during a download that hardly moves, or waits for a
// server that does not answer: the context's end stops it within about a
// second, the call answers nothing (the page is gone), and the files stay
// as a crash would leave them: nothing under the target's name, no cache.
TEST_F(GuncellemeKomutlari, KapanisYavasIndirmeyiDurdurur) {
  struct Durum {
    const char* ad;
    destek::TestArizasi ariza;
    std::string olay;  // the download is under way once this event came
  };
  const std::string icerik(200000, 'x');
  const std::vector<Durum> durumlar = {
      {"slow body", {.yol = "/patch/client/uy", .tur = "hiz", .bayt_saniye = 2000}, R"("inen":)"},
      // Its attempt opens with the bytes the slow one left (a continued file).
      {"no answer", {.yol = "/patch/client/uy", .tur = "yavas", .gecikme_ms = 60000}, R"("inen":)"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    if (!cekirdek_) cekirdek_kur();
    ASSERT_TRUE(hizmet_->dosya("uy", icerik));
    ASSERT_TRUE(hizmet_->ariza(d.ariza));
    const std::string rapor = R"({"rapor":{"eksik":[{"name":"y.dat","size":200000,"md5":")" +
                              destek::md5_onaltilik(icerik) + R"(","uid":"uy"}],"silinecek":[]}})";
    std::mutex m;
    std::vector<norel::Cevap> cevaplar;
    cekirdek_->dagitici().dagit("guncellemeyi_uygula", rapor, [&](norel::Cevap c) {
      std::lock_guard k(m);
      cevaplar.push_back(std::move(c));
    });
    // For the slow body: some bytes have arrived, the rest would take 100 s.
    const bool basladi = olay_bekle([&](const std::string& json) {
      if (json.find(d.olay) == std::string::npos) return false;
      return d.ariza.tur != "hiz" || json.find(R"("inen":0,)") == std::string::npos;
    });
    ASSERT_TRUE(basladi);

    const auto once = std::chrono::steady_clock::now();
    cekirdek_.reset();
    const auto sure = std::chrono::steady_clock::now() - once;
    EXPECT_LT(sure, std::chrono::milliseconds(1500));
    std::lock_guard k(m);
    EXPECT_TRUE(cevaplar.empty());
    // Nothing half-written under the target's name, and no cache.
    EXPECT_FALSE(fs::exists(oyun_ / "y.dat"));
    EXPECT_FALSE(fs::exists(oyun_ / "norel_dogrulama.json"));
    olaylar_.clear();
    ASSERT_TRUE(hizmet_->arizalari_temizle());
  }
}

#ifndef _WIN32
// Bytes this process has read so far (Linux's own count, cache hits included).
std::uint64_t okunan_bayt() {
  std::ifstream io("/proc/self/io");
  std::string ad;
  std::uint64_t deger = 0;
  while (io >> ad >> deger) {
    if (ad == "rchar:") return deger;
  }
  return 0;
}

// Closing the launcher during a full check of a large game (sparse files of
// 8 GiB in all, whose digests take many seconds): the scan stops between two
// pieces of a file, the context's end returns within about a second, the
// call answers nothing and the cache is not written.
TEST_F(GuncellemeKomutlari, KapanisTamKontroluDurdurur) {
  std::string liste = "[";
  for (int i = 0; i < 4; ++i) {
    const fs::path dosya = oyun_ / ("buyuk" + std::to_string(i) + ".dat");
    { std::ofstream(dosya, std::ios::binary); }
    fs::resize_file(dosya, std::uint64_t{2} << 30);
    if (i > 0) liste += ",";
    liste += R"({"name":"buyuk)" + std::to_string(i) + R"(.dat","size":2147483648,"md5":")" + std::string(32, '0') +
             R"("})";
  }
  liste += "]";
  ASSERT_TRUE(hizmet_->yama_listesi(liste));

  std::mutex m;
  std::vector<norel::Cevap> cevaplar;
  const std::uint64_t once_okunan = okunan_bayt();
  cekirdek_->dagitici().dagit("guncelleme_kontrol", R"({"tam":true})", [&](norel::Cevap c) {
    std::lock_guard k(m);
    cevaplar.push_back(std::move(c));
  });
  // The scan is under way once it has read some of the first file.
  bool okuyor = false;
  for (int i = 0; i < 2000 && !okuyor; ++i) {
    okuyor = okunan_bayt() - once_okunan > (std::uint64_t{64} << 20);
    if (!okuyor) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(okuyor) << "the check did not start reading";

  const auto once = std::chrono::steady_clock::now();
  cekirdek_.reset();
  const auto sure = std::chrono::steady_clock::now() - once;
  EXPECT_LT(sure, std::chrono::milliseconds(1500));
  // Not all was read: the check did stop half-way.
  EXPECT_LT(okunan_bayt() - once_okunan, std::uint64_t{8} << 30);
  std::lock_guard k(m);
  EXPECT_TRUE(cevaplar.empty());
  EXPECT_FALSE(fs::exists(oyun_ / "norel_dogrulama.json"));
}
#endif

}  // namespace
