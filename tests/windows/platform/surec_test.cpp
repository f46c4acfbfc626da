// Processes on Windows: the start with the client's command line, what the
// child inherits, and the liveness check of a recorded client, against the
// stand-in client RarerAduvuz.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gecici_klasor.hpp"
#include "platform/dosya.hpp"
#include "platform/istemci_baslatma.hpp"
#include "platform/surec.hpp"

namespace {

namespace fs = std::filesystem;
using norel::platform::Surec;
using norel::platform::SurecDenetcisi;

std::string utf8(std::wstring_view metin) {
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, metin.data(), static_cast<int>(metin.size()), nullptr, 0, nullptr, nullptr);
  std::string sonuc(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, metin.data(), static_cast<int>(metin.size()), sonuc.data(), n, nullptr, nullptr);
  return sonuc;
}

// What the stand-in client reported.
struct Rapor {
  std::string klasor;
  std::string tutamak;
  std::vector<std::string> argumanlar;
};

// A game folder with the stand-in client in it.
class WinSurecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oyun_ = gecici_.yol() / L"Oyun Klasörü ğüş";
    fs::create_directories(oyun_);
    const auto test_programi = norel::platform::calisan_dosya_yolu();
    ASSERT_TRUE(test_programi);
    istemci_ = oyun_ / L"RarerAduvuz.exe";
    fs::copy_file(test_programi->parent_path() / L"istemci" / L"RarerAduvuz.exe", istemci_);
  }

  // Starts a process with its standard output on a pipe and reads what it
  // writes there until it closes it.
  static Rapor ciktisiyla(const std::function<norel::ortak::Sonuc<Surec>()>& baslat, Surec& surec) {
    HANDLE okuma = nullptr, yazma = nullptr;
    EXPECT_TRUE(CreatePipe(&okuma, &yazma, nullptr, 0));
    const HANDLE eski = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, yazma);
    auto sonuc = baslat();
    SetStdHandle(STD_OUTPUT_HANDLE, eski);
    CloseHandle(yazma);
    std::string cikti;
    if (sonuc) {
      surec = std::move(*sonuc);
      char parca[4096];
      DWORD n = 0;
      while (ReadFile(okuma, parca, sizeof parca, &n, nullptr) && n > 0) cikti.append(parca, n);
    } else {
      ADD_FAILURE() << sonuc.error();
    }
    CloseHandle(okuma);
    std::vector<std::string> alanlar;
    std::size_t bas = 0;
    for (std::size_t son; (son = cikti.find('\0', bas)) != std::string::npos; bas = son + 1)
      alanlar.push_back(cikti.substr(bas, son - bas));
    alanlar.push_back(cikti.substr(bas));
    Rapor rapor;
    if (alanlar.size() < 2) return rapor;
    rapor.klasor = alanlar[0];
    rapor.tutamak = alanlar[1];
    rapor.argumanlar.assign(alanlar.begin() + 2, alanlar.end());
    return rapor;
  }

  // This process's environment and `ekler`.
  static std::vector<std::string> ortam_ve(const std::vector<std::string>& ekler) {
    std::vector<std::string> ortam;
    wchar_t* blok = GetEnvironmentStringsW();
    for (const wchar_t* d = blok; *d != L'\0'; d += wcslen(d) + 1) ortam.push_back(utf8(d));
    FreeEnvironmentStringsW(blok);
    ortam.insert(ortam.end(), ekler.begin(), ekler.end());
    return ortam;
  }

  static bool sona_kadar_bekle(Surec& surec) {
    for (int i = 0; i < 300 && surec.calisiyor(); ++i) Sleep(100);
    return !surec.calisiyor();
  }

  norel::test::WinGeciciKlasor gecici_;
  fs::path oyun_;
  fs::path istemci_;
};

// The client's own splitting (CommandLineToArgvW) gives back every argument
// as it was handed over, and the client runs in the game folder.
TEST_F(WinSurecTest, ArgumanlarIstemciyeAynenUlasir) {
  const std::vector<std::string> argumanlar = {
      "",
      "düz",
      "iki kelime",
      "\tsekme\t",
      "tırnak\"içinde",
      "\"",
      "sonda\\",
      "sonda iki\\\\",
      "\\\\sunucu\\paylaşım\\",
      "a\\\\\"b",
      "/kullanici:ĞÜŞİÖÇ ğüşıöç",
      "jeton=eyJhbGciOi.x-y_z",
  };
  Surec surec;
  const auto rapor = ciktisiyla([&] { return norel::platform::istemci_baslat(istemci_, argumanlar, oyun_); }, surec);
  ASSERT_EQ(rapor.argumanlar.size(), argumanlar.size() + 1);
  EXPECT_EQ(rapor.argumanlar[0], utf8(istemci_.native()));
  for (std::size_t i = 0; i < argumanlar.size(); ++i) EXPECT_EQ(rapor.argumanlar[i + 1], argumanlar[i]) << i;
  EXPECT_TRUE(fs::equivalent(fs::path(std::u8string(rapor.klasor.begin(), rapor.klasor.end())), oyun_)) << rapor.klasor;
  EXPECT_EQ(rapor.tutamak, "-");
  EXPECT_TRUE(sona_kadar_bekle(surec));
}

// The standard streams reach the child (the report came through the pipe);
// another inheritable handle of the launcher does not.
TEST_F(WinSurecTest, YalnizcaStandartAkislarDevredilir) {
  // Many handles first, so the one under test has a value far beyond the
  // few the child opens itself.
  std::vector<norel::platform::Tanitici> dolgu;
  for (int i = 0; i < 200; ++i)
    dolgu.emplace_back(reinterpret_cast<norel::platform::Tanitici::Yerel>(CreateEventW(nullptr, TRUE, FALSE, nullptr)));
  SECURITY_ATTRIBUTES devredilir{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  norel::platform::Tanitici olay(
      reinterpret_cast<norel::platform::Tanitici::Yerel>(CreateEventW(&devredilir, TRUE, FALSE, nullptr)));
  ASSERT_TRUE(olay);
  const auto ortam = ortam_ve({"NOREL_TUTAMAK=" + std::to_string(olay.yerel())});
  Surec surec;
  const auto rapor = ciktisiyla(
      [&] {
        return norel::platform::surec_baslat(istemci_, {"RarerAduvuz.exe", "x"}, oyun_, ortam);
      },
      surec);
  EXPECT_EQ(rapor.argumanlar, (std::vector<std::string>{"RarerAduvuz.exe", "x"}));
  EXPECT_EQ(rapor.tutamak, "kapali");
  EXPECT_TRUE(sona_kadar_bekle(surec));
}

TEST_F(WinSurecTest, OlmayanProgramSistemMetniVerir) {
  auto sonuc = norel::platform::surec_baslat(oyun_ / L"yok.exe", {"yok.exe"}, oyun_);
  ASSERT_FALSE(sonuc);
  EXPECT_FALSE(sonuc.error().empty());
  EXPECT_EQ(sonuc.error().find_first_of("\r\n"), std::string::npos) << sonuc.error();
}

// A recorded client is alive while it runs under its recorded creation time
// and executable name; any of them wrong, or the process ended, and it is
// not.
TEST_F(WinSurecTest, CanlilikKaydinHerParcasiniDenetler) {
  const auto dur = gecici_.yol() / L"dur";
  const auto ortam = ortam_ve({"NOREL_DUR=" + utf8(dur.native())});
  Surec surec;
  ciktisiyla([&] { return norel::platform::surec_baslat(istemci_, {"RarerAduvuz.exe"}, oyun_, ortam); }, surec);
  ASSERT_TRUE(surec.calisiyor());
  const std::uint32_t kimlik = surec.kimlik();
  const auto olusma = norel::platform::olusma_zamani(kimlik);
  ASSERT_TRUE(olusma);

  // The time the system keeps for the process, read by other means.
  FILETIME o{}, b{}, c{}, k{};
  const HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, kimlik);
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(GetProcessTimes(h, &o, &b, &c, &k));
  CloseHandle(h);
  EXPECT_EQ(*olusma, (static_cast<std::uint64_t>(o.dwHighDateTime) << 32) | o.dwLowDateTime);

  SurecDenetcisi denetci;
  EXPECT_TRUE(denetci.canli(kimlik, *olusma, "rareraduvuz.exe"));
  EXPECT_FALSE(denetci.canli(kimlik, *olusma + 1, "rareraduvuz.exe"));
  EXPECT_FALSE(denetci.canli(kimlik, *olusma - 1, "rareraduvuz.exe"));
  EXPECT_FALSE(denetci.canli(kimlik, *olusma, "baska.exe"));
  // The id came round to another program: this test process, with its own
  // creation time, is no client.
  const auto bu = norel::platform::olusma_zamani(GetCurrentProcessId());
  ASSERT_TRUE(bu);
  EXPECT_FALSE(denetci.canli(GetCurrentProcessId(), *bu, "rareraduvuz.exe"));
  EXPECT_TRUE(denetci.canli(GetCurrentProcessId(), *bu, "win_platform_test.exe"));

  // Letting go of the process does not stop it.
  { Surec birakilan = std::move(surec); }
  EXPECT_FALSE(surec.calisiyor());
  EXPECT_EQ(surec.kimlik(), 0xFFFFFFFFu);
  EXPECT_TRUE(SurecDenetcisi().canli(kimlik, *olusma, "rareraduvuz.exe"));

  norel::test::dosya_yaz(dur, "");
  bool bitti = false;
  for (int i = 0; i < 300 && !bitti; ++i) {
    bitti = !SurecDenetcisi().canli(kimlik, *olusma, "rareraduvuz.exe");
    if (!bitti) Sleep(100);
  }
  EXPECT_TRUE(bitti);
}

}  // namespace
