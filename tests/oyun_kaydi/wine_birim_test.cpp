// Which way a client starts (its file's first bytes) and the environment a
// Windows client gets under Wine.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "destek.hpp"
#include "platform/linux/lnx.wine.hpp"

namespace {

namespace fs = std::filesystem;
using norel::platform::lnx::pe_dosyasi_mi;
using norel::platform::lnx::programi_bul;
using norel::platform::lnx::wine_ortami;

// A DOS header of 64 bytes whose field at 0x3C points at `yer`, and then
// `sonrasi` from `yer` on.
std::string pe_basligi(std::uint32_t yer, const std::string& sonrasi, const char* isaret = "MZ") {
  std::string b(64, '\0');
  b[0] = isaret[0];
  b[1] = isaret[1];
  // Stores the offset with its lowest byte first: 0x80 becomes the bytes 80 00 00 00, and
  // 0x7FFFFFF0 becomes F0 FF FF 7F.
  for (int i = 0; i < 4; ++i) b[0x3C + i] = static_cast<char>((yer >> (8 * i)) & 0xFF);
  // Pads up to the offset only when something follows. For 0x80 the header grows from 64 to 128
  // bytes; for 0x7FFFFFF0 with nothing to append it stays at 64, since padding would build a
  // string of almost 2 GiB. An offset below 64 would cut the header.
  if (!sonrasi.empty()) b.resize(yer, '\0');
  return b + sonrasi;
}

TEST(PeDosyasi, YalnizMzVePeImzasiOlanWindowsProgramidir) {
  struct Durum {
    const char* ad;
    std::string icerik;
    bool pe;
  };
  // The explicit length 4 keeps the zero bytes of the signature, which a plain C string would
  // drop. The overrunning case has only two signature bytes at 0x80, so its file ends at 130
  // bytes.
  const std::vector<Durum> durumlar = {
      {"imza 0x80'de", pe_basligi(0x80, std::string("PE\0\0", 4) + "geri kalan"), true},
      {"imza başlığın hemen ardında", pe_basligi(64, std::string("PE\0\0", 4)), true},
      {"imza yanlış", pe_basligi(0x80, std::string("PE\0\1", 4)), false},
      {"imza dosyanın sonundan taşıyor", pe_basligi(0x80, "PE"), false},
      {"gösterilen yer dosyanın dışında", pe_basligi(0x7FFFFFF0, ""), false},
      {"MZ yok", pe_basligi(0x80, std::string("PE\0\0", 4), "ZM"), false},
      {"yalnız MZ", "MZ", false},
      {"ELF",
       "\x7f"
       "ELF\x02\x01\x01" +
           std::string(80, '\0'),
       false},
      {"betik", "#!/bin/sh\nexec true\n" + std::string(80, ' '), false},
      {"boş", "", false},
  };
  oyun_test::GeciciKlasor gecici;
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    const auto yol = gecici.yol() / "RarerAduvuz.exe";
    oyun_test::dosya_yaz(yol, d.icerik);
    EXPECT_EQ(pe_dosyasi_mi(yol), d.pe);
  }
  // A missing file and a folder must both give false; an exception from either would fail the
  // test.
  EXPECT_FALSE(pe_dosyasi_mi(gecici.yol() / "yok.exe"));
  EXPECT_FALSE(pe_dosyasi_mi(gecici.yol()));
}

TEST(WineOrtami, OnekAyarlanirKarakterKumesiYalnizUtf8DegilseDegisir) {
  struct Durum {
    const char* ad;
    std::vector<std::string> ortam;
    std::vector<std::string> beklenen;  // sorted
  };
  // LC_ALL outranks LC_CTYPE, which outranks LANG. Under LC_ALL=C an added LC_CTYPE would have no
  // effect, so LC_ALL itself becomes C.UTF-8. The player's WINEPREFIX is replaced, while their
  // WINEDEBUG stays.
  const std::vector<Durum> durumlar = {
      {"LANG=C",
       {"LANG=C", "PATH=/usr/bin"},
       {"LANG=C", "LC_CTYPE=C.UTF-8", "PATH=/usr/bin", "WINEDEBUG=-all", "WINEPREFIX=/o/wine"}},
      {"hiç yerel ayar yok", {"HOME=/h"}, {"HOME=/h", "LC_CTYPE=C.UTF-8", "WINEDEBUG=-all", "WINEPREFIX=/o/wine"}},
      {"LC_ALL=C her şeyi bastırır",
       {"LC_ALL=C", "LANG=tr_TR.UTF-8", "LC_CTYPE=tr_TR.UTF-8"},
       {"LANG=tr_TR.UTF-8", "LC_ALL=C.UTF-8", "LC_CTYPE=tr_TR.UTF-8", "WINEDEBUG=-all", "WINEPREFIX=/o/wine"}},
      {"LC_CTYPE Latin-5",
       {"LANG=tr_TR.UTF-8", "LC_CTYPE=tr_TR.ISO-8859-9"},
       {"LANG=tr_TR.UTF-8", "LC_CTYPE=C.UTF-8", "WINEDEBUG=-all", "WINEPREFIX=/o/wine"}},
      {"Türkçe UTF-8 kalır", {"LANG=tr_TR.UTF-8"}, {"LANG=tr_TR.UTF-8", "WINEDEBUG=-all", "WINEPREFIX=/o/wine"}},
      {"utf8 yazımı da UTF-8", {"LC_ALL=tr_TR.utf8"}, {"LC_ALL=tr_TR.utf8", "WINEDEBUG=-all", "WINEPREFIX=/o/wine"}},
      {"oyuncunun ~/.wine öneki ve WINEDEBUG",
       {"WINEPREFIX=/h/.wine", "WINEDEBUG=+relay", "LANG=C.UTF-8"},
       {"LANG=C.UTF-8", "WINEDEBUG=+relay", "WINEPREFIX=/o/wine"}},
      {"benzer adlı değişkenler dokunulmaz",
       {"WINEPREFIXX=1", "LANGUAGE=tr", "LC_ALLX=C"},
       {"LANGUAGE=tr", "LC_ALLX=C", "LC_CTYPE=C.UTF-8", "WINEDEBUG=-all", "WINEPREFIX=/o/wine", "WINEPREFIXX=1"}},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    auto sonuc = wine_ortami(d.ortam, "/o/wine");
    // The order of the result is free, but whole lists are compared, so a doubled variable fails
    // too. Sorting puts WINEPREFIX= before WINEPREFIXX= because '=' is smaller than 'X'.
    std::ranges::sort(sonuc);
    EXPECT_EQ(sonuc, d.beklenen);
  }
}

// Wine is looked for in the absolute folders of PATH only and found as an
// absolute path: an empty or relative entry would find a `wine` in the
// launcher's current folder and run it from the game folder.
TEST(ProgramiBul, YalnizMutlakKlasorlerdeAranir) {
  oyun_test::GeciciKlasor gecici;
  const fs::path burasi = gecici.yol() / "burasi";
  const fs::path gercek = gecici.yol() / "gercek";
  // Puts a runnable wine in the current folder and its bin as well, so a lookup that follows a
  // relative entry returns a wrong path and is noticed.
  for (const auto& k : {burasi, burasi / "bin", gercek}) {
    fs::create_directories(k);
    oyun_test::dosya_yaz(k / "wine", "#!/bin/sh\n");
    fs::permissions(k / "wine", fs::perms::owner_all);
  }
  const fs::path eski_klasor = fs::current_path();
  const char* eski = std::getenv("PATH");
  // Copied, because the setenv calls below may invalidate the pointer from getenv.
  const std::string eski_path = eski ? eski : "";
  fs::current_path(burasi);
  struct Durum {
    std::string path;
    std::optional<fs::path> beklenen;
  };
  const std::vector<Durum> durumlar = {
      {":" + gercek.string(), gercek / "wine"},
      {"." + std::string(":") + gercek.string(), gercek / "wine"},
      {"bin:" + gercek.string(), gercek / "wine"},
      {gercek.string() + "::", gercek / "wine"},
      {"", std::nullopt},
      {":.:bin", std::nullopt},
  };
  // The check inside is an EXPECT, so a failing case still reaches the lines that restore PATH and
  // the working folder, which the whole process shares.
  for (const auto& d : durumlar) {
    SCOPED_TRACE("PATH=" + d.path);
    ::setenv("PATH", d.path.c_str(), 1);
    EXPECT_EQ(programi_bul("wine"), d.beklenen);
  }
  ::setenv("PATH", eski_path.c_str(), 1);
  fs::current_path(eski_klasor);
}

}  // namespace
