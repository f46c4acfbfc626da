// The launcher's application data folder on Windows: the maker's folder in
// the user's roaming application data folder, as the shell names it.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kimlik/uygulama_klasoru.hpp"

namespace {

namespace fs = std::filesystem;

TEST(WinUygulamaKlasoru, DolasanVeriKlasorundeOlusturulurDosyaOlusturulmaz) {
  wchar_t deger[4096];
  const DWORD n = GetEnvironmentVariableW(L"APPDATA", deger, 4096);
  ASSERT_TRUE(n > 0 && n < 4096);
  const fs::path beklenen = fs::path(std::wstring(deger, n)) / L"ZiverEvorovez";
  std::error_code hata;
  fs::remove_all(beklenen, hata);

  const auto klasor = norel::kimlik::uygulama_klasoru();
  ASSERT_TRUE(klasor);
  EXPECT_TRUE(fs::is_directory(beklenen));
  EXPECT_TRUE(fs::equivalent(*klasor, beklenen));

  const auto dosya = norel::kimlik::uygulama_dosyasi("oyunlar.txt");
  ASSERT_TRUE(dosya);
  EXPECT_EQ(*dosya, *klasor / L"oyunlar.txt");
  EXPECT_FALSE(fs::exists(*dosya));
}

}  // namespace
