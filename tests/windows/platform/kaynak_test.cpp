// The Windows resources of a built executable, read back through the calls
// the shell and the loader use: the icon group 32512 (its six images, and
// LoadImage of it), the manifest as an activation context (run level, the
// common controls it brings in, the code page setting), and the version
// information against the project's version.
//   win_kaynak_test PROGRAM.exe   (run under Wine by ctest)
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

std::wstring program;  // the executable under test, from the command line

// The version string of project() and its numbers.
constexpr const char* kSurum = NOREL_SURUM;
std::vector<unsigned> surum_sayilari() {
  std::vector<unsigned> sayilar{0};
  for (const char* c = kSurum; *c != '\0'; ++c) {
    if (*c == '.')
      sayilar.push_back(0);
    else
      sayilar.back() = sayilar.back() * 10 + static_cast<unsigned>(*c - '0');
  }
  while (sayilar.size() < 4) sayilar.push_back(0);
  return sayilar;
}

std::wstring genis(const std::string& utf8) {
  std::wstring sonuc(utf8.size(), L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), sonuc.data(),
                                    static_cast<int>(sonuc.size()));
  sonuc.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return sonuc;
}

// The bytes of one resource of the module, empty when it has none.
std::string kaynak(HMODULE modul, LPCWSTR ad, LPCWSTR tur) {
  HRSRC bilgi = FindResourceW(modul, ad, tur);
  if (bilgi == nullptr) return {};
  HGLOBAL yuklu = LoadResource(modul, bilgi);
  const void* veri = yuklu ? LockResource(yuklu) : nullptr;
  if (veri == nullptr) return {};
  return std::string(static_cast<const char*>(veri), SizeofResource(modul, bilgi));
}

class Kaynaklar : public ::testing::Test {
 protected:
  void SetUp() override {
    modul_ = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(modul_, nullptr) << "açılamadı, hata " << GetLastError();
  }
  void TearDown() override {
    if (modul_ != nullptr) FreeLibrary(modul_);
  }
  HMODULE modul_ = nullptr;
};

#pragma pack(push, 2)
struct GrupBasligi {
  WORD ayrilmis, tur, adet;
};
struct GrupGirdisi {
  BYTE genislik, yukseklik, renk, ayrilmis;
  WORD duzlem, bit;
  DWORD bayt;
  WORD kimlik;
};
#pragma pack(pop)

// Six images: 16 to 64 pixels as 32-bit bitmaps, 256 pixels as PNG; each
// image resource is as long as the group says and of the size it says.
TEST_F(Kaynaklar, SimgeGrubu) {
  const std::string grup = kaynak(modul_, MAKEINTRESOURCEW(32512), RT_GROUP_ICON);
  ASSERT_GE(grup.size(), sizeof(GrupBasligi)) << "simge grubu 32512 yok";
  GrupBasligi baslik;
  std::memcpy(&baslik, grup.data(), sizeof baslik);
  EXPECT_EQ(baslik.tur, 1);
  ASSERT_EQ(grup.size(), sizeof baslik + baslik.adet * sizeof(GrupGirdisi));
  std::set<unsigned> boyutlar;
  for (WORD i = 0; i < baslik.adet; ++i) {
    GrupGirdisi g;
    std::memcpy(&g, grup.data() + sizeof baslik + i * sizeof g, sizeof g);
    const unsigned boyut = g.genislik == 0 ? 256 : g.genislik;
    SCOPED_TRACE(boyut);
    boyutlar.insert(boyut);
    EXPECT_EQ(g.yukseklik == 0 ? 256u : g.yukseklik, boyut);
    EXPECT_EQ(g.bit, 32);
    const std::string resim = kaynak(modul_, MAKEINTRESOURCEW(g.kimlik), RT_ICON);
    ASSERT_EQ(resim.size(), g.bayt);
    if (boyut == 256) {
      ASSERT_GE(resim.size(), 24u);
      EXPECT_EQ(resim.substr(0, 8), "\x89PNG\r\n\x1a\n");
      // IHDR: width and height, big-endian.
      auto buyuk_sonlu = [&](std::size_t at) {
        return (std::uint32_t{static_cast<unsigned char>(resim[at])} << 24) |
               (std::uint32_t{static_cast<unsigned char>(resim[at + 1])} << 16) |
               (std::uint32_t{static_cast<unsigned char>(resim[at + 2])} << 8) |
               std::uint32_t{static_cast<unsigned char>(resim[at + 3])};
      };
      EXPECT_EQ(buyuk_sonlu(16), 256u);
      EXPECT_EQ(buyuk_sonlu(20), 256u);
    } else {
      BITMAPINFOHEADER bmp;
      ASSERT_GE(resim.size(), sizeof bmp);
      std::memcpy(&bmp, resim.data(), sizeof bmp);
      EXPECT_EQ(bmp.biSize, sizeof bmp);
      EXPECT_EQ(bmp.biWidth, static_cast<LONG>(boyut));
      EXPECT_EQ(bmp.biHeight, static_cast<LONG>(2 * boyut));  // colour and mask
      EXPECT_EQ(bmp.biBitCount, 32);
    }
  }
  EXPECT_EQ(boyutlar, (std::set<unsigned>{16, 24, 32, 48, 64, 256}));

  // What a window class and the shell do with it: the system picks the
  // image for the size asked and makes an icon of it.
  for (int boyut : {16, 32, 48, 256}) {
    SCOPED_TRACE(boyut);
    HICON simge = static_cast<HICON>(LoadImageW(modul_, MAKEINTRESOURCEW(32512), IMAGE_ICON, boyut, boyut, 0));
    ASSERT_NE(simge, nullptr) << "LoadImage, hata " << GetLastError();
    ICONINFO bilgi{};
    ASSERT_TRUE(GetIconInfo(simge, &bilgi));
    BITMAP renk{};
    ASSERT_NE(bilgi.hbmColor, nullptr);
    ASSERT_NE(GetObjectW(bilgi.hbmColor, sizeof renk, &renk), 0);
    EXPECT_EQ(renk.bmWidth, boyut);
    EXPECT_EQ(renk.bmHeight, boyut);
    DeleteObject(bilgi.hbmColor);
    DeleteObject(bilgi.hbmMask);
    DestroyIcon(simge);
  }
}

// The manifest as the loader reads it at start: an activation context made
// from the executable's resource 1 says "as invoker" without UI access,
// brings in version 6 of the common controls and asks for UTF-8 as the ANSI
// code page.
TEST_F(Kaynaklar, Manifest) {
  EXPECT_FALSE(kaynak(modul_, MAKEINTRESOURCEW(1), RT_MANIFEST).empty()) << "manifest kaynağı yok";

  ACTCTXW tanim{};
  tanim.cbSize = sizeof tanim;
  tanim.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  tanim.lpSource = program.c_str();
  tanim.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE baglam = CreateActCtxW(&tanim);
  ASSERT_NE(baglam, INVALID_HANDLE_VALUE) << "CreateActCtx, hata " << GetLastError();

  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION duzey{};
  ASSERT_TRUE(QueryActCtxW(0, baglam, nullptr, RunlevelInformationInActivationContext, &duzey, sizeof duzey, nullptr))
      << GetLastError();
  EXPECT_EQ(duzey.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
  EXPECT_EQ(duzey.UiAccess, 0u);

  wchar_t kod_sayfasi[32] = {};
  SIZE_T yazilan = 0;
  ASSERT_TRUE(QueryActCtxSettingsW(0, baglam, L"http://schemas.microsoft.com/SMI/2019/WindowsSettings",
                                   L"activeCodePage", kod_sayfasi, 32, &yazilan))
      << GetLastError();
  EXPECT_STREQ(kod_sayfasi, L"UTF-8");

  // comctl32 loaded inside the context is the side-by-side assembly of
  // version 6, not the one of the system folder. (Its DllGetVersion cannot
  // tell: Wine's copy there answers 5.81 as well.)
  ULONG_PTR cerez = 0;
  ASSERT_TRUE(ActivateActCtx(baglam, &cerez));
  HMODULE denetimler = LoadLibraryW(L"comctl32.dll");
  ASSERT_NE(denetimler, nullptr);
  std::wstring yol(1024, L'\0');
  yol.resize(GetModuleFileNameW(denetimler, yol.data(), static_cast<DWORD>(yol.size())));
  CharLowerBuffW(yol.data(), static_cast<DWORD>(yol.size()));
  EXPECT_NE(yol.find(L"\\winsxs\\"), std::wstring::npos) << testing::PrintToString(yol);
  EXPECT_NE(yol.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."), std::wstring::npos)
      << testing::PrintToString(yol);
  FreeLibrary(denetimler);
  DeactivateActCtx(0, cerez);
  ReleaseActCtx(baglam);
}

// Per-monitor DPI awareness, version 2 first, from the same manifest.
TEST_F(Kaynaklar, DpiFarkindaligi) {
  ACTCTXW tanim{};
  tanim.cbSize = sizeof tanim;
  tanim.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  tanim.lpSource = program.c_str();
  tanim.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE baglam = CreateActCtxW(&tanim);
  ASSERT_NE(baglam, INVALID_HANDLE_VALUE) << "CreateActCtx, hata " << GetLastError();
  const std::pair<const wchar_t*, const wchar_t*> ayarlar[] = {
      {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"},
      {L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"},
  };
  std::wstring okunan[2];
  for (int i = 0; i < 2; ++i) {
    wchar_t deger[64] = {};
    SIZE_T yazilan = 0;
    EXPECT_TRUE(QueryActCtxSettingsW(0, baglam, ayarlar[i].first, ayarlar[i].second, deger, 64, &yazilan))
        << GetLastError();
    okunan[i] = deger;
  }
  EXPECT_EQ(okunan[0], L"PerMonitorV2, PerMonitor");
  EXPECT_EQ(okunan[1], L"true/pm");
  ReleaseActCtx(baglam);
}

// The image itself: 64-bit, the subsystem of its kind (window or console),
// and every DLL it imports one of the system's own, so that the one file
// starts on any Windows with nothing beside it.
TEST(Calistirilabilir, MimariAltSistemVeIceAktarimlar) {
  HMODULE modul = LoadLibraryExW(program.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(modul, nullptr) << "yüklenemedi, hata " << GetLastError();
  const auto* taban = reinterpret_cast<const unsigned char*>(modul);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(taban);
  ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(taban + dos->e_lfanew);
  ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
  ASSERT_EQ(nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
  EXPECT_EQ(nt->OptionalHeader.Subsystem, NOREL_ALT_SISTEM);

  wchar_t sistem[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(sistem, MAX_PATH), 0u);
  const auto& dizin = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  ASSERT_NE(dizin.VirtualAddress, 0u);
  std::vector<std::string> dll_ler;
  for (auto* g = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(taban + dizin.VirtualAddress); g->Name != 0; ++g) {
    const std::string ad = reinterpret_cast<const char*>(taban + g->Name);
    dll_ler.push_back(ad);
    SCOPED_TRACE(ad);
    const std::wstring yol = std::wstring(sistem) + L"\\" + genis(ad);
    const DWORD ozellik = GetFileAttributesW(yol.c_str());
    EXPECT_TRUE(ozellik != INVALID_FILE_ATTRIBUTES && !(ozellik & FILE_ATTRIBUTE_DIRECTORY))
        << "sistem klasöründe yok: " << testing::PrintToString(yol);
  }
  EXPECT_FALSE(dll_ler.empty());
  FreeLibrary(modul);
}

// The version block: numbers and texts from project(), language neutral
// with the Unicode code page.
TEST_F(Kaynaklar, SurumBilgisi) {
  DWORD bos = 0;
  const DWORD boyut = GetFileVersionInfoSizeW(program.c_str(), &bos);
  ASSERT_GT(boyut, 0u) << "sürüm bilgisi yok, hata " << GetLastError();
  std::vector<char> blok(boyut);
  ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, boyut, blok.data()));

  VS_FIXEDFILEINFO* sabit = nullptr;
  UINT uzunluk = 0;
  ASSERT_TRUE(VerQueryValueW(blok.data(), L"\\", reinterpret_cast<void**>(&sabit), &uzunluk));
  ASSERT_EQ(uzunluk, sizeof *sabit);
  EXPECT_EQ(sabit->dwSignature, 0xFEEF04BDu);
  const auto s = surum_sayilari();
  EXPECT_EQ(sabit->dwFileVersionMS, (s[0] << 16) | s[1]);
  EXPECT_EQ(sabit->dwFileVersionLS, (s[2] << 16) | s[3]);
  EXPECT_EQ(sabit->dwProductVersionMS, (s[0] << 16) | s[1]);
  EXPECT_EQ(sabit->dwProductVersionLS, (s[2] << 16) | s[3]);
  EXPECT_EQ(sabit->dwFileType, static_cast<DWORD>(VFT_APP));

  WORD* ceviri = nullptr;
  ASSERT_TRUE(VerQueryValueW(blok.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&ceviri), &uzunluk));
  ASSERT_EQ(uzunluk, 4u);
  EXPECT_EQ(ceviri[0], 0x0000);  // language neutral
  EXPECT_EQ(ceviri[1], 1200);    // Unicode

  const std::pair<const wchar_t*, std::string> metinler[] = {
      {L"FileVersion", kSurum},         {L"ProductVersion", kSurum},          {L"CompanyName", "Norel Vivoze"},
      {L"ProductName", "Norel Vivoze"}, {L"FileDescription", NOREL_ACIKLAMA},
  };
  for (const auto& [ad, beklenen] : metinler) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(ad)));
    wchar_t* deger = nullptr;
    const std::wstring yol = std::wstring(L"\\StringFileInfo\\000004b0\\") + ad;
    ASSERT_TRUE(VerQueryValueW(blok.data(), yol.c_str(), reinterpret_cast<void**>(&deger), &uzunluk));
    EXPECT_EQ(std::wstring(deger), genis(beklenen));
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "kullanım: win_kaynak_test PROGRAM.exe\n");
    return 2;
  }
  program = argv[1];
  return RUN_ALL_TESTS();
}
