// The installer as Windows sees the file before running it: a 64-bit
// program (the PE header and the loader's own verdict), its manifest asking
// for no elevation, the application icon (the six images of icons/), and the
// version information Explorer shows, against the project's version.
//   win_kurulum_pe_test KURULUM.exe   (run under Wine by ctest)
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <cwchar>

namespace {

// Filled by wmain before RUN_ALL_TESTS; the tests and the fixture's SetUp read it, so it must be
// set before the first of them starts.
std::wstring kurulum;  // the installer, from the command line

// The macro has to be a wide string literal, since it initialises a constexpr wchar_t pointer.
constexpr const wchar_t* kSurum = NOREL_SURUM;

// A file that cannot be opened gives an empty string, so the caller's size check is what reports
// it.
std::string dosya_icerigi(const std::wstring& yol) {
  std::ifstream dosya(yol.c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(dosya), std::istreambuf_iterator<char>()};
}

TEST(KurulumPe, AltmisDortBitlikProgram) {
  const std::string bayt = dosya_icerigi(kurulum);
  ASSERT_GT(bayt.size(), sizeof(IMAGE_DOS_HEADER));
  IMAGE_DOS_HEADER dos;
  // Copied out rather than read through a cast pointer, because the string's buffer promises no
  // alignment for the header structures.
  std::memcpy(&dos, bayt.data(), sizeof dos);
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  const auto pe = static_cast<std::size_t>(dos.e_lfanew);
  ASSERT_LE(pe + sizeof(IMAGE_NT_HEADERS64), bayt.size());
  IMAGE_NT_HEADERS64 nt;
  std::memcpy(&nt, bayt.data() + pe, sizeof nt);
  EXPECT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
  EXPECT_EQ(nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);

  DWORD tur = 0;
  // The system's own verdict on the same file: the call fails for a file that is not an executable
  // and otherwise puts its kind in tur.
  ASSERT_TRUE(GetBinaryTypeW(kurulum.c_str(), &tur)) << GetLastError();
  EXPECT_EQ(tur, static_cast<DWORD>(SCS_64BIT_BINARY));
}

// Maps the installer for each test and lets it go afterwards, so its resources are read without
// running it. A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use
// modul_ without checking it.
class KurulumKaynaklari : public ::testing::Test {
 protected:
  void SetUp() override {
    // With these flags neither the entry point runs nor are imported DLLs loaded; the resource
    // calls work on the handle all the same.
    modul_ = LoadLibraryExW(kurulum.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(modul_, nullptr) << "açılamadı, hata " << GetLastError();
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when there is no module to free.
    if (modul_ != nullptr) FreeLibrary(modul_);
  }
  // Gives a copy of one resource's bytes, which stays valid after the module is freed. A resource
  // that is missing or cannot be loaded comes back empty, so callers check for that first.
  std::string kaynak(LPCWSTR ad, LPCWSTR tur) const {
    HRSRC bilgi = FindResourceW(modul_, ad, tur);
    if (bilgi == nullptr) return {};
    HGLOBAL yuklu = LoadResource(modul_, bilgi);
    const void* veri = yuklu ? LockResource(yuklu) : nullptr;
    if (veri == nullptr) return {};
    return std::string(static_cast<const char*>(veri), SizeofResource(modul_, bilgi));
  }
  HMODULE modul_ = nullptr;
};

TEST_F(KurulumKaynaklari, YukseltmeIstemez) {
  // Resource 1 is where Windows looks for the manifest of an executable.
  const std::string manifest = kaynak(MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_FALSE(manifest.empty());
  // A plain text search: the attribute must be written exactly so, with double quotes. The two
  // searches after it rule out a second, elevating level elsewhere in the text.
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
  EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos) << manifest;
  EXPECT_EQ(manifest.find("highestAvailable"), std::string::npos) << manifest;
}

// The first icon group, the one Explorer shows: the application icon's six
// sizes, not the installer framework's own.
TEST_F(KurulumKaynaklari, UygulamaSimgesi) {
  std::vector<std::wstring> gruplar;
  // The callback returns FALSE after the first name, which stops the enumeration and makes the
  // call itself return FALSE; that is why the size of the list is checked and not the result. The
  // lambda captures nothing, as it must to become a C callback, so the list travels in the
  // LONG_PTR.
  EnumResourceNamesW(
      modul_, RT_GROUP_ICON,
      [](HMODULE, LPCWSTR, LPWSTR ad, LONG_PTR liste) -> BOOL {
        auto* g = reinterpret_cast<std::vector<std::wstring>*>(liste);
        // A resource is named by a number or by a text. Number 103 is kept as "#103"; a text is
        // copied, since its pointer is good only during the callback.
        g->push_back(IS_INTRESOURCE(ad) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(ad)) : ad);
        return FALSE;
      },
      reinterpret_cast<LONG_PTR>(&gruplar));
  ASSERT_EQ(gruplar.size(), 1u);
  const std::wstring& ad = gruplar[0];
  // Turns the kept name back into what FindResourceW takes: "#103" loses its "#", stoi gives 103,
  // and MAKEINTRESOURCEW makes the numeric name of it.
  const std::string grup =
      kaynak(ad[0] == L'#' ? MAKEINTRESOURCEW(std::stoi(ad.substr(1))) : ad.c_str(), RT_GROUP_ICON);
  // The group starts with three WORDs, six bytes in all, the last of which, at offset 4, is the
  // number of images.
  ASSERT_GE(grup.size(), 6u);
  WORD adet = 0;
  std::memcpy(&adet, grup.data() + 4, sizeof adet);
  EXPECT_EQ(adet, 6);
  std::vector<int> boyutlar;
  // Each entry takes 14 bytes, and the bound keeps a count larger than the data from reading past
  // the end. Six entries need 6 + 14 * 6 = 90 bytes.
  for (WORD i = 0; i < adet && 6u + 14u * (i + 1u) <= grup.size(); ++i) {
    // The width is the first byte of an entry; 256 does not fit in a byte and is stored as 0.
    const auto genislik = static_cast<unsigned char>(grup[6 + 14 * i]);
    boyutlar.push_back(genislik == 0 ? 256 : genislik);
  }
  // The order of the images in the group does not matter, but a size that occurs twice stays in
  // the list and fails the comparison.
  std::sort(boyutlar.begin(), boyutlar.end());
  EXPECT_EQ(boyutlar, (std::vector<int>{16, 24, 32, 48, 64, 256}));
}

// Looks up one text by a path such as \StringFileInfo\041f04e6\ProductName. A missing or empty
// entry gives "(yok)", which then shows in the failure message.
std::wstring surum_metni(const std::vector<char>& blok, const std::wstring& ceviri, const wchar_t* ad) {
  void* deger = nullptr;
  UINT uzunluk = 0;
  const std::wstring yol = L"\\StringFileInfo\\" + ceviri + L"\\" + ad;
  if (!VerQueryValueW(blok.data(), yol.c_str(), &deger, &uzunluk) || uzunluk == 0) return L"(yok)";
  // The length counts the terminating zero: "Norel Vivoze" is reported as 13, and 12 characters
  // are kept.
  return std::wstring(static_cast<const wchar_t*>(deger), uzunluk - 1);
}

// UTF-8 for the failure messages, which GoogleTest prints as narrow text. The first call measures,
// the second fills; for an empty text both return 0 and the result is empty.
std::string dar(const std::wstring& metin) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, metin.data(), static_cast<int>(metin.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string sonuc(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, metin.data(), static_cast<int>(metin.size()), sonuc.data(), n, nullptr, nullptr);
  return sonuc;
}

TEST(KurulumSurumu, SurumBilgisi) {
  DWORD tutamak = 0;
  const DWORD boyut = GetFileVersionInfoSizeW(kurulum.c_str(), &tutamak);
  ASSERT_GT(boyut, 0u) << GetLastError();
  std::vector<char> blok(boyut);
  ASSERT_TRUE(GetFileVersionInfoW(kurulum.c_str(), 0, boyut, blok.data()));

  VS_FIXEDFILEINFO* sabit = nullptr;
  UINT uzunluk = 0;
  // The pointers VerQueryValueW hands out lead into blok, so blok must outlive them.
  ASSERT_TRUE(VerQueryValueW(blok.data(), L"\\", reinterpret_cast<void**>(&sabit), &uzunluk));
  std::wstring surum = kSurum;
  unsigned sayi[4] = {0, 0, 0, 0};
  // A number that is not there stays 0, as the fourth always does. For "1.4.2" the high part is (1
  // << 16) | 4 = 65540 and the low part 2 << 16 = 131072.
  swscanf(surum.c_str(), L"%u.%u.%u", &sayi[0], &sayi[1], &sayi[2]);
  EXPECT_EQ(sabit->dwFileVersionMS, (sayi[0] << 16) | sayi[1]);
  EXPECT_EQ(sabit->dwFileVersionLS, (sayi[2] << 16) | sayi[3]);
  EXPECT_EQ(sabit->dwProductVersionMS, (sayi[0] << 16) | sayi[1]);
  EXPECT_EQ(sabit->dwProductVersionLS, (sayi[2] << 16) | sayi[3]);

  // Turkish (041f); the installer framework names Turkish's ANSI code page
  // (1254) beside it, the strings themselves are UTF-16 either way.
  struct Ceviri {
    WORD dil, kod_sayfasi;
  }* ceviri = nullptr;
  ASSERT_TRUE(VerQueryValueW(blok.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&ceviri), &uzunluk));
  ASSERT_GE(uzunluk, sizeof(Ceviri));
  EXPECT_EQ(ceviri->dil, 0x041f);
  wchar_t anahtar[16];
  // The texts are filed under language and code page as eight hex digits: 0x041f and 1254 give
  // "041f04e6". Taking the code page from the file keeps the lookup in step with it.
  swprintf(anahtar, 16, L"%04x%04x", ceviri->dil, ceviri->kod_sayfasi);

  const struct {
    const wchar_t* ad;
    std::wstring beklenen;
  } metinler[] = {
      {L"ProductName", L"Norel Vivoze"},
      {L"CompanyName", L"Norel Vivoze"},
      {L"FileDescription", L"Norel Vivoze kurulumu"},
      {L"FileVersion", surum},
      {L"ProductVersion", surum},
      {L"OriginalFilename", L"NorelVivoze-" + surum + L"-kurulum.exe"},
  };
  // EXPECT rather than ASSERT, so one run reports every text that differs.
  for (const auto& m : metinler)
    EXPECT_EQ(dar(surum_metni(blok, anahtar, m.ad)), dar(m.beklenen)) << dar(m.ad);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Checked after InitGoogleTest, which takes its own flags out of argv; what remains must be the
  // program's name and the installer's path.
  if (argc != 2) {
    fprintf(stderr, "kullanım: win_kurulum_pe_test KURULUM.exe\n");
    return 2;
  }
  kurulum = argv[1];
  return RUN_ALL_TESTS();
}
