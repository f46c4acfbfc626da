// The stand-in WebView2 runtime itself, before any shell uses it: Microsoft's
// WebView2Loader.dll from the SDK finds it (folder argument, the variable)
// and creates an environment through it; the environment, controller and
// view answer QueryInterface for every version, unimplemented methods say
// E_NOTIMPL and are recorded, completions come through the message queue
// (never from inside the call), and the page's resource request reads back
// the answer given to WebResourceRequested byte for byte.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <filesystem>
#include <thread>

#include "sahte_yardimci.hpp"

using namespace sahte_test;

namespace {

using OrtamKur = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

// Backslashes: Microsoft's loader takes "Z:/..." for a relative path.
std::wstring windows_yolu(std::string_view yol) {
  std::wstring w = genis(yol);
  // GetFullPath-style tidying is not done here: only the separators change, one character for one,
  // so "Z:/a/b" becomes "Z:\a\b".
  for (wchar_t& c : w)
    if (c == L'/') c = L'\\';
  return w;
}

// Converted once, before the tests run, and used both as the folder argument and as the value of
// the environment variable.
const std::wstring kKok = windows_yolu(NOREL_SAHTE_KOK);

// GetTempPathW's result already ends in a backslash, so the name is appended directly. The process
// id keeps parallel runs apart, while repeated calls in one process give the same folder;
// CreateDirectoryW then fails because it exists, which does no harm.
std::wstring gecici_klasor(const wchar_t* ad) {
  wchar_t yol[MAX_PATH];
  GetTempPathW(MAX_PATH, yol);
  std::wstring k = std::wstring(yol) + ad + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(k.c_str(), nullptr);
  return k;
}

// An environment through Microsoft's loader: the HRESULT of the call, then of
// the completion, and the environment.
struct OrtamSonucu {
  // Both start as failures, so a completion that never arrives cannot read as S_OK.
  HRESULT cagri = E_FAIL, tamamlanma = E_FAIL;
  bool icerde_cagrildi = false;
  // Holds a reference that whoever receives the struct has to release.
  ICoreWebView2Environment* ortam = nullptr;
};

// A null folder leaves the loader to look at the environment variable. If the DLL does not load,
// the result goes back with its failure codes and a null environment.
OrtamSonucu ortam_kur(const wchar_t* klasor) {
  OrtamSonucu s;
  HMODULE yukleyici = LoadLibraryW(genis(NOREL_WEBVIEW2_YUKLEYICI).c_str());
  EXPECT_NE(yukleyici, nullptr) << NOREL_WEBVIEW2_YUKLEYICI;
  if (!yukleyici) return s;
  auto kur = reinterpret_cast<OrtamKur>(
      reinterpret_cast<void*>(GetProcAddress(yukleyici, "CreateCoreWebView2EnvironmentWithOptions")));
  // cagri_bitti turns true only after the loader's call has returned. A handler run from inside
  // that call still sees false and records icerde_cagrildi as true; one run later by the message
  // loop records false.
  bool geldi = false, cagri_bitti = false;
  auto* isleyici = new Isleyici<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                                ICoreWebView2Environment*>(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, [&](HRESULT hr, ICoreWebView2Environment* o) {
        s.icerde_cagrildi = !cagri_bitti;
        s.tamamlanma = hr;
        // The pointer is only lent for the length of the callback, so it needs its own reference
        // to outlive it.
        if (o) o->AddRef();
        s.ortam = o;
        geldi = true;
        return S_OK;
      });
  s.cagri = kur(klasor, gecici_klasor(L"sahte-veri-").c_str(), nullptr, isleyici);
  cagri_bitti = true;
  isleyici->Release();
  // The handler writes to this function's locals by reference, so the wait has to end before they
  // go out of scope. A failed call is not waited for.
  if (SUCCEEDED(s.cagri)) EXPECT_TRUE(pompala([&] { return geldi; }));
  return s;
}

struct Bulma {
  const char* ad;
  bool klasor_argumani;
};

class SahteYukleyici : public testing::TestWithParam<Bulma> {};

TEST_P(SahteYukleyici, MicrosoftunYukleyicisiOrtamKurar) {
  const Bulma& b = GetParam();
  if (!b.klasor_argumani) SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", kKok.c_str());
  const std::size_t once = denetim() ? denetim()->satir_sayisi() : 0;
  OrtamSonucu s = ortam_kur(b.klasor_argumani ? kKok.c_str() : nullptr);
  // Cleared before the first ASSERT, which would leave the test early and let the variable reach
  // later cases.
  SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr);
  ASSERT_EQ(s.cagri, S_OK);
  ASSERT_EQ(s.tamamlanma, S_OK);
  EXPECT_FALSE(s.icerde_cagrildi) << "tamamlanma çağrının içinden geldi";
  ASSERT_NE(s.ortam, nullptr);
  LPWSTR surum = nullptr;
  ASSERT_EQ(s.ortam->get_BrowserVersionString(&surum), S_OK);
  EXPECT_EQ(utf8(surum), NOREL_SAHTE_SURUM);
  // The getter allocates the string with the COM task allocator and the caller frees it.
  CoTaskMemFree(surum);
  s.ortam->Release();
  bool kuruldu = false;
  for (const Satir& satir : kayit(once)) {
    if (satir.alanlar.size() >= 2 && satir.alanlar[1] == "CreateWebViewEnvironmentWithOptionsInternal") {
      kuruldu = true;
      EXPECT_EQ(satir.is_parcacigi, GetCurrentThreadId());
    }
  }
  EXPECT_TRUE(kuruldu);
}

INSTANTIATE_TEST_SUITE_P(Bulmalar, SahteYukleyici,
                         testing::Values(Bulma{"klasor_argumani", true}, Bulma{"ortam_degiskeni", false}),
                         [](const auto& b) { return std::string(b.param.ad); });

// A top-level window for the controller.
HWND pencere_ac() {
  // The class stays registered for the whole process, so from the second fixture on RegisterClassW
  // fails and CreateWindowExW uses the existing class. Without WS_VISIBLE the window stays hidden.
  WNDCLASSW sinif{};
  sinif.lpfnWndProc = DefWindowProcW;
  sinif.hInstance = GetModuleHandleW(nullptr);
  sinif.lpszClassName = L"SahteTestPenceresi";
  RegisterClassW(&sinif);
  return CreateWindowExW(0, sinif.lpszClassName, L"Deneme", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                         sinif.hInstance, nullptr);
}

// Builds environment, window, controller and view in that order, as each step needs the earlier
// ones. GoogleTest calls TearDown even after a fatal failure in SetUp, so the members start null
// and are checked before release.
struct Gorunumlu : testing::Test {
  ICoreWebView2Environment* ortam = nullptr;
  ICoreWebView2Controller* denetleyici = nullptr;
  ICoreWebView2* gorunum = nullptr;
  HWND pencere = nullptr;

  void SetUp() override {
    OrtamSonucu s = ortam_kur(kKok.c_str());
    ASSERT_NE(s.ortam, nullptr);
    ortam = s.ortam;
    pencere = pencere_ac();
    ASSERT_NE(pencere, nullptr);
    bool geldi = false;
    auto* isleyici =
        new Isleyici<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>(
            IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, [&](HRESULT hr, ICoreWebView2Controller* d) {
              EXPECT_EQ(hr, S_OK);
              if (d) d->AddRef();
              denetleyici = d;
              geldi = true;
              return S_OK;
            });
    ASSERT_EQ(ortam->CreateCoreWebView2Controller(pencere, isleyici), S_OK);
    // No message has been pumped since the call, so a completion already here would have come from
    // inside it.
    EXPECT_FALSE(geldi);
    isleyici->Release();
    ASSERT_TRUE(pompala([&] { return geldi; }));
    ASSERT_NE(denetleyici, nullptr);
    ASSERT_EQ(denetleyici->get_CoreWebView2(&gorunum), S_OK);
  }
  void TearDown() override {
    // Undone from the view outwards: the controller is closed before its reference is dropped, and
    // its parent window is destroyed last.
    if (gorunum) gorunum->Release();
    if (denetleyici) {
      denetleyici->Close();
      denetleyici->Release();
    }
    if (ortam) ortam->Release();
    if (pencere) DestroyWindow(pencere);
  }
};

TEST_F(Gorunumlu, ArayuzlerVeUygulanmayanlar) {
  // Every version of the view's, the settings' and the controller's interfaces.
  const IID* surumler[] = {&IID_ICoreWebView2_2, &IID_ICoreWebView2_4, &IID_ICoreWebView2_13, &IID_ICoreWebView2_22,
                           &IID_ICoreWebView2_28};
  for (const IID* iid : surumler) {
    IUnknown* u = nullptr;
    EXPECT_EQ(gorunum->QueryInterface(*iid, reinterpret_cast<void**>(&u)), S_OK);
    if (u) u->Release();
  }
  for (const IID* iid : {&IID_ICoreWebView2Controller2, &IID_ICoreWebView2Controller4}) {
    IUnknown* u = nullptr;
    EXPECT_EQ(denetleyici->QueryInterface(*iid, reinterpret_cast<void**>(&u)), S_OK);
    if (u) u->Release();
  }
  IUnknown* yok = nullptr;
  // An interface the view does not have must give the error and also leave the out pointer null,
  // as COM requires.
  EXPECT_EQ(gorunum->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&yok)), E_NOINTERFACE);
  EXPECT_EQ(yok, nullptr);

  const std::size_t once = denetim()->satir_sayisi();
  EXPECT_EQ(gorunum->CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_PNG, nullptr, nullptr), E_NOTIMPL);
  const auto satirlar = kayit(once);
  ASSERT_EQ(satirlar.size(), 1u);
  // The text up to the first tab is cut off, so only the fields after it are compared.
  EXPECT_EQ(satirlar[0].metin.substr(satirlar[0].metin.find('\t') + 1), "Gorunum\tE_NOTIMPL\t30");
}

// The page asks for a resource the test's WebResourceRequested handler answers.
TEST_F(Gorunumlu, KaynakYanitiBaytBaytOkunur) {
  // The event is raised only for addresses matching a filter, so the request to baska.ornek below
  // never reaches the handler.
  ASSERT_EQ(gorunum->AddWebResourceRequestedFilter(L"https://deneme.ornek/*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
            S_OK);
  // The explicit length keeps the bytes after the embedded zero; built from the literal alone, the
  // string would end after "a".
  const std::string govde("a\0b\xff\xfe", 5);
  EventRegistrationToken jeton{};
  auto* isleyici = new Isleyici<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                                ICoreWebView2WebResourceRequestedEventArgs*>(
      IID_ICoreWebView2WebResourceRequestedEventHandler,
      [&](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* a) {
        IStream* akis = SHCreateMemStream(reinterpret_cast<const BYTE*>(govde.data()), govde.size());
        ICoreWebView2WebResourceResponse* yanit = nullptr;
        ortam->CreateWebResourceResponse(akis, 203, L"Tamam", L"Content-Type: x/y\r\nX-Bir: iki", &yanit);
        a->put_Response(yanit);
        // The response was handed over by put_Response and the stream by
        // CreateWebResourceResponse, so the handler drops its own references to both.
        yanit->Release();
        akis->Release();
        return S_OK;
      });
  ASSERT_EQ(gorunum->add_WebResourceRequested(isleyici, &jeton), S_OK);
  isleyici->Release();

  Sonuc icerde, disarda;
  bool bitti = false;
  // The requests are answered by a handler that runs on the test's thread, which therefore has to
  // keep pumping messages while a second thread waits for the results.
  std::thread sayfa([&] {
    icerde = eylem("kaynak https://deneme.ornek/a.bin");
    disarda = eylem("kaynak https://baska.ornek/a.bin");
    bitti = true;
  });
  EXPECT_TRUE(pompala([&] { return bitti; }));
  sayfa.join();
  EXPECT_TRUE(icerde.ok);
  // The CRLF between the two headers reads back as a line feed, and an empty line separates the
  // headers from the five body bytes.
  EXPECT_EQ(icerde.metin, "203 Tamam\nContent-Type: x/y\nX-Bir: iki\n\n" + govde);
  EXPECT_EQ(disarda.metin.substr(0, 3), "-1 ");
  // The handler refers to this test's locals, so it is unregistered before they disappear;
  // TearDown releases the view only afterwards.
  gorunum->remove_WebResourceRequested(jeton);
}

}  // namespace
