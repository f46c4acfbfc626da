#include "oyun_kaydi/kayit_dosyasi.hpp"

#include <gtest/gtest.h>

#include "destek.hpp"

namespace {

using norel::oyun_kaydi::IstemciKaydi;
using norel::oyun_kaydi::kayit_dosyasini_oku;
using norel::oyun_kaydi::kayit_dosyasini_yaz;
using norel::oyun_kaydi::kayitlari_coz;
using norel::oyun_kaydi::kayitlari_yaz;

struct CozmeDurumu {
  const char* ad;
  std::string metin;
  std::vector<IstemciKaydi> beklenen;
};

TEST(KayitDosyasi, SatirlarKuralaGoreOkunur) {
  const std::vector<CozmeDurumu> durumlar = {
      {"bos", "", {}},
      {"tek satir", "ali 12 133000000000000000\n", {{"ali", 12, 133000000000000000ULL}}},
      {"son satirda satir sonu yok", "ali 12 34", {{"ali", 12, 34}}},
      {"CRLF", "ali 12 34\r\nveli 5 6\r\n", {{"ali", 12, 34}, {"veli", 5, 6}}},
      {"bosluk dizileri ve sekme", "  ali \t 12\t\t34  \n", {{"ali", 12, 34}}},
      {"Unicode bosluk", "ali\u00a012\u300034\n", {{"ali", 12, 34}}},
      {"arti isareti", "ali +12 +34\n", {{"ali", 12, 34}}},
      {"fazla alanlar", "ali 12 34 fazla alan\n", {{"ali", 12, 34}}},
      {"eksik alan", "ali 12\nveli 5 6\n", {{"veli", 5, 6}}},
      {"bos satirlar", "\n\nali 1 2\n\n", {{"ali", 1, 2}}},
      {"sayi degil", "ali on 34\nali 12 x\nali 1 2\n", {{"ali", 1, 2}}},
      {"eksi isaret", "ali -1 34\nali 1 -2\n", {}},
      {"yalniz arti", "ali + 34\n", {}},
      {"iki arti", "ali ++1 34\n", {}},
      {"ondalik", "ali 1.0 2\n", {}},
      {"32 bit sinirinda", "ali 4294967295 18446744073709551615\n", {{"ali", 4294967295u, 18446744073709551615ULL}}},
      {"32 bit tasmasi", "ali 4294967296 1\n", {}},
      {"64 bit tasmasi", "ali 1 18446744073709551616\n", {}},
      {"UTF-8 hesap", "çağrı 7 8\n", {{"çağrı", 7, 8}}},
      {"gecersiz UTF-8 tum dosyayi bosaltir", "ali 1 2\n\xff\xfe 3 4\n", {}},
  };
  for (const auto& d : durumlar) EXPECT_EQ(kayitlari_coz(d.metin), d.beklenen) << d.ad;
}

// Every key reads back as written, whatever it holds, and stays on its own
// line. Keys that a line can carry as they are ("%" included) are written
// as every launcher writes them; the others are escaped and the line marked.
TEST(KayitDosyasi, HerAnahtarYazildigiGibiGeriOkunur) {
  struct Durum {
    std::string hesap;
    std::string satir;
  };
  const std::vector<Durum> durumlar = {
      {"ali", "ali 1 2\n"},
      {"çağrı", "çağrı 1 2\n"},
      {"ali veli", "ali%20veli 1 2 %\n"},
      {"ali\nveli 9 9", "ali%0Aveli%209%209 1 2 %\n"},
      {"sekme\tve\rsatir", "sekme%09ve%0Dsatir 1 2 %\n"},
      {"nbsp\u00a0ve\u3000genis", "nbsp%C2%A0ve%E3%80%80genis 1 2 %\n"},
      {"yüzde%41", "yüzde%41 1 2\n"},
      {"%", "% 1 2\n"},
      {"yüzde% ve bosluk", "yüzde%25%20ve%20bosluk 1 2 %\n"},
      {"del\x7f", "del%7F 1 2 %\n"},
      // A format character, a line separator, a byte that is no UTF-8.
      {"yon\u200eisareti", "yon%E2%80%8Eisareti 1 2 %\n"},
      {"ayirici\u2028satir", "ayirici%E2%80%A8satir 1 2 %\n"},
      {"bozuk\xff", "bozuk%FF 1 2 %\n"},
  };
  for (const auto& d : durumlar) {
    const std::vector<IstemciKaydi> kayitlar = {{d.hesap, 1, 2}};
    EXPECT_EQ(kayitlari_yaz(kayitlar), d.satir) << d.hesap;
    EXPECT_EQ(kayitlari_coz(kayitlari_yaz(kayitlar)), kayitlar) << d.hesap;
  }
}

// A line written by a launcher that knows no escapes reads back as written,
// "%" and all. A line without the mark that holds an escape an earlier
// launcher of ours made is also the account it meant; such a line is
// written back as it was, keeping both readings.
TEST(KayitDosyasi, IsaretsizSatirYazildigiGibiVeEskiAnlamiylaOkunur) {
  struct Durum {
    const char* alan;
    std::string eski;  // how an earlier launcher of ours meant it; "" when no escape of theirs
  };
  const std::vector<Durum> durumlar = {
      {"a%25b", "a%b"}, {"x%20y", "x y"}, {"%C5%9F", "ş"}, {"%zz", ""}, {"50%off", ""},
      {"ali%41", ""},   {"100%", ""},     {"%2", ""},      {"%0A", "\n"},
  };
  for (const auto& d : durumlar) {
    const std::string satir = std::string(d.alan) + " 7 8\n";
    const auto okunan = kayitlari_coz(satir);
    ASSERT_EQ(okunan.size(), 1u) << d.alan;
    EXPECT_EQ(okunan[0].hesap, d.alan);
    EXPECT_EQ(okunan[0].eski_okunus, d.eski) << d.alan;
    EXPECT_TRUE(okunan[0].hesabin(d.alan)) << d.alan;
    if (!d.eski.empty()) EXPECT_TRUE(okunan[0].hesabin(d.eski)) << d.alan;
    EXPECT_FALSE(okunan[0].hesabin("")) << d.alan;
    EXPECT_EQ(kayitlari_yaz(okunan), satir);
  }
  // The mark makes a line's escapes the key's own, and a line with a
  // fourth field that is not the mark is unmarked.
  const auto isaretli = kayitlari_coz("a%25b 7 8 %\nx%20y 7 8 fazla\n");
  ASSERT_EQ(isaretli.size(), 2u);
  EXPECT_EQ(isaretli[0], (IstemciKaydi{"a%b", 7, 8}));
  EXPECT_EQ(isaretli[1], (IstemciKaydi{"x%20y", 7, 8, "x y"}));
}

TEST(KayitDosyasi, YazilanBicimSatirBasinaBirKayit) {
  EXPECT_EQ(kayitlari_yaz({{"ali", 12, 34}, {"çağrı", 4294967295u, 18446744073709551615ULL}}),
            "ali 12 34\nçağrı 4294967295 18446744073709551615\n");
  EXPECT_EQ(kayitlari_yaz({}), "");
}

TEST(KayitDosyasi, DosyaButunHalindeDegisirVeGeciciDosyaKalmaz) {
  oyun_test::GeciciKlasor klasor;
  const auto yol = klasor.yol() / "oyunlar.txt";
  EXPECT_TRUE(kayit_dosyasini_oku(yol).empty());

  oyun_test::dosya_yaz(yol, "eski satirlar burada\nuzun uzun uzun uzun uzun\n");
  const std::vector<IstemciKaydi> kayitlar = {{"ali", 1, 2}, {"veli", 3, 4}};
  ASSERT_TRUE(kayit_dosyasini_yaz(yol, kayitlar));
  EXPECT_EQ(oyun_test::dosya_oku(yol), "ali 1 2\nveli 3 4\n");
  EXPECT_EQ(kayit_dosyasini_oku(yol), kayitlar);

  std::size_t dosya_sayisi = 0;
  for ([[maybe_unused]] const auto& g : std::filesystem::directory_iterator(klasor.yol())) ++dosya_sayisi;
  EXPECT_EQ(dosya_sayisi, 1u);
}

TEST(KayitDosyasi, YazilamayanYerdeEskiDosyaKalir) {
  oyun_test::GeciciKlasor klasor;
  // The record path is a folder: nothing can be renamed over it.
  const auto yol = klasor.yol() / "oyunlar.txt";
  std::filesystem::create_directory(yol);
  EXPECT_FALSE(kayit_dosyasini_yaz(yol, {{"ali", 1, 2}}));
  EXPECT_TRUE(std::filesystem::is_directory(yol));
  std::size_t dosya_sayisi = 0;
  for ([[maybe_unused]] const auto& g : std::filesystem::directory_iterator(klasor.yol())) ++dosya_sayisi;
  EXPECT_EQ(dosya_sayisi, 1u);
}

}  // namespace
