// Per-user folders on Windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gecici_klasor.hpp"
#include "platform/klasor.hpp"

namespace {

namespace fs = std::filesystem;

fs::path ortam_klasoru(const wchar_t* ad) {
  wchar_t deger[4096];
  const DWORD n = GetEnvironmentVariableW(ad, deger, 4096);
  return n == 0 || n >= 4096 ? fs::path() : fs::path(std::wstring(deger, n));
}

// The shell's known folders are the ones Windows also names in the
// environment of every process.
TEST(WinKlasorTest, BilinenKlasorlerOrtamdakilerle) {
  const auto dolasan = norel::platform::dolasan_veri_klasoru();
  ASSERT_TRUE(dolasan);
  EXPECT_TRUE(dolasan->is_absolute());
  EXPECT_TRUE(fs::equivalent(*dolasan, ortam_klasoru(L"APPDATA"))) << dolasan->string();
  const auto yerel = norel::platform::yerel_veri_klasoru();
  ASSERT_TRUE(yerel);
  EXPECT_TRUE(fs::equivalent(*yerel, ortam_klasoru(L"LOCALAPPDATA"))) << yerel->string();
  EXPECT_NE(*dolasan, *yerel);
}

TEST(WinKlasorTest, OlusturmaEksikUstleriyleVeVarOlaniKabulEder) {
  norel::test::WinGeciciKlasor klasor;
  const auto derin = klasor.yol() / L"ZiverEvorovez" / L"ğüşiöç" / L"son";
  EXPECT_TRUE(norel::platform::klasor_olustur(derin));
  EXPECT_TRUE(fs::is_directory(derin));
  EXPECT_TRUE(norel::platform::klasor_olustur(derin));
  EXPECT_TRUE(norel::platform::ozel_klasor_olustur(derin));

  // A file where a folder should be stops it, on the way or at the end.
  const auto dosya = klasor.yol() / L"dosya";
  norel::test::dosya_yaz(dosya, "x");
  EXPECT_FALSE(norel::platform::klasor_olustur(dosya));
  EXPECT_FALSE(norel::platform::klasor_olustur(dosya / L"alt"));
  EXPECT_FALSE(norel::platform::ozel_klasor_olustur(dosya));
  EXPECT_FALSE(norel::platform::klasor_olustur(fs::path()));
}

}  // namespace
