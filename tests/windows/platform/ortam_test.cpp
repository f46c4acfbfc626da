// Environment variables read through platform::ortam_degiskeni: set here
// with the UTF-16 call, read back as UTF-8 whatever the ANSI code page of
// this process is (this test has no manifest: Windows-1252 under Wine).
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ortam.hpp"

namespace {

using norel::platform::ortam_degiskeni;

TEST(Ortam, UTF16danUTF8e) {
  const std::wstring uzun(5000, L'ş');
  const struct {
    const char* ad;
    const wchar_t* deger;  // nullptr: not set
    std::optional<std::string> beklenen;
  } durumlar[] = {
      {"NOREL_ORTAM_YOK", nullptr, std::nullopt},
      {"NOREL_ORTAM_BOS", L"", std::string()},
      {"NOREL_ORTAM_ASCII", L"http://127.0.0.1:8080/", std::string("http://127.0.0.1:8080/")},
      {"NOREL_ORTAM_TURKCE", L"https://örnek.test/ığüşçöİĞÜŞÇÖ",
       std::string("https://\xc3\xb6rnek.test/\xc4\xb1\xc4\x9f\xc3\xbc\xc5\x9f\xc3\xa7\xc3\xb6\xc4\xb0\xc4\x9e\xc3\x9c"
                   "\xc5\x9e\xc3\x87\xc3\x96")},
      // Outside the basic plane: a surrogate pair becomes one 4-byte sequence.
      {"NOREL_ORTAM_EMOJI", L"a\U0001F600b",
       std::string("a\xf0\x9f\x98\x80"
                   "b")},
      // Longer than the first buffer.
      {"NOREL_ORTAM_UZUN", uzun.c_str(),
       [] {
         std::string s;
         for (int i = 0; i < 5000; ++i) s += "\xc5\x9f";
         return s;
       }()},
      // A lone surrogate is no text.
      {"NOREL_ORTAM_YARIM", L"a\xD800z", std::nullopt},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    const std::wstring ad(d.ad, d.ad + std::char_traits<char>::length(d.ad));
    ASSERT_TRUE(SetEnvironmentVariableW(ad.c_str(), d.deger) || d.deger == nullptr);
    EXPECT_EQ(ortam_degiskeni(d.ad), d.beklenen);
  }
}

}  // namespace
