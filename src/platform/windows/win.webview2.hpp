#pragma once
// The one way the WebView2 backend (win.pencere.cpp) reaches the browser
// runtime: a function with the signature of the SDK's
// CreateCoreWebView2EnvironmentWithOptions. By default it is the launcher's
// own loader (win.webview2_yukleyici.hpp), which finds the installed runtime
// and calls its EmbeddedBrowserWebView.dll; tests put a stand-in in its place
// before the application is created.
//
// What the backend asks of the runtime, in order. A failed HRESULT from any
// of the required calls ends the creation with the player's error text;
// optional calls that fail (E_NOTIMPL included) leave one diagnostic line on
// stderr and nothing else.
//   required: the environment (this function and its completion),
//     ICoreWebView2Environment::CreateCoreWebView2Controller, the controller's
//     get_CoreWebView2, put_Bounds and put_IsVisible, ICoreWebView2::get_Settings,
//     the settings of ICoreWebView2Settings (script on, dialogs, dev tools,
//     context menus, zoom, status bar, host objects), AddWebResourceRequestedFilter
//     and add_WebResourceRequested, AddScriptToExecuteOnDocumentCreated (and its
//     completion), add_NavigationStarting, add_FrameNavigationStarting,
//     add_NewWindowRequested, add_WebMessageReceived, add_NavigationCompleted,
//     add_ProcessFailed, Navigate, ExecuteScript, the environment's
//     CreateWebResourceResponse;
//   optional (QueryInterface may fail): ICoreWebView2Settings3 (browser
//     accelerator keys), ICoreWebView2Settings4 (autofill, password saving),
//     ICoreWebView2Settings5 (pinch zoom), ICoreWebView2Settings6 (swipe),
//     ICoreWebView2Controller2 (DefaultBackgroundColor),
//     ICoreWebView2Controller4 (AllowExternalDrop), ICoreWebView2_4
//     (add_DownloadStarting), add_PermissionRequested,
//     ICoreWebView2Controller::add_ZoomFactorChanged.
// Every call is made on the thread that created the application (an STA),
// and every handler is registered once, when the view is created.
//
// Test hooks of the launcher executable (read from the environment):
//   NOREL_MESAJ_KUTUSU_DOSYASI  a file path: the start-up error box's text is
//                               written there (UTF-8, title line first, then
//                               the text) instead of showing the box.
#include <windows.h>
// The SDK's header, restored by scripts/kur.sh (never committed).
#include <WebView2.h>

namespace norel::kabuk::wv2 {

using OrtamKurucu = HRESULT(STDMETHODCALLTYPE*)(PCWSTR tarayici_klasoru, PCWSTR kullanici_verisi_klasoru,
                                                 ICoreWebView2EnvironmentOptions* secenekler,
                                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* bitti);

// The function the backend creates its environment with; the loader's
// `yukleyici_ile_kur` until a test replaces it.
OrtamKurucu ortam_kurucu();

// Replaces it (null brings the loader back) and returns the one before. Call
// before uygulama_olustur; an application already created keeps its view.
OrtamKurucu ortam_kurucusunu_degistir(OrtamKurucu yeni);

// The variable of the message-box hook above.
inline constexpr const wchar_t* kMesajKutusuDosyasi = L"NOREL_MESAJ_KUTUSU_DOSYASI";

}  // namespace norel::kabuk::wv2
