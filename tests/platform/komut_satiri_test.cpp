#include "platform/komut_satiri.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using norel::platform::windows_argumani;
using norel::platform::windows_komut_satiri;

// How a Windows program splits its command line (CommandLineToArgvW and the
// C runtime agree for everything the launcher writes): the program's name up
// to its closing quote, then arguments separated by blanks and tabs, where
// 2n backslashes before a quote give n backslashes and toggle quoting, 2n+1
// give n backslashes and a literal quote, and other backslashes are literal.
std::optional<std::vector<std::string>> windows_gibi_bol(const std::string& satir) {
  std::vector<std::string> sonuc;
  std::size_t i = 0;
  const std::size_t n = satir.size();
  if (n == 0 || satir[0] != '"') return std::nullopt;
  const auto kapanis = satir.find('"', 1);
  if (kapanis == std::string::npos) return std::nullopt;
  sonuc.push_back(satir.substr(1, kapanis - 1));
  i = kapanis + 1;
  if (i < n && satir[i] != ' ' && satir[i] != '\t') return std::nullopt;
  for (;;) {
    while (i < n && (satir[i] == ' ' || satir[i] == '\t')) ++i;
    if (i >= n) break;
    std::string arguman;
    bool tirnakta = false;
    while (i < n) {
      const char c = satir[i];
      if (!tirnakta && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        std::size_t k = 0;
        while (i < n && satir[i] == '\\') ++k, ++i;
        if (i < n && satir[i] == '"') {
          arguman.append(k / 2, '\\');
          if (k % 2 == 1) {
            arguman += '"';
            ++i;
          }
        } else {
          arguman.append(k, '\\');
        }
      } else if (c == '"') {
        if (tirnakta && i + 1 < n && satir[i + 1] == '"') {
          arguman += '"';
          i += 2;
        } else {
          tirnakta = !tirnakta;
          ++i;
        }
      } else {
        arguman += c;
        ++i;
      }
    }
    sonuc.push_back(arguman);
  }
  return sonuc;
}

struct Durum {
  std::string arguman;
  std::string yazilan;
};

TEST(WindowsKomutSatiri, ArgumanlarKuralaGoreYazilir) {
  const std::vector<Durum> durumlar = {
      {"", R"("")"},
      {"-ncs", "-ncs"},
      {"oyuncu1", "oyuncu1"},
      {"ad soyad", R"("ad soyad")"},
      {"a\tb", "\"a\tb\""},
      {R"(a"b)", R"(a\"b)"},
      {R"(")", R"(\")"},
      {R"(a\"b)", R"(a\\\"b)"},
      {R"(a\\"b)", R"(a\\\\\"b)"},
      {R"(a\b)", R"(a\b)"},
      {R"(C:\Oyun\)", R"(C:\Oyun\)"},
      {R"(a b\)", R"("a b\\")"},
      {R"(a b\\)", R"("a b\\\\")"},
      {R"(a "b" c)", R"("a \"b\" c")"},
      {"çağrı öğün", "\"çağrı öğün\""},
      {"a\nb", "a\nb"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(windows_argumani(d.arguman), d.yazilan) << "arguman: " << d.arguman;
}

TEST(WindowsKomutSatiri, SatirProgramVeUcArgumanla) {
  EXPECT_EQ(windows_komut_satiri(R"(C:\Oyunlar\Norel Vivoze\RarerAduvuz.exe)", {"-ncs", "ali veli", "j\"t"}),
            R"("C:\Oyunlar\Norel Vivoze\RarerAduvuz.exe" -ncs "ali veli" j\"t)");
}

// Every argument made of the awkward characters, up to five of them, comes
// back unchanged from the Windows splitting rules.
TEST(WindowsKomutSatiri, HerArgumanAyniSekildeGeriOkunur) {
  const std::string harfler = "a \t\"\\";
  std::vector<std::string> argumanlar = {""};
  for (std::size_t bas = 0, uzunluk = 0; uzunluk < 5; ++uzunluk) {
    const std::size_t son = argumanlar.size();
    for (std::size_t i = bas; i < son; ++i)
      for (char c : harfler) argumanlar.push_back(argumanlar[i] + c);
    bas = son;
  }
  ASSERT_GT(argumanlar.size(), 3000u);
  const std::string program = R"(C:\Oyun Klasoru\RarerAduvuz.exe)";
  for (const auto& a : argumanlar) {
    const auto satir = windows_komut_satiri(program, {"-ncs", a, a + "\\"});
    const auto bolunen = windows_gibi_bol(satir);
    ASSERT_TRUE(bolunen.has_value()) << satir;
    const std::vector<std::string> beklenen = {program, "-ncs", a, a + "\\"};
    ASSERT_EQ(*bolunen, beklenen) << "satir: " << satir;
  }
}

}  // namespace
