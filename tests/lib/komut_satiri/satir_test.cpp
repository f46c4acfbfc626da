// The line protocol in the process: which lines are requests and what the
// others are told, and the exact output lines.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lib/komut_satiri/oturum.hpp"
#include "lib/komut_satiri/satir.hpp"

namespace {

using norel::komut_satiri::istek_oku;

TEST(KomutSatiriSatir, IstekOkunur) {
  struct Durum {
    std::string satir;
    std::string komut;
    std::string argumanlar;  // the text the command receives
  };
  const std::vector<Durum> durumlar = {
      {R"({"komut":"cikis_yap"})", "cikis_yap", "{}"},
      // The arguments' own text, spacing included; members in any order.
      {R"( { "argumanlar" : {"tam" : true, "x": [1, {"y": null}]} , "komut" : "guncelleme_kontrol" } )",
       "guncelleme_kontrol", R"({"tam" : true, "x": [1, {"y": null}]})"},
      {"{\"komut\":\"kayitli_cihaz_var\",\"argumanlar\":{}}\r", "kayitli_cihaz_var", "{}"},
      {R"({"komut":"g\u00fcn\u00e7"})", "günç", "{}"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.satir);
    auto istek = istek_oku(d.satir);
    ASSERT_TRUE(istek) << istek.error();
    EXPECT_EQ(istek->komut, d.komut);
    EXPECT_EQ(istek->argumanlar, d.argumanlar);
  }
}

TEST(KomutSatiriSatir, IstekOlmayanSatirNedeniyleReddedilir) {
  struct Durum {
    std::string satir;
    std::string hata;
  };
  const std::vector<Durum> durumlar = {
      {"komut", "Satır okunamadı: geçersiz karakter (satır 1, sütun 1)"},
      {"nein", "Satır okunamadı: geçersiz değer (satır 1, sütun 1)"},
      {"null", "Satır okunamadı: nesne bekleniyordu, null bulundu (satır 1, sütun 1)"},
      {R"(["cikis_yap"])", "Satır okunamadı: nesne bekleniyordu, dizi bulundu (satır 1, sütun 1)"},
      {"{}", "Satır okunamadı: eksik alan `komut`"},
      {R"({"argumanlar":{"tam":true}})", "Satır okunamadı: eksik alan `komut`"},
      {R"({"komut":5})", "Satır okunamadı: metin bekleniyordu, sayı bulundu (satır 1, sütun 10)"},
      {R"({"komut":"a","argumanlar":[]})", "Satır okunamadı: nesne bekleniyordu, dizi bulundu (satır 1, sütun 27)"},
      {R"({"komut":"a","argumanlar":null})", "Satır okunamadı: nesne bekleniyordu, null bulundu (satır 1, sütun 27)"},
      {R"({"komut":"a","argumanlar":{"x":}})", "Satır okunamadı: geçersiz karakter (satır 1, sütun 32)"},
      // A misspelt member is refused, not skipped: the command would run
      // without the arguments it was meant to get.
      {R"({"komut":"a","argumanler":{}})",
       "Satır okunamadı: bilinmeyen alan `argumanler` (yalnız `komut` ve `argumanlar` olabilir) (satır 1, sütun 14)"},
      {R"({"komut":"a","komut":"b"})", "Satır okunamadı: yinelenen alan `komut` (satır 1, sütun 14)"},
      {R"({"komut":"a","argumanlar":{},"argumanlar":{}})",
       "Satır okunamadı: yinelenen alan `argumanlar` (satır 1, sütun 30)"},
      {R"({"komut":"a"} {"komut":"b"})", "Satır okunamadı: değerden sonra fazladan karakter (satır 1, sütun 15)"},
      {R"({"komut":"a")", "Satır okunamadı: ',' ya da '}' bekleniyordu (satır 1, sütun 13)"},
      {"{\"komut\":\"a\xff\"}", "Satır okunamadı: geçersiz UTF-8 (satır 1, sütun 12)"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.satir);
    auto istek = istek_oku(d.satir);
    ASSERT_FALSE(istek) << istek->komut;
    EXPECT_EQ(istek.error(), d.hata);
  }
}

TEST(KomutSatiriSatir, BosSatir) {
  for (const char* s : {"", " ", "\t \r", "\r"}) EXPECT_TRUE(norel::komut_satiri::bos_satir(s)) << s;
  for (const char* s : {"x", " {}", "\t0"}) EXPECT_FALSE(norel::komut_satiri::bos_satir(s)) << s;
}

// Every output line is one JSON object on one line, whatever the texts hold.
TEST(KomutSatiriSatir, CiktiSatirlari) {
  using namespace norel::komut_satiri;
  using norel::ortak::hata;
  struct Durum {
    std::string gelen;
    std::string beklenen;
  };
  const std::vector<Durum> durumlar = {
      {cevap_satiri(std::string(R"({"ok":true,"kullanici":"ayşe"})")), R"({"ok":{"ok":true,"kullanici":"ayşe"}})"},
      {cevap_satiri(std::string("null")), R"({"ok":null})"},
      {cevap_satiri(std::string("5")), R"({"ok":5})"},
      {cevap_satiri(hata("Dosya \"a\\b\" yazılamadı:\nerişim\tengellendi")),
       R"({"hata":"Dosya \"a\\b\" yazılamadı:\nerişim\tengellendi"})"},
      {olay_satiri("ilerleme", R"({"dosya":"ç.dat","inen":1})"),
       R"({"olay":"ilerleme","veri":{"dosya":"ç.dat","inen":1}})"},
      // Text that is no single JSON value, or spreads over lines, never
      // reaches the output as it is.
      {cevap_satiri(std::string(R"({"a":)")), R"({"hata":"Komutun cevabı geçerli JSON değil."})"},
      {cevap_satiri(std::string("1 2")), R"({"hata":"Komutun cevabı geçerli JSON değil."})"},
      {cevap_satiri(std::string("{\n}")), R"({"hata":"Komutun cevabı geçerli JSON değil."})"},
      {olay_satiri("ilerleme", ""), R"({"hata":"`ilerleme` olayının verisi geçerli JSON değil."})"},
      // Ill-formed UTF-8 (a service's reason phrase, a folder name from the
      // disk) leaves as U+FFFD, never as the raw byte.
      {cevap_satiri(hata("Sunucu hatası: 500 K\xf6t\xfc")), "{\"hata\":\"Sunucu hatası: 500 K\uFFFDt\uFFFD\"}"},
      {cevap_satiri(std::string("{\"klasor\":\"/oyun/\xff\xfe\"}")), "{\"ok\":{\"klasor\":\"/oyun/\uFFFD\uFFFD\"}}"},
      {olay_satiri("ilerleme", "{\"dosya\":\"a\xc3.dat\"}"), "{\"olay\":\"ilerleme\",\"veri\":{\"dosya\":\"a\uFFFD.dat\"}}"},
      {hata_satiri("\xe2\x82"), "{\"hata\":\"\uFFFD\"}"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(d.gelen, d.beklenen);
}

// A line longer than the limit gets one error line, its bytes are dropped
// to its end, and the run goes on with the next line; a line at the limit
// is read. (The real limit is 512 MiB; the test gives a small one.)
TEST(KomutSatiriOturum, UzunSatirBirHataIleAtlanir) {
  using namespace norel::komut_satiri;
  const std::string sinirda = R"({"komut":")" + std::string(20, 'a') + R"("})";
  std::istringstream girdi(std::string(100000, 'x') + "\n" + sinirda + "\n" + std::string(33, '{') + "\n" +
                           R"({"komut":"son"})");
  std::vector<std::string> satirlar;
  Cikti cikti([&](std::string_view s) { return satirlar.emplace_back(s), true; });
  std::vector<std::string> komutlar;
  calistir(
      girdi, cikti,
      [&](std::string_view ad, std::string, norel::kabuk::Yanitlayici yanit) {
        komutlar.emplace_back(ad);
        yanit(std::string("null"));
      },
      sinirda.size());
  const std::string uzun = R"j({"hata":"Satır okunamadı: satır çok uzun (en çok 32 bayt)"})j";
  EXPECT_EQ(satirlar, (std::vector<std::string>{uzun, R"({"ok":null})", uzun, R"({"ok":null})"}));
  EXPECT_EQ(komutlar, (std::vector<std::string>{std::string(20, 'a'), "son"}));
}

}  // namespace
