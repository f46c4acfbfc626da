#pragma once
// The launcher's own WebView2 loader, in place of the SDK's WebView2Loader:
// that one does not link statically with mingw-w64, and as a DLL beside the
// program it would stop the program from starting at all when missing. It
// finds the runtime where the SDK's loader does and calls the runtime's own
// entry point:
//   1. the folder in WEBVIEW2_BROWSER_EXECUTABLE_FOLDER (a fixed-version
//      runtime, or a test's stand-in), else
//   2. the installed Evergreen runtime: the value "EBWebView" of
//      SOFTWARE\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}
//      in HKLM (32-bit view) and then in HKCU;
// in that folder EBWebView\x64\EmbeddedBrowserWebView.dll, and its export
// CreateWebViewEnvironmentWithOptionsInternal. The DLL stays loaded for the
// life of the process, as the environment it creates lives in it.
#include <string>

#include "ortak/sonuc.hpp"
#include "platform/windows/win.webview2.hpp"

namespace norel::kabuk::wv2 {

struct CalismaZamani {
  std::wstring dll;  // ...\EBWebView\x64\EmbeddedBrowserWebView.dll
  bool kurulu;       // true: the installed runtime (registry); false: a folder of its own
};

// Where the runtime is; the player's text when there is none. Reads the
// environment and the registry, loads nothing.
ortak::Sonuc<CalismaZamani> calisma_zamani_bul();

// CreateCoreWebView2EnvironmentWithOptions by the rules above: a folder
// given as the first argument takes the place of the variable. The runtime's
// absence is HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), as the SDK's loader
// reports it; the completion handler is then not called.
HRESULT STDMETHODCALLTYPE yukleyici_ile_kur(PCWSTR tarayici_klasoru, PCWSTR kullanici_verisi_klasoru,
                                             ICoreWebView2EnvironmentOptions* secenekler,
                                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* bitti);

// The player's text for a runtime that is not there.
std::string calisma_zamani_yok_metni();

}  // namespace norel::kabuk::wv2
