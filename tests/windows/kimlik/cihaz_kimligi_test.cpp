// The device identity store on Windows: cihaz.bin protected by the data
// protection API, in a temporary application data folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gecici_klasor.hpp"
#include "kimlik/cihaz_kimligi.hpp"
#include "platform/koruma.hpp"

namespace {

namespace fs = std::filesystem;
using norel::kimlik::CihazKimligi;

constexpr std::string_view kAnahtar = "çğış…ÇĞİŞÖÜ-7f3a";

class WinCihazDeposu : public ::testing::Test {
 protected:
  fs::path cihaz() const { return klasor_.yol() / L"cihaz.bin"; }
  norel::test::WinGeciciKlasor klasor_;
  CihazKimligi depo_{norel::platform::koruma_varsayilan(), klasor_.yol()};
};

TEST_F(WinCihazDeposu, KaydedilenAnahtarGeriOkunurVeYenisiYerineGecer) {
  EXPECT_FALSE(depo_.var());
  EXPECT_FALSE(depo_.oku());
  ASSERT_TRUE(depo_.kaydet(kAnahtar));
  EXPECT_TRUE(depo_.var());
  EXPECT_EQ(depo_.oku(), std::string(kAnahtar));
  // Protected, not in the clear.
  EXPECT_EQ(norel::test::dosya_oku(cihaz()).find("7f3a"), std::string::npos);
  ASSERT_TRUE(depo_.kaydet("ikinci"));
  EXPECT_EQ(depo_.oku(), "ikinci");
  EXPECT_EQ(norel::test::adlar(klasor_.yol()).size(), 1u) << "a temporary file was left behind";
}

// Signing out deletes the file also when something made it read-only;
// otherwise the next start would sign the player in again.
TEST_F(WinCihazDeposu, SaltOkunurDosyaSilinir) {
  ASSERT_TRUE(depo_.kaydet(kAnahtar));
  const DWORD oznitelik = GetFileAttributesW(cihaz().c_str());
  ASSERT_NE(oznitelik, INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(SetFileAttributesW(cihaz().c_str(), oznitelik | FILE_ATTRIBUTE_READONLY));
  std::error_code hata;
  EXPECT_FALSE(fs::remove(cihaz(), hata)) << "the read-only file went without help";
  depo_.sil();
  EXPECT_FALSE(fs::exists(cihaz()));
  EXPECT_FALSE(depo_.var());
  EXPECT_FALSE(depo_.oku());
}

TEST_F(WinCihazDeposu, SilmeHatalariSessizce) {
  depo_.sil();  // no file: nothing happens
  EXPECT_FALSE(depo_.var());
  fs::create_directories(cihaz() / L"icinde");
  depo_.sil();  // a folder of that name stays
  EXPECT_TRUE(fs::is_directory(cihaz() / L"icinde"));
  EXPECT_TRUE(depo_.var());
}

}  // namespace
