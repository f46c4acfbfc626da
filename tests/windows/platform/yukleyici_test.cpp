// The launcher's own WebView2 loader (win.webview2_yukleyici.hpp) against
// the SDK package's WebView2Loader.dll as the reference: for each state of
// the Wine prefix (no runtime, the installed runtime's key in HKCU or in
// HKLM's 32-bit view, both, the folder variable, a runtime whose DLL is
// missing) both must load the same EmbeddedBrowserWebView.dll, or both fail.
// The runtime is the tests' stand-in (tests/windows/platform/webview2_sahte), copied
// into folders of its own per state. A loader keeps the DLL it loaded, so
// each attempt runs in a child process of this program:
//   win_yukleyici_test --cocuk bizim|referans USER-DATA-FOLDER
// which prints "hr=<HRESULT> tamam=<completion HRESULT or -> dll=<path or ->".
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/windows/win.com.hpp"
#include "platform/windows/win.webview2_yukleyici.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kAnahtar =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr const wchar_t* kDegisken = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
constexpr const wchar_t* kSurum = L"140.0.3485.44";  // the stand-in's version resource

std::wstring program;

// ------------------------------------------------------------ child

// The path of the runtime DLL loaded in this process, or "-".
std::string yuklu_dll() {
  HANDLE anlik = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
  if (anlik == INVALID_HANDLE_VALUE) return "?";
  MODULEENTRY32W m{};
  m.dwSize = sizeof m;
  std::string bulunan = "-";
  for (BOOL var = Module32FirstW(anlik, &m); var; var = Module32NextW(anlik, &m)) {
    if (_wcsicmp(m.szModule, L"EmbeddedBrowserWebView.dll") == 0) bulunan = fs::path(m.szExePath).string();
  }
  CloseHandle(anlik);
  return bulunan;
}

int cocuk(const std::wstring& tur, const std::wstring& veri_klasoru) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
  bool bitti = false;
  HRESULT tamam = E_PENDING;
  auto isleyici = norel::kabuk::wv2::isleyici<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, [&](HRESULT hr, ICoreWebView2Environment*) {
        bitti = true;
        tamam = hr;
        return S_OK;
      });
  HRESULT hr;
  if (tur == L"bizim") {
    hr = norel::kabuk::wv2::yukleyici_ile_kur(nullptr, veri_klasoru.c_str(), nullptr, isleyici.get());
  } else {
    HMODULE referans = LoadLibraryW(L"" NOREL_WEBVIEW2_YUKLEYICI);
    if (!referans) return 4;
    auto kur = reinterpret_cast<norel::kabuk::wv2::OrtamKurucu>(
        reinterpret_cast<void*>(GetProcAddress(referans, "CreateCoreWebView2EnvironmentWithOptions")));
    if (!kur) return 5;
    hr = kur(nullptr, veri_klasoru.c_str(), nullptr, isleyici.get());
  }
  // The completion comes through this thread's messages.
  const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (SUCCEEDED(hr) && !bitti && std::chrono::steady_clock::now() < son) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    if (!bitti) MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  char tamam_metni[16] = "-";
  if (bitti) std::snprintf(tamam_metni, sizeof tamam_metni, "%08lX", static_cast<unsigned long>(tamam));
  std::printf("hr=%08lX tamam=%s dll=%s\n", static_cast<unsigned long>(hr), tamam_metni, yuklu_dll().c_str());
  std::fflush(stdout);
  // The stand-in's objects live in a DLL that stays: leave without tearing down.
  ExitProcess(0);
}

// ------------------------------------------------------------ parent

struct Sonuc {
  bool basarili = false;  // found and created an environment
  std::string dll;        // lower case
  std::string satir;
};

Sonuc cocuk_calistir(const wchar_t* tur, const fs::path& veri) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE oku = nullptr, yaz = nullptr;
  EXPECT_TRUE(CreatePipe(&oku, &yaz, &sa, 0));
  SetHandleInformation(oku, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = yaz;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  std::wstring satir = L"\"" + program + L"\" --cocuk " + tur + L" \"" + veri.wstring() + L"\"";
  PROCESS_INFORMATION pi{};
  const BOOL basladi = CreateProcessW(nullptr, satir.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  CloseHandle(yaz);
  Sonuc s;
  if (!basladi) {
    ADD_FAILURE() << "CreateProcess " << GetLastError();
    CloseHandle(oku);
    return s;
  }
  char tampon[4096];
  DWORD n = 0;
  while (ReadFile(oku, tampon, sizeof tampon, &n, nullptr) && n > 0) s.satir.append(tampon, n);
  CloseHandle(oku);
  WaitForSingleObject(pi.hProcess, 60'000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  while (!s.satir.empty() && (s.satir.back() == '\n' || s.satir.back() == '\r')) s.satir.pop_back();
  const auto dll = s.satir.find("dll=");
  s.dll = dll == std::string::npos ? "?" : s.satir.substr(dll + 4);
  for (char& c : s.dll) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::replace(s.dll.begin(), s.dll.end(), '/', '\\');
  s.basarili = s.satir.starts_with("hr=00000000 tamam=00000000") && s.dll != "-";
  return s;
}

void anahtar_yaz(HKEY kok, REGSAM gorunum, const fs::path& klasor) {
  HKEY a = nullptr;
  ASSERT_EQ(RegCreateKeyExW(kok, kAnahtar, 0, nullptr, 0, KEY_WRITE | gorunum, nullptr, &a, nullptr), ERROR_SUCCESS);
  const std::wstring deger = klasor.wstring();
  RegSetValueExW(a, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(deger.c_str()),
                 static_cast<DWORD>((deger.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(a);
}

void anahtarlari_sil() {
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kAnahtar, KEY_WOW64_32KEY, 0);
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kAnahtar, KEY_WOW64_64KEY, 0);
  RegDeleteKeyExW(HKEY_CURRENT_USER, kAnahtar, 0, 0);
}

// A runtime folder: <kok>\<version>\EBWebView\x64\EmbeddedBrowserWebView.dll
// as the installer lays it out, with or without its DLL.
fs::path calisma_zamani(const fs::path& kok, bool dll_ile) {
  const fs::path klasor = kok / kSurum;
  fs::create_directories(klasor / "EBWebView" / "x64");
  if (dll_ile) {
    fs::copy_file(fs::path(L"" NOREL_SAHTE_KOK) / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll",
                  klasor / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll", fs::copy_options::overwrite_existing);
  }
  return klasor;
}

std::string beklenen_dll(const fs::path& klasor) {
  std::string s = (klasor / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll").string();
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

enum class Nerede { yok, hklm, hkcu, degisken };

struct Durum {
  const char* ad;
  bool hklm, hkcu;       // keys to the runtimes of those names
  bool degisken;         // the variable to a runtime folder of its own
  bool dll_eksik;        // the runtime the state points at first has no DLL
  Nerede beklenen;
};

class Yukleyici : public ::testing::TestWithParam<Durum> {
 protected:
  void SetUp() override {
    wchar_t gecici[MAX_PATH];
    GetTempPathW(MAX_PATH, gecici);
    kok_ = fs::path(gecici) / ("norel_yukleyici_" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(kok_);
    anahtarlari_sil();
    SetEnvironmentVariableW(kDegisken, nullptr);
  }
  void TearDown() override {
    anahtarlari_sil();
    SetEnvironmentVariableW(kDegisken, nullptr);
    std::error_code hata;
    fs::remove_all(kok_, hata);
  }
  fs::path kok_;
};

TEST_P(Yukleyici, ReferanslaAyniCalismaZamani) {
  const Durum& d = GetParam();
  // The first place a state points at lacks the DLL when `dll_eksik`.
  const bool hklm_dll = !(d.dll_eksik && d.hklm && !d.degisken);
  const bool hkcu_dll = !(d.dll_eksik && d.hkcu && !d.hklm && !d.degisken);
  const fs::path hklm = calisma_zamani(kok_ / "hklm", hklm_dll);
  const fs::path hkcu = calisma_zamani(kok_ / "hkcu", hkcu_dll);
  const fs::path kendi = calisma_zamani(kok_ / "kendi", !(d.dll_eksik && d.degisken));
  if (d.hklm) anahtar_yaz(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, hklm);
  if (d.hkcu) anahtar_yaz(HKEY_CURRENT_USER, 0, hkcu);
  if (d.degisken) SetEnvironmentVariableW(kDegisken, kendi.c_str());

  const Sonuc bizim = cocuk_calistir(L"bizim", kok_ / "veri_bizim");
  const Sonuc referans = cocuk_calistir(L"referans", kok_ / "veri_referans");
  std::printf("  bizim:    %s\n  referans: %s\n", bizim.satir.c_str(), referans.satir.c_str());
  EXPECT_EQ(bizim.basarili, referans.basarili);
  EXPECT_EQ(bizim.dll, referans.dll);
  switch (d.beklenen) {
    case Nerede::yok:
      EXPECT_FALSE(bizim.basarili);
      EXPECT_EQ(bizim.dll, "-");
      break;
    case Nerede::hklm:
      EXPECT_TRUE(bizim.basarili);
      EXPECT_EQ(bizim.dll, beklenen_dll(hklm));
      break;
    case Nerede::hkcu:
      EXPECT_TRUE(bizim.basarili);
      EXPECT_EQ(bizim.dll, beklenen_dll(hkcu));
      break;
    case Nerede::degisken:
      EXPECT_TRUE(bizim.basarili);
      EXPECT_EQ(bizim.dll, beklenen_dll(kendi));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    OnekDurumlari, Yukleyici,
    ::testing::Values(Durum{"calisma_zamani_yok", false, false, false, false, Nerede::yok},
                      Durum{"hkcu", false, true, false, false, Nerede::hkcu},
                      Durum{"hklm", true, false, false, false, Nerede::hklm},
                      Durum{"hklm_once", true, true, false, false, Nerede::hklm},
                      Durum{"degisken_once", true, true, true, false, Nerede::degisken},
                      Durum{"hklm_dll_eksik_hkcu_var", true, true, false, true, Nerede::hkcu},
                      Durum{"degisken_dll_eksik", true, false, true, true, Nerede::yok}),
    [](const auto& bilgi) { return std::string(bilgi.param.ad); });

}  // namespace

int wmain(int argc, wchar_t** argv) {
  wchar_t yol[MAX_PATH * 2];
  program.assign(yol, GetModuleFileNameW(nullptr, yol, MAX_PATH * 2));
  if (argc == 4 && std::wstring(argv[1]) == L"--cocuk") return cocuk(argv[2], argv[3]);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
