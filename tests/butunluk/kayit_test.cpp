// The fixed points of the update: game folder, patch addresses, patch list
// entries and the names derived from them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "butunluk/kayit.hpp"
#include "butunluk/oyun_klasoru.hpp"
#include "butunluk/yama_kaynagi.hpp"
#include "destek/ortam.hpp"
#include "platform/sinirli_klasor.hpp"

namespace {

using namespace norel::butunluk;
namespace fs = std::filesystem;

// The working directory belongs to the whole process, so it is put back right after the call and
// before the first ASSERT: a failing ASSERT leaves the function at once and would strand later
// tests in the temporary folder.
TEST(OyunKlasoru, CalisanDosyaninKlasoruCalismaKlasorundenBagimsiz) {
  const fs::path eski = fs::current_path();
  const fs::path gecici = fs::temp_directory_path();
  fs::current_path(gecici);
  auto klasor = oyun_klasoru();
  fs::current_path(eski);
  ASSERT_TRUE(klasor) << klasor.error();
  // Both sides go through `canonical`, so links, dots or a trailing slash in either spelling
  // cannot make equal folders compare as different.
  EXPECT_EQ(fs::canonical(*klasor), fs::canonical(TEST_IKILI_KLASORU));
  EXPECT_NE(fs::canonical(*klasor), fs::canonical(gecici));
}

TEST(OyunKlasoru, UstKlasoruOlmayanYol) {
  // Two ways to have no parent folder: "/" is its own parent, and the parent path of the bare name
  // "oyun" is empty. Both must end in an error rather than in an empty or root game folder.
  for (const char* yol : {"/", "oyun"}) {
    auto k = oyun_klasoru(fs::path(yol));
    ASSERT_FALSE(k) << yol;
    EXPECT_EQ(k.error(), "Klasör bulunamadı.");
  }
  EXPECT_EQ(oyun_klasoru(fs::path("/oyun/launcher")).value(), fs::path("/oyun"));
}

// The variable is state of the whole process. Every test here sets it, and TearDown unsets it even
// after a fatal failure, so no value leaks into another test.
class YamaTabani : public ::testing::Test {
 protected:
  void TearDown() override { destek::ortam_ayarla("VADEZ_IRAZ", std::nullopt); }
};

TEST_F(YamaTabani, OrtamDegiskeniVeVarsayilan) {
  struct Durum {
    const char* deger;  // nullptr: unset
    std::string beklenen;
  };
  const Durum durumlar[] = {
      {nullptr, "https://norelvivoze.com/patch"},
      {"", "https://norelvivoze.com/patch"},
      {" \t\u3000 ", "https://norelvivoze.com/patch"},
      {"  http://127.0.0.1:8080/yama//  ", "http://127.0.0.1:8080/yama"},
      {"http://h/p", "http://h/p"},
#ifndef _WIN32
      // Bytes that are not UTF-8: a Windows environment holds UTF-16 text only.
      {"\xff\xfe", "https://norelvivoze.com/patch"},
#endif
  };
  for (const auto& d : durumlar) {
    destek::ortam_ayarla("VADEZ_IRAZ", d.deger ? std::optional<std::string>(d.deger) : std::nullopt);
    EXPECT_EQ(yama_tabani(), d.beklenen) << (d.deger ? d.deger : "(yok)");
  }
  destek::ortam_ayarla("VADEZ_IRAZ", " http://h/p// ");
  EXPECT_EQ(yama_listesi_adresi(yama_tabani()), "http://h/p/");
  // A blank, a control character and the bytes of Turkish letters go as
  // "%XX"; slashes, an escape already there and other printable ASCII stay.
  EXPECT_EQ(dosya_adresi(yama_tabani(), "ab c%2F"), "http://h/p/client/ab%20c%2F");
  EXPECT_EQ(dosya_adresi(yama_tabani(), "d/ğüş\t~!"), "http://h/p/client/d/%C4%9F%C3%BC%C5%9F%09~!");
  // The base is escaped as well as the file name: the blank becomes %20, "ö" its two UTF-8 bytes
  // %C3%B6 and "ü" %C3%BC.
  destek::ortam_ayarla("VADEZ_IRAZ", "http://h/yama klasörü");
  EXPECT_EQ(yama_listesi_adresi(yama_tabani()), "http://h/yama%20klas%C3%B6r%C3%BC/");
}

// An entry is either an object, with fields in any order and unknown ones skipped, or an array
// read by position: delete, name, size. What is left out becomes 0 or an empty text. The size
// 18446744073709551615 is 2^64-1, the largest the field holds.
TEST(YamaListesi, OkumaKurallari) {
  auto l = yama_listesi_oku(R"( [{"name":"a.dat"},
      {"delete":1,"name":"b","size":18446744073709551615,"md5":"AB","uid":"u1","fazla":{"x":[null]}},
      [0,"c\\d.dat",5], [-7,"e"] ] )");
  ASSERT_TRUE(l) << l.error();
  ASSERT_EQ(l->size(), 4u);
  EXPECT_EQ((*l)[0], (Kayit{0, "a.dat", 0, "", ""}));
  EXPECT_EQ((*l)[1], (Kayit{1, "b", UINT64_MAX, "AB", "u1"}));
  EXPECT_EQ((*l)[2], (Kayit{0, "c\\d.dat", 5, "", ""}));
  // The number is kept as sent, but being nonzero is not enough to mark an entry for deletion: -7
  // does not.
  EXPECT_EQ((*l)[3].sil, -7);
  EXPECT_FALSE((*l)[3].silinecek_mi());
}

TEST(YamaListesi, OkunamayanBelgeler) {
  const char* belgeler[] = {
      R"([{"delete":true,"name":"a"}])",        // boolean where an integer belongs
      R"([{"name":"a","size":-1}])",            // negative size
      R"([{"name":"a","size":1.5}])",           // fraction
      R"([{"size":1}])",                        // no name
      R"([[0]])",                               // array form without name
      R"([{"name":"a","name":"b"}])",           // duplicate field
      R"([{"name":null}])",                     // null
      R"([{"name":"a","delete":2147483648}])",  // outside 32 bits
      R"({"name":"a"})",                        // not an array
      R"([{"name":"a"}] x)",                    // text after the array
      R"([[0,"a",1,"m","u","fazla"]])",         // too many values
  };
  // The EXPECTs let the loop go on, so one run reports every document that is wrongly accepted.
  // The guard is needed because only a failed result has an error text, which must name the line
  // of the fault.
  for (const char* b : belgeler) {
    auto l = yama_listesi_oku(b);
    EXPECT_FALSE(l) << b;
    if (!l) {
      EXPECT_NE(l.error().find("satır"), std::string::npos) << l.error();
    }
  }
}

// The limit is inclusive: three entries pass with a limit of 3, and the fourth is refused.
TEST(YamaListesi, KayitSiniri) {
  const std::string uc = R"([{"name":"a"},{"name":"b"},[0,"c"]])";
  auto l = yama_listesi_oku(uc, 3);
  ASSERT_TRUE(l) << l.error();
  EXPECT_EQ(l->size(), 3u);
  // Column 36 is where the fourth entry starts: the bracket, two entries of 12 characters, one of
  // 7 and three commas fill columns 1 to 35. The second text has a bare x there, which is not
  // JSON, yet gives the same error, so the count is checked before the entry is parsed.
  for (const std::string b :
       {R"([{"name":"a"},{"name":"b"},[0,"c"],{"name":"d"}])", R"([{"name":"a"},{"name":"b"},[0,"c"],x])"}) {
    l = yama_listesi_oku(b, 3);
    ASSERT_FALSE(l) << b;
    EXPECT_EQ(l.error(), "liste çok fazla dosya içeriyor (en çok 3 kayıt olabilir) (satır 1, sütun 36)") << b;
  }
}

// All five fields are written, in a fixed order, even when they hold 0 or an empty text. The name
// in the first case is a, backslash, quote, b, and both middle characters are escaped.
TEST(YamaListesi, YazarkenBesAlanSirasiyla) {
  EXPECT_EQ(norel::ortak::json::yaz(Kayit{0, "a\\\"b", 3, "", ""}),
            R"({"delete":0,"name":"a\\\"b","size":3,"md5":"","uid":""})");
  EXPECT_EQ(norel::ortak::json::yaz(std::vector<Kayit>{{1, "x", 0, "m", "u"}}),
            R"([{"delete":1,"name":"x","size":0,"md5":"m","uid":"u"}])");
}

TEST(TuretilmisAdlar, GoreliYolVeAnahtar) {
  EXPECT_EQ(goreli_yol("Data\\UI\\Font.DAT"), "Data/UI/Font.DAT");
  EXPECT_EQ(onbellek_anahtari("Data\\UI\\Font.DAT"), "data/ui/font.dat");
  // The Unicode mapping covers every letter, not only A to Z.
  EXPECT_EQ(onbellek_anahtari("ÇİĞ\\ÖZEL.DAT"), "çi̇ğ/özel.dat");
  EXPECT_EQ(hedef_yol("/oyun", "Data/UI/Font.DAT"), fs::path("/oyun/Data/UI/Font.DAT"));
}

TEST(TuretilmisAdlar, OyuncuDosyalari) {
  // The names are matched through the cache key, so case and the kind of slash do not matter.
  for (const char* ad : {"LOG/client.txt", "Syserr_old.txt", "UserData/macro.txt", "config_environment.cfg",
                         "mouse.cfg", "norel_dogrulama.json", "Shop\\Search_History.json", "screenshot/a.jpg",
                         "upload/x", "logs/x.txt", "syserr.txt", "PATCHER_MD5.cache"}) {
    EXPECT_TRUE(oyuncu_dosyasi(onbellek_anahtari(ad))) << ad;
  }
  // Near misses: a folder rule needs the whole folder name and something below it ("logbook.txt",
  // "userdata" and "screenshot" fail), and the names count from the game folder down, so
  // "data/mouse.cfg" is not "mouse.cfg".
  for (const char* ad : {"logbook.txt", "shop/other.json", "userdata", "data/mouse.cfg", "x/log/a.txt",
                         "environment.cfg", "mouse.cfg.bak", "screenshot"}) {
    EXPECT_FALSE(oyuncu_dosyasi(onbellek_anahtari(ad))) << ad;
  }
}

TEST(TuretilmisAdlar, GuvenliYollar) {
  // Dots are judged by where the path leads: "a/../b" never climbs above the game folder and
  // "a/./b/.." ends at "a". "ab:c" passes because only a single letter before the colon reads as a
  // drive.
  for (const char* ad : {"a.dat", "Data\\UI\\Font.DAT", "a/../b", "./a", "a/./b/..", "..a/b..", "ab:c", ".a", "a/.b",
                         "...", "a\\.\\b", "a.b/c.d", "a/b/", "a//b"}) {
    EXPECT_TRUE(guvenli_yol(ad)) << ad;
  }
  // Refused are absolute paths, drive prefixes, paths that climb out at some point, and those that
  // end at the game folder itself, such as "a/.." or "./.".
  for (const char* ad :
       {"/etc/passwd", "\\\\sunucu\\pay\\a", "\\a", "C:\\Windows\\a.dll", "c:a.dll", "../a", "a/../../b", "..\\..\\a",
        "a/..", "", ".", "./", "a:b", "x/..\\..", "a.b\\..\\..\\c", "./.", ".../.."}) {
    EXPECT_FALSE(guvenli_yol(ad)) << ad;
  }
  // The explicit length keeps all four bytes; built from the bare literal, the string would stop
  // at the null byte and be the harmless "a".
  EXPECT_FALSE(guvenli_yol(std::string("a\0/b", 4)));

  // The second list is checked too: one bad path in it fails the whole call although the entry "a"
  // is fine.
  auto d = yollari_denetle({{0, "a", 0, "", ""}}, {"ok/x", "../disari"});
  ASSERT_FALSE(d);
  EXPECT_NE(d.error().find("../disari"), std::string::npos);
  EXPECT_TRUE(yollari_denetle({{0, "a", 0, "", ""}}, {"b"}));
}

// Two kinds of rule meet here. The fixed names count only at the top of the game folder once dots
// are resolved, so "veri/../norel_dogrulama.json" matches; the endings count in any part of the
// path, a folder's name included.
TEST(TuretilmisAdlar, BaslaticininKendiDosyalari) {
  for (const char* ad :
       {"norel_dogrulama.json", "NOREL_DOGRULAMA.JSON.YENI", "norel_indirme.kilit", "norel_dogrulama.json/x",
        "Norel_Indirme.Kilit\\a", "./norel_indirme.kilit", "veri/../norel_dogrulama.json", "veri\\a.norel_indiriliyor",
        "a.norel_indiriliyor/b", "veri/a.norel_indiriliyor.not", "norel_indiriliyor", "x.NOREL_INDIRILIYOR",
        "norel_dogrulama.json.yeni.Ab12Cd", "a/../Norel_Dogrulama.json.yeni.x/b",
        "norel-komut.exe.0123456789abcdef.norel_kenarda", "Veri\\Oyun.DLL.a1b2.NOREL_KENARDA", "norel_kenarda",
        "Veri/NNOREL_INDIRILIYOR", "nore/Norel_Kenarda", "Çıktı/../NOREL_INDIRME.KILIT", "Ölçü\\a.Norel_Indiriliyor"}) {
    EXPECT_TRUE(baslatici_dosyasi(onbellek_anahtari(ad))) << ad;
    // Passed over, the other paths kept in their order.
    testing::internal::CaptureStderr();
    // The name stands between two entries and also in the deletion list. Each list drops it and
    // reports it, hence two equal lines on stderr.
    auto d = yollari_denetle({{0, "a", 0, "", ""}, {0, ad, 0, "", ""}, {0, "c", 0, "", ""}}, {"b", ad});
    const std::string tani = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(d) << ad;
    ASSERT_TRUE(*d) << ad;
    ASSERT_EQ((*d)->kayitlar.size(), 2u) << ad;
    EXPECT_EQ((*d)->kayitlar[0].name, "a");
    EXPECT_EQ((*d)->kayitlar[1].name, "c");
    EXPECT_EQ((*d)->silinecek, std::vector<std::string>{"b"});
    const std::string satir = "Başlatıcının kendi dosyasını adlandıran yol geçildi: " + std::string(ad) + "\n";
    EXPECT_EQ(tani, satir + satir);
  }
  // A set-aside name as the platform makes it.
  EXPECT_TRUE(baslatici_dosyasi(onbellek_anahtari(norel::platform::kenar_adi("launcher.exe", kKenarUzanti))));
  // The last part of a rule must not be stretched: "n/orel_kenarda" has the ending only if the
  // slash is ignored, and "veri/norel_dogrulama.json" has a fixed name below the top folder.
  for (const char* ad : {"veri/norel_dogrulama.json", "norel_dogrulama.jsonx", "norel_indirme.kilit.eski",
                         "norel_indiriliyor.dat", "a.norel_indiriliyor.b", "norel_dogrulama", "norel_kenarda.exe",
                         "a.norel_kenarda.b", "launcher.exe.eski", "norel", "Veri/norel", "n/orel_kenarda",
                         "Çıktı/norel_indirme.kilit", "veri.norel-indiriliyor"}) {
    EXPECT_FALSE(baslatici_dosyasi(onbellek_anahtari(ad))) << ad;
    auto d = yollari_denetle({{0, ad, 0, "", ""}}, {ad});
    ASSERT_TRUE(d) << ad;
    // The call succeeded, but the inner value is empty: this is how it says that nothing was taken
    // out of either list.
    EXPECT_FALSE(*d) << ad;
  }
  // An unsafe path still refuses the whole list, also after a launcher's name.
  auto d = yollari_denetle({{0, "norel_indirme.kilit", 0, "", ""}, {0, "../disari", 0, "", ""}});
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error(), guvensiz_yol_metni("../disari"));
}

// Digests compare without regard to case but over their full length: 31 digits that agree with the
// start of 32 are not equal, and an empty digest equals only another empty one.
TEST(TuretilmisAdlar, OzetKarsilastirma) {
  EXPECT_TRUE(ozet_esit("D41D8CD98F00B204E9800998ECF8427E", "d47674ac2c7e54972b55dccb0338e717"));
  EXPECT_FALSE(ozet_esit("d41d8cd98f00b204e9800998ecf8427", "d47674ac2c7e54972b55dccb0338e717"));
  EXPECT_FALSE(ozet_esit("", "d47674ac2c7e54972b55dccb0338e717"));
  EXPECT_TRUE(ozet_esit("", ""));
}

}  // namespace
