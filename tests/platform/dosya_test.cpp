// The whole-file replace on a real disk: unique temporary files beside the
// target, owner-only, placed in one rename, and gone again when not placed.
#include "platform/dosya.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "destek/gecici_klasor.hpp"
#include "platform/sinirli_klasor.hpp"

namespace {

namespace fs = std::filesystem;
using norel::platform::GeciciDosya;
using norel::platform::SinirliKlasor;

// Sorted because directory iteration has no fixed order. The tests compare the full list of names
// to show that no temporary file is left behind.
std::vector<std::string> adlar(const fs::path& klasor) {
  std::vector<std::string> sonuc;
  for (const auto& g : fs::directory_iterator(klasor)) sonuc.push_back(g.path().filename().string());
  std::ranges::sort(sonuc);
  return sonuc;
}

// Looks at a symbolic link itself, not at its target. The mask keeps the setuid, setgid and sticky
// bits, so an unexpected one fails the comparison. A path that can't be read gives 0, which
// matches none of the expected modes.
unsigned izinler(const fs::path& yol) {
  struct stat st {};
  return ::lstat(yol.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
}

class GeciciDosyaTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so the tests may dereference kok_
  // without checking it. kok_ is declared after klasor_ and is therefore destroyed before the
  // temporary folder.
  void SetUp() override {
    auto k = SinirliKlasor::ac(klasor_.yol());
    ASSERT_TRUE(k) << k.error().metin;
    kok_.emplace(std::move(*k));
  }
  destek::GeciciKlasor klasor_;
  std::optional<SinirliKlasor> kok_;
};

TEST_F(GeciciDosyaTest, IkiYazarAyriDosyalardaYazarSonYerlesenKazanir) {
  destek::dosya_yaz(klasor_ / "hedef", "eski");
  auto a = GeciciDosya::olustur(*kok_, "hedef.");
  auto b = GeciciDosya::olustur(*kok_, "hedef.");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->ad(), b->ad());
  EXPECT_TRUE(a->ad().starts_with("hedef."));
  EXPECT_EQ(izinler(klasor_ / a->ad()), 0600u);
  ASSERT_TRUE(a->yaz(std::string_view("birinci")));
  ASSERT_TRUE(b->yaz(std::string_view("ikinci")));
  // Until a rename the target is the old file.
  EXPECT_EQ(destek::dosya_oku(klasor_ / "hedef"), "eski");
  // The writers are placed in the reverse order of their writes: b first, then a. The target ends
  // as "birinci", which shows that the last rename decides and not the last write.
  ASSERT_TRUE(b->yerine_koy("hedef"));
  EXPECT_EQ(destek::dosya_oku(klasor_ / "hedef"), "ikinci");
  ASSERT_TRUE(a->yerine_koy("hedef"));
  EXPECT_EQ(destek::dosya_oku(klasor_ / "hedef"), "birinci");
  EXPECT_EQ(izinler(klasor_ / "hedef"), 0600u);
  EXPECT_EQ(adlar(klasor_.yol()), std::vector<std::string>{"hedef"});
}

TEST_F(GeciciDosyaTest, YerlesmeyenBenzersizDosyaSilinirAdliDosyaKalir) {
  {
    // The inner block ends the object's life without a rename, and the check after it relies on
    // that destruction having removed the file.
    auto a = GeciciDosya::olustur(*kok_, "x.");
    ASSERT_TRUE(a && a->yaz(std::string_view("yarim")));
  }
  EXPECT_TRUE(adlar(klasor_.yol()).empty());

  // A non-empty folder under the target's name: the rename fails, the
  // folder stays as it was and the temporary file goes with its owner.
  destek::dosya_yaz(klasor_ / "klasor/icerik", "x");
  {
    auto a = GeciciDosya::olustur(*kok_, "klasor.");
    ASSERT_TRUE(a && a->yaz(std::string_view("yeni")));
    auto k = a->yerine_koy("klasor");
    ASSERT_FALSE(k);
    EXPECT_FALSE(k.error().metin.empty());
  }
  EXPECT_EQ(adlar(klasor_.yol()), std::vector<std::string>{"klasor"});
  EXPECT_EQ(destek::dosya_oku(klasor_ / "klasor/icerik"), "x");

  // The download's named file is its owner's to remove.
  {
    auto a = GeciciDosya::adiyla_olustur(*kok_, "a.norel_indiriliyor", 0644);
    ASSERT_TRUE(a && a->yaz(std::string_view("parca")));
  }
  // Read after the owner is gone: unlike a file from olustur, one made under a given name outlives
  // its object, with contents and mode unchanged.
  EXPECT_EQ(destek::dosya_oku(klasor_ / "a.norel_indiriliyor"), "parca");
  EXPECT_EQ(izinler(klasor_ / "a.norel_indiriliyor"), 0644u);
}

TEST_F(GeciciDosyaTest, CokenYazarinArtigiKaldirilirCalisaninkiKalir) {
  // What a writer killed before its rename leaves: a file under the prefix
  // that nobody holds. A live writer's file under the same prefix.
  destek::dosya_yaz(klasor_ / "hedef.Artik1", "yarim");
  // Shares the letters "hedef" but not the dot, so it lies outside the prefix "hedef." and the
  // clean-up must leave it.
  destek::dosya_yaz(klasor_ / "hedefX", "baska ad");
  auto canli = GeciciDosya::olustur(*kok_, "hedef.");
  ASSERT_TRUE(canli && canli->yaz(std::string_view("canli")));
  // The file is closed before the next writer starts, so whatever marks it as in use has to
  // outlast kapat; otherwise the next creation would take it for a leftover.
  ASSERT_TRUE(canli->kapat());  // synced, not yet in place

  auto yeni = GeciciDosya::olustur(*kok_, "hedef.");
  ASSERT_TRUE(yeni && yeni->yaz(std::string_view("yeni")));
  // Listed while both writers are still unplaced. The leftover may have gone at either creation,
  // but only the second one could have removed the live writer's file.
  const auto ara = adlar(klasor_.yol());
  EXPECT_EQ(std::ranges::count(ara, std::string("hedef.Artik1")), 0);
  EXPECT_EQ(std::ranges::count(ara, canli->ad()), 1);
  EXPECT_EQ(std::ranges::count(ara, std::string("hedefX")), 1);

  ASSERT_TRUE(yeni->yerine_koy("hedef"));
  ASSERT_TRUE(canli->yerine_koy("hedef"));
  EXPECT_EQ(destek::dosya_oku(klasor_ / "hedef"), "canli");
  EXPECT_EQ(adlar(klasor_.yol()), (std::vector<std::string>{"hedef", "hedefX"}));
}

TEST_F(GeciciDosyaTest, BaglantiUzerineYazilmazYerineKonur) {
  destek::GeciciKlasor disari;
  destek::dosya_yaz(disari / "kanarya", "dokunulmamali");
  fs::create_symlink(disari / "kanarya", klasor_ / "hedef");
  // A second link lies under the temporary name itself. Opening that name for writing in the
  // ordinary way would follow the link and change the file outside the folder.
  fs::create_symlink(disari / "kanarya", klasor_ / "a.norel_indiriliyor");

  auto a = GeciciDosya::adiyla_olustur(*kok_, "a.norel_indiriliyor", 0644);
  ASSERT_TRUE(a && a->yaz(std::string_view("yeni")));
  // A rename replaces the link as a directory entry and does not touch what it points to.
  ASSERT_TRUE(a->yerine_koy("hedef"));
  EXPECT_FALSE(fs::is_symlink(klasor_ / "hedef"));
  EXPECT_EQ(destek::dosya_oku(klasor_ / "hedef"), "yeni");
  EXPECT_EQ(destek::dosya_oku(disari / "kanarya"), "dokunulmamali");
}

TEST(DosyaKatmani, OkumaYazmaBilgiVeKendiYolu) {
  destek::GeciciKlasor klasor;
  auto kok = SinirliKlasor::ac(klasor.yol());
  ASSERT_TRUE(kok);
  auto yazilan = kok->yeni_dosya("veri", 0600);
  ASSERT_TRUE(yazilan);
  // Much larger than the 4096-byte read buffer, so the loop below must join many pieces: with full
  // reads, 73 of 4096 bytes and a last one of 992.
  const std::string icerik(300000, 'v');
  ASSERT_TRUE(norel::platform::hepsini_yaz(*yazilan, icerik));
  ASSERT_TRUE(norel::platform::diske_yaz(*yazilan));
  ASSERT_TRUE(yazilan->kapat());

  auto okunan = kok->oku("veri");
  ASSERT_TRUE(okunan);
  std::string geri;
  unsigned char parca[4096];
  for (;;) {
    auto n = norel::platform::oku(*okunan, parca);
    ASSERT_TRUE(n) << n.error();
    // Zero bytes read means the end of the file; a read error has already stopped the test above.
    if (*n == 0) break;
    geri.append(reinterpret_cast<const char*>(parca), *n);
  }
  EXPECT_EQ(geri, icerik);
  EXPECT_EQ(norel::platform::dosya_bilgisi(klasor / "veri")->boyut, icerik.size());
  EXPECT_EQ(kok->bilgi("veri")->boyut, icerik.size());
  // The same file is asked about through the opened folder and through its full path, and both
  // ways must report the same time.
  EXPECT_EQ(kok->bilgi("veri")->zaman_ms, norel::platform::dosya_bilgisi(klasor / "veri")->zaman_ms);

  EXPECT_FALSE(norel::platform::dosya_bilgisi(klasor / "yok"));

  auto kendim = norel::platform::calisan_dosya_yolu();
  ASSERT_TRUE(kendim) << kendim.error();
  // This is the name of the test program itself, so renaming its build target means changing it
  // here too.
  EXPECT_EQ(kendim->filename(), "platform_test");
  EXPECT_TRUE(fs::is_regular_file(*kendim));
}

}  // namespace
