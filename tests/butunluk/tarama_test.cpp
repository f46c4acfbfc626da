// The file scan over a real folder: counters, records and what is reported.
#include "butunluk/tarama.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "butunluk/ozet.hpp"
#include "destek/benzetici.hpp"
#include "platform/dosya.hpp"
#include "test_klasoru.hpp"

namespace {

using namespace norel::butunluk;
using norel::platform::dosya_bilgisi;
using yerel::GeciciKlasor;

// MD5 of "abc" and of "hello" (RFC 1321 test suite and a common reference).
constexpr const char* md5_abc = "900150983cd24fb0d6963f7d28e17f72";
constexpr const char* md5_hello = "5d41402abc4b2a76b9719d911017c592";

TEST(Tarama, DurumTablosu) {
  GeciciKlasor k;
  k.yaz("dogru.dat", "abc");
  k.yaz("Data/Buyuk.DAT", "hello");  // right digest in capital letters
  k.yaz("yanlis_ozet.dat", "abd");
  k.yaz("yanlis_boy.dat", "abcd");
  k.yaz("bos_ozet.dat", "abc");
  k.yaz("logs/x.txt", "oyuncunun");  // player file that exists
  k.yaz("sil.dat", "x");
  std::filesystem::create_directory(k / "sil_klasor");
  std::filesystem::create_directory(k / "klasor_boyu");

  const std::vector<Kayit> liste{
      {0, "dogru.dat", 3, md5_abc, "u1"},
      {0, "Data\\Buyuk.DAT", 5, "5D41402ABC4B2A76B9719D911017C592", "u2"},
      {0, "yanlis_ozet.dat", 3, md5_abc, "u3"},
      {0, "yanlis_boy.dat", 3, md5_abc, "u4"},
      {0, "bos_ozet.dat", 3, "", "u5"},
      {0, "yok.dat", 7, md5_abc, "u6"},
      {0, "logs/x.txt", 1, "", "u7"},
      {0, "UserData/yok.txt", 2, "", "u8"},  // player file that is missing
      {1, "sil.dat", 0, "", ""},
      {1, "Sil_Yok.dat", 0, "", ""},
      {1, "sil_klasor", 0, "", ""},
      {2, "Data\\a.dat", 4, "", ""},  // only 1 marks a deletion
  };
  const auto s = tara(k.yol(), liste, {}, false).value();
  const Rapor& r = s.rapor;
  std::vector<std::string> eksik_adlar;
  for (const auto& e : r.eksik) eksik_adlar.push_back(e.name);
  EXPECT_EQ(eksik_adlar, (std::vector<std::string>{"yanlis_ozet.dat", "yanlis_boy.dat", "bos_ozet.dat", "yok.dat",
                                                   "UserData/yok.txt", "Data\\a.dat"}));
  EXPECT_EQ(r.eksik[5], liste[11]);  // copied exactly, backslash and all
  EXPECT_EQ(r.silinecek, (std::vector<std::string>{"sil.dat", "sil_klasor"}));
  EXPECT_EQ(r.toplam_bayt, 3u + 3 + 3 + 7 + 2 + 4);
  EXPECT_EQ(r.kontrol_edilen, 8u);
  EXPECT_EQ(r.hash_edilen, 4u);  // dogru, Buyuk, yanlis_ozet, bos_ozet
  EXPECT_EQ(r.atlanan_bayt, 0u);
  ASSERT_EQ(s.yeni_kayitlar.size(), 2u);
  EXPECT_EQ(s.yeni_kayitlar.at("dogru.dat").m, md5_abc);
  EXPECT_EQ(s.yeni_kayitlar.at("data/buyuk.dat").m, md5_hello);  // the computed digest, lower case
  EXPECT_EQ(s.yeni_kayitlar.at("data/buyuk.dat").b, 5u);
  EXPECT_EQ(s.yeni_kayitlar.at("data/buyuk.dat").z, dosya_bilgisi(k / "Data/Buyuk.DAT")->zaman_ms);
}

TEST(Tarama, KayitlarOkumadanKabulEttirirTamKontrolOkur) {
  GeciciKlasor k;
  k.yaz("a.dat", "abc");
  k.yaz("B.dat", "hello");
  const std::vector<Kayit> liste{{0, "a.dat", 3, md5_abc, ""}, {0, "B.dat", 5, md5_hello, ""}};
  const auto ilk = tara(k.yol(), liste, {}, false).value();
  EXPECT_EQ(ilk.rapor.hash_edilen, 2u);

  // A record with an unrelated digest proves the file is not read: the old `m` is kept.
  auto kayitlar = ilk.yeni_kayitlar;
  kayitlar["a.dat"].m = "ffffffffffffffffffffffffffffffff";
  const Kayit a_yeni{0, "a.dat", 3, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", ""};
  const auto ikinci = tara(k.yol(), {a_yeni, liste[1]}, kayitlar, false).value();
  EXPECT_EQ(ikinci.rapor.hash_edilen, 0u);
  EXPECT_EQ(ikinci.rapor.atlanan_bayt, 8u);
  EXPECT_TRUE(ikinci.rapor.eksik.empty());
  EXPECT_EQ(ikinci.yeni_kayitlar.at("a.dat").m, "ffffffffffffffffffffffffffffffff");

  // A full check reads every file and so finds the wrong digest.
  const auto tam = tara(k.yol(), {a_yeni, liste[1]}, kayitlar, true).value();
  EXPECT_EQ(tam.rapor.hash_edilen, 2u);
  EXPECT_EQ(tam.rapor.atlanan_bayt, 0u);
  ASSERT_EQ(tam.rapor.eksik.size(), 1u);
  EXPECT_EQ(tam.rapor.eksik[0].name, "a.dat");
  EXPECT_EQ(tam.yeni_kayitlar.count("a.dat"), 0u);
}

// The new records, and whether they are exactly the old ones, for lists that
// keep, drop, renew and repeat names; both ways of handing over the old
// records give the same.
TEST(Tarama, YeniKayitlarVeDegismedigi) {
  GeciciKlasor k;
  k.yaz("a.dat", "abc");
  k.yaz("B.dat", "hello");
  k.yaz("c.dat", "abc");
  const Kayit a{0, "a.dat", 3, md5_abc, ""}, b{0, "B.dat", 5, md5_hello, ""}, c{0, "c.dat", 3, md5_abc, ""};
  const auto eski = tara(k.yol(), {a, b, c}, {}, false).value().yeni_kayitlar;
  ASSERT_EQ(eski.size(), 3u);
  auto bozuk_a = a;  // the record's digest, which only a read can disprove
  bozuk_a.md5 = "ffffffffffffffffffffffffffffffff";
  auto eski_bozuk = eski;
  eski_bozuk["a.dat"].m = bozuk_a.md5;

  struct Durum {
    const char* ad;
    std::vector<Kayit> liste;
    const std::map<std::string, Giris>* onceki;
    bool tam;
    std::map<std::string, Giris> beklenen;
    bool ayni;
  };
  const std::vector<Durum> durumlar{
      {"aynı liste", {c, a, b}, &eski, false, eski, true},
      {"tam kontrol, değişmeyen dosyalar", {c, a, b}, &eski, true, eski, true},
      {"listeden çıkan ad", {a, c}, &eski, false, {{"a.dat", eski.at("a.dat")}, {"c.dat", eski.at("c.dat")}}, false},
      {"kayıtsız dosya", {a, b, c}, nullptr, false, eski, false},
      // Listed twice: the last acceptance gives the record, whichever way it came.
      {"önce kayıtla, sonra okuyarak", {bozuk_a, b, c, a}, &eski_bozuk, false, eski, false},
      {"önce okuyarak, sonra kayıtla", {a, b, c, bozuk_a}, &eski_bozuk, false, eski_bozuk, false},
      {"iki kez aynı kayıtla", {a, b, c, a}, &eski, false, eski, true},
  };
  for (const auto& d : durumlar) {
    const std::map<std::string, Giris> bos;
    const auto& onceki = d.onceki ? *d.onceki : bos;
    const auto kopyayla = tara(k.yol(), d.liste, onceki, d.tam).value();
    const auto tasiyarak = tara(k.yol(), d.liste, std::map<std::string, Giris>(onceki), d.tam).value();
    EXPECT_EQ(kopyayla.yeni_kayitlar, d.beklenen) << d.ad;
    EXPECT_EQ(kopyayla.kayitlar_ayni, d.ayni) << d.ad;
    EXPECT_EQ(tasiyarak.yeni_kayitlar, d.beklenen) << d.ad;
    EXPECT_EQ(tasiyarak.kayitlar_ayni, d.ayni) << d.ad;
    EXPECT_EQ(kopyayla.rapor, tasiyarak.rapor) << d.ad;
  }
}

// A full check opens every listed file at once: a link, a folder or a pipe
// under a listed name is still a missing file, never read or followed, and
// a link there is no reason to refuse the check.
TEST(Tarama, TamKontrolDosyaOlmayaniAcmaz) {
  GeciciKlasor k, disari;
  disari.yaz("hedef.dat", "abc");
  k.yaz("a.dat", "abc");
  std::vector<Kayit> liste{{0, "a.dat", 3, md5_abc, ""}};
#ifndef _WIN32
  // Wine makes no symbolic links (CreateSymbolicLinkW reports success and
  // makes nothing): the link stays a Linux case.
  std::filesystem::create_symlink(disari / "hedef.dat", k / "baglanti.dat");
  liste.push_back({0, "baglanti.dat", 3, md5_abc, ""});
#endif
  std::filesystem::create_directory(k / "klasor.dat");
  liste.push_back({0, "klasor.dat", 3, md5_abc, ""});
  const std::vector<Kayit> eksikler(liste.begin() + 1, liste.end());
  for (const bool tam : {false, true}) {
    const auto s = tara(k.yol(), liste, {}, tam);
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->rapor.eksik, eksikler);
    EXPECT_EQ(s->rapor.hash_edilen, 1u);
    EXPECT_EQ(s->yeni_kayitlar.size(), 1u);
  }
}

TEST(Tarama, BosListe) {
  GeciciKlasor k;
  const auto s = tara(k.yol(), {}, {{"a", {1, 1, "x"}}}, false).value();
  EXPECT_EQ(s.rapor, Rapor{});
  EXPECT_TRUE(s.yeni_kayitlar.empty());
}

// A normal check looks at every entry first and reads the files whose
// records fail afterwards: by then the folder of the first entry has long
// been closed again (more folders than are kept open), and is opened anew.
TEST(Tarama, KayitsizDosyaKlasoruKapandiktanSonraOkunur) {
  GeciciKlasor k;
  std::vector<Kayit> liste;
  for (int i = 0; i < 300; ++i) {
    const std::string ad = "k" + std::to_string(i) + "/a.dat";
    k.yaz(ad, "abc");
    liste.push_back({0, ad, 3, md5_abc, ""});
  }
  auto kayitlar = tara(k.yol(), liste, {}, false).value().yeni_kayitlar;
  ASSERT_EQ(kayitlar.size(), 300u);
  kayitlar.erase("k0/a.dat");
  k.yaz("k1/a.dat", "abcd");

  const auto s = tara(k.yol(), liste, kayitlar, false).value();
  EXPECT_EQ(s.rapor.kontrol_edilen, 300u);
  EXPECT_EQ(s.rapor.hash_edilen, 1u);
  ASSERT_EQ(s.rapor.eksik.size(), 1u);
  EXPECT_EQ(s.rapor.eksik[0].name, "k1/a.dat");
  EXPECT_EQ(s.yeni_kayitlar.size(), 299u);
  ASSERT_TRUE(s.yeni_kayitlar.contains("k0/a.dat"));
  EXPECT_EQ(s.yeni_kayitlar.at("k0/a.dat").m, md5_abc);
  EXPECT_FALSE(s.yeni_kayitlar.contains("k1/a.dat"));
  EXPECT_FALSE(s.kayitlar_ayni);
}

// A game folder with every kind of entry a full check meets, spread over
// folders that alternate, many times over so that the list falls into
// several runs for the workers, with a few files large enough to make runs
// of their own. What the report must say is written down as the entries are
// made.
struct KarisikOyun {
  GeciciKlasor k;
  std::vector<Kayit> liste;
  std::map<std::string, Giris> eski;
  std::vector<std::string> beklenen_eksik;
  std::vector<std::string> beklenen_silinecek;

  KarisikOyun() {
    const std::string yanlis(32, 'f');
    for (int g = 0; g < 60; ++g) {
      const std::string n = std::to_string(g);
      const std::string klasor = "Data\\Bolum" + std::to_string(g % 7) + "\\";
      const auto dosya = [&](const std::string& ad, const std::string& icerik) { k.yaz(goreli_yol(ad), icerik); };
      const auto ekle = [&](const std::string& ad, std::uint64_t boy, const std::string& md5, bool eksik) {
        liste.push_back({0, ad, boy, md5, "u" + std::to_string(liste.size())});
        if (eksik) beklenen_eksik.push_back(ad);
      };
      // Whole, with no record, with its record, with a stale record.
      const std::string iyi = "iyi dosya " + n;
      for (const std::string ad : {"iyi_", "kayitli_", "bayat_"}) {
        dosya(klasor + ad + n + ".dat", iyi);
        ekle(klasor + ad + n + ".dat", iyi.size(), destek::md5_onaltilik(iyi), false);
      }
      const auto zaman = [&](const std::string& ad) {
        return norel::platform::dosya_bilgisi(k / goreli_yol(ad))->zaman_ms;
      };
      std::string anahtar;
      onbellek_anahtari_yaz(klasor + "kayitli_" + n + ".dat", anahtar);
      eski[anahtar] = Giris{iyi.size(), zaman(klasor + "kayitli_" + n + ".dat"), destek::md5_onaltilik(iyi)};
      onbellek_anahtari_yaz(klasor + "bayat_" + n + ".dat", anahtar);
      eski[anahtar] = Giris{iyi.size(), zaman(klasor + "bayat_" + n + ".dat"), yanlis};
      // Damaged with the right size, the wrong size, absent, a folder.
      std::string bozuk = iyi;
      bozuk[static_cast<std::size_t>(g) % bozuk.size()] ^= 1;
      dosya(klasor + "bozuk_" + n + ".dat", bozuk);
      ekle(klasor + "bozuk_" + n + ".dat", iyi.size(), destek::md5_onaltilik(iyi), true);
      dosya(klasor + "boy_" + n + ".dat", iyi + "!");
      ekle(klasor + "boy_" + n + ".dat", iyi.size(), destek::md5_onaltilik(iyi), true);
      ekle(klasor + "yok_" + n + ".dat", 5, destek::md5_onaltilik("abcde"), true);
      std::filesystem::create_directories(k / goreli_yol(klasor + "klasor_" + n + ".dat"));
      ekle(klasor + "klasor_" + n + ".dat", 3, md5_abc, true);
      // Empty, and listed twice: first with a digest it does not have.
      dosya(klasor + "bos_" + n + ".dat", "");
      ekle(klasor + "bos_" + n + ".dat", 0, destek::md5_onaltilik(""), false);
      dosya(klasor + "cift_" + n + ".dat", iyi);
      ekle(klasor + "cift_" + n + ".dat", iyi.size(), yanlis, true);
      ekle(klasor + "cift_" + n + ".dat", iyi.size(), destek::md5_onaltilik(iyi), false);
      // The player's own files, present (never counted) and absent.
      dosya("logs/oyun_" + n + ".txt", "oyuncunun");
      ekle("logs/oyun_" + n + ".txt", 1, yanlis, false);
      ekle("UserData/yok_" + n + ".txt", 2, yanlis, true);
      // To delete, present and absent.
      dosya(klasor + "sil_" + n + ".dat", "x");
      liste.push_back({1, klasor + "sil_" + n + ".dat", 0, "", ""});
      std::string silinecek = klasor + "sil_" + n + ".dat";
      std::ranges::replace(silinecek, '\\', '/');
      beklenen_silinecek.push_back(silinecek);
      liste.push_back({1, klasor + "sil_yok_" + n + ".dat", 0, "", ""});
      if (g % 20 == 0) {
        // Past a worker's run of bytes: whole, and damaged in its last byte.
        std::string buyuk(9u << 20, static_cast<char>('a' + g % 26));
        dosya(klasor + "buyuk_" + n + ".dat", buyuk);
        ekle(klasor + "buyuk_" + n + ".dat", buyuk.size(), destek::md5_onaltilik(buyuk), false);
        const std::string ozet = destek::md5_onaltilik(buyuk);
        buyuk.back() ^= 1;
        dosya(klasor + "buyuk_bozuk_" + n + ".dat", buyuk);
        ekle(klasor + "buyuk_bozuk_" + n + ".dat", buyuk.size(), ozet, true);
      }
    }
  }

  // The missing and the deletable entries, by name and in list order.
  void raporu_denetle(const Rapor& r) const {
    std::vector<std::string> eksik;
    for (const auto& e : r.eksik) eksik.push_back(e.name);
    EXPECT_EQ(eksik, beklenen_eksik);
    EXPECT_EQ(r.silinecek, beklenen_silinecek);
  }
};

// The scan of `o` with `kayitlar` on several workers, and with the records
// taken over by move, gives `tek`, the single worker's result, entry for
// entry and in the same order, with the same records kept and made.
void iscilerle_ayni(const KarisikOyun& o, const std::map<std::string, Giris>& kayitlar, bool tam,
                    const TaramaSonucu& tek) {
  for (const std::size_t isci : {2u, 3u, 8u, 0u}) {
    const auto cok = tara(o.k.yol(), o.liste, kayitlar, tam, {}, isci);
    ASSERT_TRUE(cok) << cok.error();
    EXPECT_EQ(cok->rapor, tek.rapor) << isci << " işçi";
    EXPECT_EQ(cok->yeni_kayitlar, tek.yeni_kayitlar) << isci << " işçi";
    EXPECT_EQ(cok->kayitlar_ayni, tek.kayitlar_ayni) << isci << " işçi";
  }
  auto kopya = kayitlar;
  const auto tasinan = tara(o.k.yol(), o.liste, std::move(kopya), tam, {}, 4);
  ASSERT_TRUE(tasinan) << tasinan.error();
  EXPECT_EQ(tasinan->rapor, tek.rapor);
  EXPECT_EQ(tasinan->yeni_kayitlar, tek.yeni_kayitlar);
  EXPECT_EQ(tasinan->kayitlar_ayni, tek.kayitlar_ayni);
  if (tam) return;
  // A normal check whose folder was looked at before the records came, the
  // decisions following the look.
  for (const std::size_t isci : {1u, 2u, 0u}) {
    OnTarama on(o.k.yol(), o.liste, {}, isci);
    const auto s = on.bitir(std::map<std::string, Giris>(kayitlar));
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->rapor, tek.rapor) << isci << " işçi, önden bakarak";
    EXPECT_EQ(s->yeni_kayitlar, tek.yeni_kayitlar) << isci << " işçi, önden bakarak";
    EXPECT_EQ(s->kayitlar_ayni, tek.kayitlar_ayni) << isci << " işçi, önden bakarak";
  }
}

// A full check on several workers reports what one worker reports, entry
// for entry and in the same order, and keeps and makes the same records.
TEST(Tarama, TamKontrolIscilerleAyniRaporuVerir) {
  const KarisikOyun o;
  const auto tek = tara(o.k.yol(), o.liste, o.eski, true, {}, 1);
  ASSERT_TRUE(tek) << tek.error();
  o.raporu_denetle(tek->rapor);
  EXPECT_FALSE(tek->kayitlar_ayni);
  // Every game file of the right size was read; the stale record replaced.
  std::string anahtar;
  onbellek_anahtari_yaz("Data\\Bolum1\\bayat_1.dat", anahtar);
  EXPECT_EQ(tek->yeni_kayitlar.at(anahtar).m, destek::md5_onaltilik("iyi dosya 1"));

  iscilerle_ayni(o, o.eski, true, *tek);
}

// A normal check reads on several workers the files whose record does not
// vouch for them, and still reports and records what one worker does:
// without a cache (the first check after an install), with the fixture's
// few records, with every other record of a complete cache, and with the
// records of the list's last part missing, so that the first digest comes
// late in the list.
TEST(Tarama, NormalKontrolIscilerleAyniRaporuVerir) {
  const KarisikOyun o;
  const auto tum = tara(o.k.yol(), o.liste, o.eski, true, {}, 1);
  ASSERT_TRUE(tum) << tum.error();
  std::map<std::string, Giris> yarisi;
  std::size_t n = 0;
  for (const auto& [anahtar, giris] : tum->yeni_kayitlar) {
    if (n++ % 2 == 0) yarisi.emplace(anahtar, giris);
  }
  std::map<std::string, Giris> bastakiler = tum->yeni_kayitlar;
  std::string anahtar;
  for (std::size_t i = o.liste.size() * 2 / 3; i < o.liste.size(); ++i) {
    onbellek_anahtari_yaz(o.liste[i].name, anahtar);
    bastakiler.erase(anahtar);
  }
  const struct {
    const char* ad;
    const std::map<std::string, Giris>& kayitlar;
    bool hepsi_okunur;
  } durumlar[] = {
      {"önbellek yok", {}, true},
      {"birkaç kayıt", o.eski, false},
      {"kayıtların yarısı", yarisi, false},
      {"son kısmın kayıtları yok", bastakiler, false},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    const auto tek = tara(o.k.yol(), o.liste, d.kayitlar, false, {}, 1);
    ASSERT_TRUE(tek) << tek.error();
    o.raporu_denetle(tek->rapor);
    EXPECT_GT(tek->rapor.hash_edilen, 0u);
    if (d.hepsi_okunur) {
      EXPECT_EQ(tek->rapor.atlanan_bayt, 0u);
    } else {
      EXPECT_GT(tek->rapor.atlanan_bayt, 0u);
    }
    iscilerle_ayni(o, d.kayitlar, false, *tek);
  }
}

// A look begun and dropped, before it ends or without ever being asked for
// its findings (the server sent another list), stops and leaves nothing
// running; begun once more, it gives the whole answer. A list more than one
// wake-up step long, so that the decisions catch up with the look.
TEST(Tarama, OndenBakisBirakilabilir) {
  GeciciKlasor k;
  std::vector<Kayit> liste;
  for (int i = 0; i < 5000; ++i) {
    const std::string ad = "k" + std::to_string(i % 50) + "/d" + std::to_string(i) + ".dat";
    k.yaz(ad, "abc");
    liste.push_back({0, ad, 3, md5_abc, ""});
  }
  const auto kayitlar = tara(k.yol(), liste, {}, false).value().yeni_kayitlar;
  for (int i = 0; i < 20; ++i) {
    OnTarama on(k.yol(), liste);
  }
  {
    OnTarama on(k.yol(), liste);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  OnTarama on(k.yol(), liste);
  const auto s = on.bitir(std::map<std::string, Giris>(kayitlar));
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->rapor.kontrol_edilen, 5000u);
  EXPECT_EQ(s->rapor.hash_edilen, 0u);
  EXPECT_EQ(s->rapor.atlanan_bayt, 15000u);
  EXPECT_TRUE(s->kayitlar_ayni);
  EXPECT_EQ(s->yeni_kayitlar, kayitlar);
}

#ifndef _WIN32
// A stop while several workers read large files (sparse, whose digests take
// many seconds in all) ends the scan within about a second with the stop's
// answer: a full check of a few, and a normal check without a cache of
// many, also one that looked at the folder first. Wine would write the sparse files out whole.
TEST(Tarama, IscilerDurdurmaIleBirakir) {
  const struct {
    const char* ad;
    bool tam;
    int adet;
    std::uint64_t boy;
    bool onden = false;
  } durumlar[] = {
      {"tam kontrol", true, 4, std::uint64_t{2} << 30},
      {"önbelleksiz normal kontrol", false, 16, std::uint64_t{1} << 30},
      {"önden bakan önbelleksiz normal kontrol", false, 16, std::uint64_t{1} << 30, true},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    GeciciKlasor k;
    std::vector<Kayit> liste;
    for (int i = 0; i < d.adet; ++i) {
      const std::string ad = "buyuk" + std::to_string(i) + ".dat";
      { std::ofstream(k / ad, std::ios::binary); }
      std::filesystem::resize_file(k / ad, d.boy);
      liste.push_back({0, ad, d.boy, std::string(32, '0'), ""});
    }
    std::stop_source durdur;
    std::chrono::steady_clock::time_point durduruldu;
    std::jthread durdurucu([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      durduruldu = std::chrono::steady_clock::now();
      durdur.request_stop();
    });
    const auto s = d.onden ? OnTarama(k.yol(), liste, durdur.get_token(), 4).bitir({})
                           : tara(k.yol(), liste, {}, d.tam, durdur.get_token(), 4);
    const auto bitti = std::chrono::steady_clock::now();
    durdurucu.join();
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), norel::ortak::kDurduruldu);
    EXPECT_LT(bitti - durduruldu, std::chrono::milliseconds(1500));
  }
}
#endif

}  // namespace
