// The confined game folder on Windows against the real system calls: names
// opened one at a time below a held folder handle, links never followed,
// climbs refused, rename and removal through handles, the durable replace,
// the removal of what a crashed writer left, and running programs set aside.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "destek/baglanti.hpp"
#include "gecici_klasor.hpp"
#include "platform/dosya.hpp"
#include "platform/sinirli_klasor.hpp"

namespace {

namespace fs = std::filesystem;
using norel::platform::GeciciDosya;
using norel::platform::GirdiTuru;
using norel::platform::SinirliKlasor;
using norel::platform::YolHatasi;
using norel::test::adlar;
using norel::test::dosya_oku;
using norel::test::dosya_yaz;
using norel::test::u8;
using norel::test::WinGeciciKlasor;
using Tur = YolHatasi::Tur;

using destek::baglanti_olustur;

class WinSinirliKlasorTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(kok() / u8("oyun/Veri/ağaç"));
    fs::create_directories(kok() / u8("dışarı"));
    dosya_yaz(kok() / u8("oyun/Veri/ağaç/dosya-ş.dat"), "içerik");
    dosya_yaz(kok() / u8("dışarı/gizli.txt"), "dışarıdaki");
    fs::create_directories(kok() / "disari");
    dosya_yaz(kok() / "disari/gizli.txt", "dışarıdaki");
    auto k = SinirliKlasor::ac(kok() / u8("oyun"));
    ASSERT_TRUE(k) << k.error().metin;
    oyun_.emplace(std::move(*k));
  }
  const fs::path& kok() const { return gecici_.yol(); }
  fs::path oyun_yolu() const { return kok() / u8("oyun"); }
  const SinirliKlasor& oyun() const { return *oyun_; }

  WinGeciciKlasor gecici_;
  std::optional<SinirliKlasor> oyun_;
};

TEST_F(WinSinirliKlasorTest, KlasorlerAltindaBulunurVeOlusturulur) {
  auto agac = oyun().alt_klasor("Veri/ağaç", false);
  ASSERT_TRUE(agac) << agac.error().metin;
  EXPECT_EQ(agac->hepsini_oku("dosya-ş.dat").value(), "içerik");
  // Names are compared without case, as Windows does.
  EXPECT_EQ(oyun().alt_klasor("veri/AĞAÇ", false)->hepsini_oku("DOSYA-Ş.dat").value(), "içerik");
  // ".", "..", doubled and trailing separators are walked and stay inside.
  for (const char* yol : {"./Veri//ağaç/", "Veri/ağaç/../ağaç", "Veri/../Veri/ağaç"}) {
    auto k = oyun().alt_klasor(yol, false);
    ASSERT_TRUE(k) << yol << ": " << k.error().metin;
    EXPECT_EQ(k->hepsini_oku("dosya-ş.dat").value(), "içerik") << yol;
  }
  auto yok = oyun().alt_klasor("Veri/yok/alt", false);
  ASSERT_FALSE(yok);
  EXPECT_EQ(yok.error().tur, Tur::yok) << yok.error().metin;

  auto yeni = oyun().alt_klasor("Yeni/çok/derin", true);
  ASSERT_TRUE(yeni) << yeni.error().metin;
  EXPECT_TRUE(fs::is_directory(oyun_yolu() / u8("Yeni/çok/derin")));
  // A file on the way is not a folder.
  auto dosya = oyun().alt_klasor("Veri/ağaç/dosya-ş.dat/x", true);
  ASSERT_FALSE(dosya);
  EXPECT_EQ(dosya.error().tur, Tur::diger);
  // The folder itself again, as a handle of its own.
  auto ayni = oyun().alt_klasor("", false);
  ASSERT_TRUE(ayni);
  EXPECT_EQ(ayni->bilgi("Veri")->tur, GirdiTuru::klasor);
}

TEST_F(WinSinirliKlasorTest, DisariCikisVeGecersizAdlarReddedilir) {
  for (const char* yol : {"..", "../dışarı", "Veri/../..", "Veri/ağaç/../../..", "Veri\\..\\..", "C:", "Veri/a:akış"}) {
    for (const bool olustur : {false, true}) {
      auto k = oyun().alt_klasor(yol, olustur);
      ASSERT_FALSE(k) << yol;
      EXPECT_EQ(k.error().tur, Tur::reddedildi) << yol << ": " << k.error().metin;
    }
  }
  // One bare name in the folder: no separator of either system, no stream.
  for (const char* ad : {"", ".", "..", "a/b", "..\\dışarı", "a\\b", "dosya:akış", "C:"}) {
    EXPECT_EQ(oyun().bilgi(ad).error().tur, Tur::reddedildi) << ad;
    EXPECT_EQ(oyun().oku(ad).error().tur, Tur::reddedildi) << ad;
    EXPECT_EQ(oyun().yeni_dosya(ad, 0600).error().tur, Tur::reddedildi) << ad;
    EXPECT_EQ(oyun().ac_veya_olustur(ad, 0600).error().tur, Tur::reddedildi) << ad;
    EXPECT_EQ(oyun().sil(ad).error().tur, Tur::reddedildi) << ad;
    EXPECT_EQ(oyun().tasi(ad, oyun(), "x").error().tur, Tur::reddedildi) << ad;
    EXPECT_EQ(oyun().tasi("Veri", oyun(), ad).error().tur, Tur::reddedildi) << ad;
  }
  EXPECT_TRUE(fs::exists(kok() / u8("dışarı/gizli.txt")));
  EXPECT_TRUE(fs::exists(oyun_yolu() / "Veri"));
}

bool wine_altinda() { return GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name") != nullptr; }

// Links that someone else may have planted (here: their target is a folder
// others may write) are never followed, on the way or under the name.
TEST_F(WinSinirliKlasorTest, BaglantilarIzlenmez) {
  ASSERT_TRUE(destek::herkese_yazilabilir_yap(kok() / "disari"));
  ASSERT_TRUE(baglanti_olustur(oyun_yolu(), L"kisayol", L"..\\disari", true))
      << "bu sistemde sembolik bağlantı yapılamadı";
  std::vector<const char*> baglantilar{"kisayol"};
  // Wine 8 shows a link to a file as the file itself: there only the link
  // to a folder is a link.
  if (baglanti_olustur(oyun_yolu(), L"bag.txt", L"..\\disari\\gizli.txt", false)) {
    baglantilar.push_back("bag.txt");
  } else {
    EXPECT_TRUE(wine_altinda()) << "dosyaya bağlantı yapılamadı";
  }

  // On the way: refused, also when made on the way.
  for (const bool olustur : {false, true}) {
    for (const char* yol : {"kisayol", "kisayol/alt", "Veri/../kisayol", "kisayol/.."}) {
      auto k = oyun().alt_klasor(yol, olustur);
      ASSERT_FALSE(k) << yol;
      EXPECT_EQ(k.error().tur, Tur::reddedildi) << yol << ": " << k.error().metin;
    }
  }
  EXPECT_FALSE(fs::exists(kok() / "disari/alt"));
  // Under the name: described as a link, never opened or written through.
  for (const char* ad : baglantilar) {
    EXPECT_EQ(oyun().bilgi(ad)->tur, GirdiTuru::baglanti) << ad;
    auto acilan = oyun().bilgi_ve_ac(ad);
    ASSERT_TRUE(acilan) << ad;
    EXPECT_EQ(acilan->bilgi.tur, GirdiTuru::baglanti) << ad;
    EXPECT_FALSE(acilan->dosya) << ad;
    EXPECT_EQ(oyun().oku(ad).error().tur, Tur::reddedildi) << ad;
    EXPECT_FALSE(oyun().hepsini_oku(ad)) << ad;
    EXPECT_EQ(oyun().ac_veya_olustur(ad, 0600).error().tur, Tur::reddedildi) << ad;
  }
  // Removing or renaming a link to a folder never reaches the folder. Wine 8
  // opens the folder itself in the link's stead: there both are refused.
  if (wine_altinda()) {
    EXPECT_EQ(oyun().sil("kisayol").error().tur, Tur::reddedildi);
    EXPECT_EQ(oyun().tasi("kisayol", oyun(), "baska").error().tur, Tur::reddedildi);
    EXPECT_EQ(adlar(kok() / "disari"), std::vector<std::string>{"gizli.txt"});
    EXPECT_EQ(oyun().bilgi("kisayol")->tur, GirdiTuru::baglanti);
    return;
  }
  ASSERT_TRUE(oyun().sil("kisayol"));
  EXPECT_EQ(adlar(kok() / "disari"), std::vector<std::string>{"gizli.txt"});
  EXPECT_FALSE(oyun().bilgi("kisayol"));
  // A new file under a link's name replaces the link, not its target.
  auto yeni = oyun().yeni_dosya("bag.txt", 0600);
  ASSERT_TRUE(yeni) << yeni.error().metin;
  ASSERT_TRUE(norel::platform::hepsini_yaz(*yeni, "yeni"));
  yeni->kapat().value();
  EXPECT_EQ(oyun().hepsini_oku("bag.txt").value(), "yeni");
  EXPECT_EQ(dosya_oku(kok() / "disari/gizli.txt"), "dışarıdaki");
}

// A folder the player moved elsewhere and linked back, everything on the
// way the player's and closed to others: followed, and what is read, made,
// written and removed below it lands where the player pointed it. ".."
// leaves it the way it was entered; the link itself stays a link.
TEST_F(WinSinirliKlasorTest, OyuncununBaglantisiIzlenir) {
  fs::create_directories(kok() / "disk2/Data/ui");
  fs::create_directories(kok() / "disk2/ic");
  dosya_yaz(kok() / "disk2/Data/ui/a.dat", "taşınan");
  dosya_yaz(kok() / "disk2/Data/eski.dat", "eski");
  dosya_yaz(kok() / "disk2/ic/b.dat", "içteki");
  ASSERT_TRUE(baglanti_olustur(oyun_yolu(), L"Data", L"..\\disk2\\Data", true));
  // A second link inside the moved folder, to a folder beside it.
  ASSERT_TRUE(baglanti_olustur(kok() / "disk2/Data", L"ic", L"..\\ic", true));

  auto ui = oyun().alt_klasor("Data/ui", false);
  ASSERT_TRUE(ui) << ui.error().metin;
  EXPECT_EQ(ui->hepsini_oku("a.dat").value(), "taşınan");
  EXPECT_EQ(oyun().alt_klasor("data/UI", false)->hepsini_oku("A.DAT").value(), "taşınan");
  EXPECT_EQ(oyun().alt_klasor("Data/ic", false)->hepsini_oku("b.dat").value(), "içteki");

  auto yeni = oyun().alt_klasor("Data/yeni/alt", true);
  ASSERT_TRUE(yeni) << yeni.error().metin;
  {
    auto g = GeciciDosya::olustur(*yeni, ".b.dat.");
    ASSERT_TRUE(g) << g.error().metin;
    ASSERT_TRUE(g->yaz(std::string_view("yeni")));
    ASSERT_TRUE(g->yerine_koy("b.dat"));
  }
  EXPECT_EQ(dosya_oku(kok() / "disk2/Data/yeni/alt/b.dat"), "yeni");
  auto data = oyun().alt_klasor("Data", false);
  ASSERT_TRUE(data) << data.error().metin;
  ASSERT_TRUE(data->sil("eski.dat"));
  EXPECT_FALSE(fs::exists(kok() / "disk2/Data/eski.dat"));
  EXPECT_EQ(adlar(kok() / "disk2/Data"), (std::vector<std::string>{"ic", "ui", "yeni"}));

  // Back out through the link: in the game folder again, never beside the
  // target, and no further.
  auto geri = oyun().alt_klasor("Data/ui/../..", false);
  ASSERT_TRUE(geri) << geri.error().metin;
  EXPECT_EQ(geri->bilgi("Veri")->tur, GirdiTuru::klasor);
  EXPECT_EQ(oyun().alt_klasor("Data/ic/../../Veri/ağaç", false)->hepsini_oku("dosya-ş.dat").value(), "içerik");
  for (const char* yol : {"Data/../..", "Data/ic/../../.."}) {
    auto k = oyun().alt_klasor(yol, false);
    ASSERT_FALSE(k) << yol;
    EXPECT_EQ(k.error().tur, Tur::reddedildi) << yol;
  }
  EXPECT_EQ(oyun().bilgi("Data")->tur, GirdiTuru::baglanti);
  EXPECT_TRUE(destek::baglanti_mi(oyun_yolu() / "Data"));
  EXPECT_EQ(dosya_oku(kok() / "disk2/Data/ui/a.dat"), "taşınan");
}

// The same link where someone else could have placed or re-pointed it: in a
// folder others may write (on the way from the game folder, or the game
// folder itself), or leading into one (the target, or a folder above it that
// is not the system's). Not followed, also not to make folders, and nothing
// lands in its target. Left as it is, the same layout is followed.
TEST_F(WinSinirliKlasorTest, YabancininBaglantisiIzlenmez) {
  const struct {
    const char* ad;
    const char* acik;  // the folder opened to everyone, below the case's folder
    const char* yol;   // the link's path from the game folder
  } durumlar[] = {
      {"hiçbiri", nullptr, "Data"},
      {"bağlantının klasörü", "oyun/ortak", "ortak/Data"},
      {"oyun klasörü", "oyun", "Data"},
      {"hedef", "disk/Data", "Data"},
      {"hedefin üstü", "disk", "Data"},
  };
  int sira = 0;
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    const fs::path yer = kok() / ("durum" + std::to_string(sira++));
    const bool ortakta = std::string_view(d.yol).starts_with("ortak/");
    fs::create_directories(yer / "disk/Data");
    fs::create_directories(yer / "oyun/ortak");
    dosya_yaz(yer / "disk/Data/a.dat", "hedefteki");
    ASSERT_TRUE(baglanti_olustur(yer / (ortakta ? "oyun/ortak" : "oyun"), L"Data",
                                 ortakta ? L"..\\..\\disk\\Data" : L"..\\disk\\Data", true));
    if (d.acik != nullptr) {
      ASSERT_TRUE(destek::herkese_yazilabilir_yap(yer / d.acik));
    }
    auto oyun = SinirliKlasor::ac(yer / "oyun");
    ASSERT_TRUE(oyun) << oyun.error().metin;

    const std::string alt = std::string(d.yol) + "/yeni";
    if (d.acik == nullptr) {
      auto k = oyun->alt_klasor(d.yol, false);
      ASSERT_TRUE(k) << k.error().metin;
      EXPECT_EQ(k->hepsini_oku("a.dat").value(), "hedefteki");
      EXPECT_TRUE(oyun->alt_klasor(alt, true));
      EXPECT_TRUE(fs::is_directory(yer / "disk/Data/yeni"));
      continue;
    }
    for (const bool olustur : {false, true}) {
      for (const std::string& yol : {std::string(d.yol), alt}) {
        auto k = oyun->alt_klasor(yol, olustur);
        ASSERT_FALSE(k) << yol;
        EXPECT_EQ(k.error().tur, Tur::reddedildi) << yol << ": " << k.error().metin;
      }
    }
    EXPECT_EQ(adlar(yer / "disk/Data"), std::vector<std::string>{"a.dat"});
  }
}

TEST_F(WinSinirliKlasorTest, AdIslemleri) {
  auto veri = oyun().alt_klasor("Veri", false).value();
  auto agac = oyun().alt_klasor("Veri/ağaç", false).value();

  auto b = agac.bilgi("dosya-ş.dat");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->tur, GirdiTuru::dosya);
  EXPECT_EQ(b->boyut, std::string("içerik").size());
  EXPECT_EQ(b->zaman_ms, norel::platform::dosya_bilgisi(oyun_yolu() / u8("Veri/ağaç/dosya-ş.dat"))->zaman_ms);
  EXPECT_EQ(veri.bilgi("ağaç")->tur, GirdiTuru::klasor);
  EXPECT_EQ(veri.bilgi("yok").error().tur, Tur::yok);

  {
    auto acilan = agac.bilgi_ve_ac("dosya-ş.dat");
    ASSERT_TRUE(acilan && acilan->dosya);
    EXPECT_EQ(acilan->bilgi, *b);
  }
  EXPECT_FALSE(veri.bilgi_ve_ac("ağaç")->dosya);
  EXPECT_EQ(veri.bilgi_ve_ac("yok").error().tur, Tur::yok);
  // A folder is not a regular file.
  EXPECT_EQ(veri.oku("ağaç").error().tur, Tur::diger);

  // Rename to another folder below the same root, over an existing file.
  dosya_yaz(oyun_yolu() / u8("Veri/hedef.dat"), "eski");
  ASSERT_TRUE(agac.tasi("dosya-ş.dat", veri, "hedef.dat"));
  EXPECT_EQ(veri.hepsini_oku("hedef.dat").value(), "içerik");
  EXPECT_EQ(agac.bilgi("dosya-ş.dat").error().tur, Tur::yok);
  EXPECT_EQ(agac.tasi("dosya-ş.dat", veri, "x").error().tur, Tur::yok);

  // Removal: a file goes, a folder stays, a missing name says so.
  ASSERT_TRUE(veri.sil("hedef.dat"));
  ASSERT_FALSE(veri.bilgi("hedef.dat"));
  EXPECT_EQ(veri.bilgi("hedef.dat").error().tur, Tur::yok);
  ASSERT_FALSE(veri.sil("hedef.dat"));
  EXPECT_EQ(veri.sil("hedef.dat").error().tur, Tur::yok);
  EXPECT_FALSE(veri.sil("ağaç"));
  EXPECT_TRUE(fs::is_directory(oyun_yolu() / u8("Veri/ağaç")));

  // Open or create keeps what is there.
  dosya_yaz(oyun_yolu() / u8("kayıt.json"), "var");
  auto ac = oyun().ac_veya_olustur("kayıt.json", 0600);
  ASSERT_TRUE(ac);
  unsigned char tampon[8];
  EXPECT_EQ(norel::platform::oku(*ac, tampon).value(), 3u);
  EXPECT_TRUE(oyun().ac_veya_olustur("yeni.json", 0600));
  EXPECT_EQ(oyun().bilgi("yeni.json")->boyut, 0u);
  EXPECT_EQ(oyun().ac_veya_olustur("Veri", 0600).error().tur, Tur::diger);
}

TEST_F(WinSinirliKlasorTest, YeniDosyaSertBaglantiyaYazmaz) {
  const auto baska = kok() / u8("dışarı/ortak.dat");
  dosya_yaz(baska, "paylaşılan");
  ASSERT_TRUE(CreateHardLinkW((oyun_yolu() / u8("ortak.dat")).c_str(), baska.c_str(), nullptr));
  auto yeni = oyun().yeni_dosya("ortak.dat", 0644);
  ASSERT_TRUE(yeni) << yeni.error().metin;
  ASSERT_TRUE(norel::platform::hepsini_yaz(*yeni, "yeni"));
  yeni->kapat().value();
  EXPECT_EQ(dosya_oku(oyun_yolu() / u8("ortak.dat")), "yeni");
  EXPECT_EQ(dosya_oku(baska), "paylaşılan");
}

TEST_F(WinSinirliKlasorTest, DuzenliDosyaYoluyla) {
  const auto yol = oyun_yolu() / u8("Veri/ağaç/dosya-ş.dat");
  EXPECT_EQ(norel::platform::duzenli_dosyayi_oku(yol).value(), "içerik");
  EXPECT_EQ(norel::platform::duzenli_dosyayi_oku(oyun_yolu() / "yok").error().tur, Tur::yok);
  auto klasor = norel::platform::duzenli_dosyayi_oku(oyun_yolu());
  ASSERT_FALSE(klasor);
  EXPECT_EQ(klasor.error().tur, Tur::diger);
  // A pipe is refused without waiting for a writer.
  const wchar_t* boru_adi = LR"(\\.\pipe\norel-sinirli-klasor-sinama)";
  const HANDLE boru = CreateNamedPipeW(boru_adi, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(boru, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(norel::platform::duzenli_dosyayi_ac(boru_adi));
  CloseHandle(boru);
}

TEST_F(WinSinirliKlasorTest, GeciciDosyaYerineKonur) {
  dosya_yaz(oyun_yolu() / u8("önbellek.json"), "eski");
  {
    auto g = GeciciDosya::olustur(oyun(), ".önbellek.json.");
    ASSERT_TRUE(g) << g.error().metin;
    EXPECT_TRUE(g->ad().starts_with(".önbellek.json.")) << g->ad();
    ASSERT_TRUE(g->yaz(std::string_view("yeni içerik")));
    auto yerinde = g->yerine_koy("önbellek.json");
    ASSERT_TRUE(yerinde) << yerinde.error().metin;
  }
  EXPECT_EQ(oyun().hepsini_oku("önbellek.json").value(), "yeni içerik");
  EXPECT_EQ(adlar(oyun_yolu()), (std::vector<std::string>{"Veri", "önbellek.json"}));

  // A reader holding the target open all along: Windows 10 replaces it
  // under the reader (POSIX semantics), Wine and older systems refuse the
  // rename after trying for a while. Either way the target is whole and no
  // temporary file is left.
  {
    const auto okuyucu = oyun().oku("önbellek.json");
    ASSERT_TRUE(okuyucu);
    auto g = GeciciDosya::olustur(oyun(), ".önbellek.json.");
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->yaz(std::string_view("üçüncü")));
    const bool yerinde = g->yerine_koy("önbellek.json").has_value();
    EXPECT_EQ(oyun().hepsini_oku("önbellek.json").value(), yerinde ? "üçüncü" : "yeni içerik");
  }
  EXPECT_EQ(adlar(oyun_yolu()), (std::vector<std::string>{"Veri", "önbellek.json"}));

  // Dropped without being put in place: gone.
  {
    auto g = GeciciDosya::olustur(oyun(), ".önbellek.json.");
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->yaz(std::string_view("yarım")));
  }
  EXPECT_EQ(adlar(oyun_yolu()), (std::vector<std::string>{"Veri", "önbellek.json"}));

  // A fixed name stays when dropped; its owner removes it.
  {
    auto g = GeciciDosya::adiyla_olustur(oyun(), "indirilen.part", 0644);
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->yaz(std::string_view("parça")));
    ASSERT_TRUE(g->kapat());
  }
  EXPECT_EQ(oyun().hepsini_oku("indirilen.part").value(), "parça");
}

// What a crashed writer left (its lock went with its process) is removed by
// the next writer; the file of a writer still at work is not.
TEST_F(WinSinirliKlasorTest, CokenYazicininArtigiKaldirilir) {
  dosya_yaz(oyun_yolu() / u8(".önbellek.json.ARTIK1"), "yarım kalmış");
  dosya_yaz(oyun_yolu() / u8(".önbellek.jsonX"), "başka bir dosya");
  auto calisan = GeciciDosya::olustur(oyun(), ".önbellek.json.");
  ASSERT_TRUE(calisan);
  EXPECT_FALSE(fs::exists(oyun_yolu() / u8(".önbellek.json.ARTIK1")));
  auto ikinci = GeciciDosya::olustur(oyun(), ".önbellek.json.");
  ASSERT_TRUE(ikinci);
  EXPECT_NE(calisan->ad(), ikinci->ad());
  // The first writer's file is still there and still its own.
  EXPECT_TRUE(oyun().bilgi(calisan->ad()));
  ASSERT_TRUE(calisan->yaz(std::string_view("birinci")));
  ASSERT_TRUE(ikinci->yaz(std::string_view("ikinci")));
  ASSERT_TRUE(calisan->yerine_koy("önbellek.json"));
  ASSERT_TRUE(ikinci->yerine_koy("önbellek.json"));
  EXPECT_EQ(oyun().hepsini_oku("önbellek.json").value(), "ikinci");
  EXPECT_EQ(adlar(oyun_yolu()), (std::vector<std::string>{".önbellek.jsonX", "Veri", "önbellek.json"}));
}

// The stand-in client copied to `program`, started and running: its report
// on standard output comes once its image is loaded, and is read to its end.
// It runs until `dur` exists.
PROCESS_INFORMATION calisan_baslat(const fs::path& program, const fs::path& dur) {
  PROCESS_INFORMATION pi{};
  SECURITY_ATTRIBUTES kalitim{sizeof kalitim, nullptr, TRUE};
  HANDLE okuma = nullptr, yazma = nullptr;
  if (!CreatePipe(&okuma, &yazma, &kalitim, 0)) return pi;
  SetHandleInformation(okuma, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = yazma;
  si.hStdError = yazma;
  SetEnvironmentVariableW(L"NOREL_DUR", dur.c_str());
  std::wstring komut = L"\"" + program.wstring() + L"\"";
  const bool basladi = CreateProcessW(program.c_str(), komut.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      program.parent_path().c_str(), &si, &pi);
  SetEnvironmentVariableW(L"NOREL_DUR", nullptr);
  CloseHandle(yazma);
  char tampon[512];
  DWORD n = 0;
  while (basladi && ReadFile(okuma, tampon, sizeof tampon, &n, nullptr) && n > 0) {
  }
  CloseHandle(okuma);
  if (basladi) CloseHandle(pi.hThread);
  return pi;
}

// A running program: Windows renames it but neither replaces nor removes it.
// The download's replace and removal set it aside, and the clean-up removes
// what was set aside once the program has ended.
TEST_F(WinSinirliKlasorTest, CalisanProgramKenaraAlinir) {
  const auto test_programi = norel::platform::calisan_dosya_yolu();
  ASSERT_TRUE(test_programi);
  const auto istemci = test_programi->parent_path() / L"istemci" / L"RarerAduvuz.exe";
  const auto degisecek = oyun_yolu() / u8("Çalışan.exe");
  const auto silinecek = oyun_yolu() / u8("Eski.exe");
  fs::copy_file(istemci, degisecek);
  fs::copy_file(istemci, silinecek);
  const auto dur = kok() / L"dur";
  const PROCESS_INFORMATION birinci = calisan_baslat(degisecek, dur);
  const PROCESS_INFORMATION ikinci = calisan_baslat(silinecek, dur);
  ASSERT_TRUE(birinci.hProcess && ikinci.hProcess);
  constexpr std::string_view ek = "norel_kenarda";
  const std::string son_ek = "." + std::string(ek);

  // The plain rename and removal are refused as an entry in use.
  dosya_yaz(oyun_yolu() / "yeni.part", "yeni program");
  auto duz = oyun().tasi("yeni.part", oyun(), "Çalışan.exe");
  ASSERT_FALSE(duz);
  EXPECT_EQ(duz.error().tur, Tur::kullanimda) << duz.error().metin;
  auto duz_sil = oyun().sil("Eski.exe");
  ASSERT_FALSE(duz_sil);
  EXPECT_EQ(duz_sil.error().tur, Tur::kullanimda) << duz_sil.error().metin;

  // Replaced while it runs: the new file under the name, the old one aside.
  {
    auto g = GeciciDosya::adiyla_olustur(oyun(), "yeni.part", 0644);
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->yaz(std::string_view("yeni program")));
    auto yerinde = g->yerine_koy("Çalışan.exe", ek);
    ASSERT_TRUE(yerinde) << yerinde.error().metin;
  }
  EXPECT_EQ(dosya_oku(degisecek), "yeni program");
  auto kenardakiler = oyun().sonu_olan_adlar(son_ek);
  ASSERT_EQ(kenardakiler.size(), 1u);
  EXPECT_TRUE(kenardakiler[0].starts_with("Çalışan.exe.")) << kenardakiler[0];
  EXPECT_EQ(fs::file_size(oyun_yolu() / u8(kenardakiler[0])), fs::file_size(istemci));

  // Removed while it runs: the name is gone, the file set aside.
  ASSERT_TRUE(norel::platform::kenara_alarak_sil(oyun(), "Eski.exe", ek));
  EXPECT_FALSE(fs::exists(silinecek));
  EXPECT_EQ(oyun().sonu_olan_adlar(son_ek).size(), 2u);

  // Both still run: the clean-up leaves both. Once they end, both go.
  EXPECT_EQ(norel::platform::kenardakileri_sil(oyun(), ek), 2u);
  dosya_yaz(dur, "");
  EXPECT_EQ(WaitForSingleObject(birinci.hProcess, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(ikinci.hProcess, 30000), WAIT_OBJECT_0);
  CloseHandle(birinci.hProcess);
  CloseHandle(ikinci.hProcess);
  EXPECT_EQ(norel::platform::kenardakileri_sil(oyun(), ek), 0u);
  EXPECT_EQ(adlar(oyun_yolu()), (std::vector<std::string>{"Veri", "Çalışan.exe"}));
}

}  // namespace
