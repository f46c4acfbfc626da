// The file scan over a real folder: counters, records and what is reported.
#include "butunluk/tarama.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "butunluk/ozet.hpp"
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

}  // namespace
