// The environment, the controller, the web view and its child frame. Calls
// that complete later (controller creation, scripts, navigation) answer
// through the UI thread's queue, never from inside the call.
#include <memory>

#include "sahte.hpp"

namespace sahte {

// `alan` is evaluated only after the null check, so a string or reference made for the caller is
// not lost when there is nowhere to store it. The macro returns, so it has to be the last
// statement of a method.
#define SAHTE_GETIR(alan) \
  if (!cikti) return E_POINTER; \
  *cikti = (alan); \
  return S_OK

namespace {

// Position, then size instead of the far corner: left 10, top 20, right 810, bottom 620 gives
// "10,20,800x600".
std::string dikdortgen(RECT r) {
  return sayi(r.left) + "," + sayi(r.top) + "," + sayi(r.right - r.left) + "x" + sayi(r.bottom - r.top);
}

// Where the shell's window stands: its top-level title and client size.
void pencereyi_kaydet(HWND ebeveyn) {
  // GetAncestor yields null for a window that no longer exists; the given handle is used then, and
  // the rectangle stays zero if it cannot be read.
  HWND kok = GetAncestor(ebeveyn, GA_ROOT);
  wchar_t baslik[256] = L"";
  GetWindowTextW(kok ? kok : ebeveyn, baslik, 256);
  RECT istemci{};
  GetClientRect(kok ? kok : ebeveyn, &istemci);
  kaydet({"Pencere", utf8(baslik), dikdortgen(istemci), sayi(GetDpiForWindow(kok ? kok : ebeveyn))});
}

// Declared ahead because the method tables call these functions, while their definitions need the
// finished tables.
Gorunum* gorunum_olustur(Ortam* ortam);
Denetleyici* denetleyici_olustur(Ortam* ortam, HWND ebeveyn);

// ---------------------------------------------------------------- environment
ICoreWebView2Environment15Vtbl ortam_tablosu = [] {
  ICoreWebView2Environment15Vtbl t;
  tablo_doldur(t);
  t.CreateCoreWebView2Controller = [](auto* s, HWND ebeveyn,
                                      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* isleyici) -> HRESULT {
    kaydet({"Ortam", "CreateCoreWebView2Controller"});
    if (!isleyici) return E_POINTER;
    // A bad window fails the call itself, and the handler is then never invoked.
    if (!IsWindow(ebeveyn)) return E_INVALIDARG;
    Ortam* o = ben<Ortam>(s);
    auto* i = reinterpret_cast<IUnknown*>(isleyici);
    // The handler and the environment each get a reference that the queued job gives back, as the
    // caller may release both as soon as this returns.
    i->lpVtbl->AddRef(i);
    nesne_tut(o);
    kuyruga([o, i, ebeveyn] {
      Denetleyici* d = denetleyici_olustur(o, ebeveyn);
      kaydet({"Ortam", "denetleyici hazır"});
      // Recorded before the handler runs, so it shows the window as it stood before the shell got
      // its controller.
      pencereyi_kaydet(ebeveyn);
      tamamla(i, S_OK, d);
      // Drops the creation reference. If the handler took none of its own, the controller is
      // destroyed here and releases its view.
      nesne_birak(d);
      i->lpVtbl->Release(i);
      nesne_birak(o);
    });
    return S_OK;
  };
  t.CreateWebResourceResponse = [](auto*, IStream* icerik, int durum, LPCWSTR neden, LPCWSTR basliklar,
                                   ICoreWebView2WebResourceResponse** cikti) -> HRESULT {
    kaydet({"Ortam", "CreateWebResourceResponse", sayi(durum), utf8(neden), utf8(basliklar)});
    // Null strings are replaced because a std::wstring cannot be built from a null pointer.
    SAHTE_GETIR(reinterpret_cast<ICoreWebView2WebResourceResponse*>(
        yanit_olustur(icerik, durum, neden ? neden : L"", basliklar ? basliklar : L"")));
  };
  t.get_BrowserVersionString = [](auto*, LPWSTR* cikti) -> HRESULT {
    kaydet({"Ortam", "get_BrowserVersionString"});
    SAHTE_GETIR(com_metni(L"" NOREL_SAHTE_SURUM_W));
  };
  t.get_UserDataFolder = [](auto* s, LPWSTR* cikti) -> HRESULT {
    kaydet({"Ortam", "get_UserDataFolder"});
    SAHTE_GETIR(com_metni(ben<Ortam>(s)->kullanici_klasoru));
  };
  // Each use fills an add and a remove slot that keep handlers under the event's name. Nothing
  // fires by itself; someone has to call tetikle with the same name.
  SAHTE_OLAY(t, Ortam, NewBrowserVersionAvailable);
  SAHTE_OLAY(t, Ortam, BrowserProcessExited);
  SAHTE_OLAY(t, Ortam, ProcessInfosChanged);
  return t;
}();
// One table serves all these versions, since each interface only appends slots to the one before
// it. QueryInterface answers from this list, so a version missing here cannot be reached by the
// shell. Objects keep a pointer to the type, which therefore has to outlive them.
const Tur ortam_turu = tur_of<Ortam>(
    "Ortam", {&IID_ICoreWebView2Environment, &IID_ICoreWebView2Environment2, &IID_ICoreWebView2Environment3,
              &IID_ICoreWebView2Environment4, &IID_ICoreWebView2Environment5, &IID_ICoreWebView2Environment6,
              &IID_ICoreWebView2Environment7, &IID_ICoreWebView2Environment8, &IID_ICoreWebView2Environment9,
              &IID_ICoreWebView2Environment10, &IID_ICoreWebView2Environment11, &IID_ICoreWebView2Environment12,
              &IID_ICoreWebView2Environment13, &IID_ICoreWebView2Environment14, &IID_ICoreWebView2Environment15});

// ---------------------------------------------------------------- controller
ICoreWebView2Controller4Vtbl denetleyici_tablosu = [] {
  ICoreWebView2Controller4Vtbl t;
  tablo_doldur(t);
  t.get_IsVisible = [](auto* s, BOOL* cikti) -> HRESULT {
    kaydet({"Denetleyici", "get_IsVisible"});
    SAHTE_GETIR(ben<Denetleyici>(s)->gorunur);
  };
  t.put_IsVisible = [](auto* s, BOOL gorunur) -> HRESULT {
    kaydet({"Denetleyici", "put_IsVisible", gorunur ? "1" : "0"});
    ben<Denetleyici>(s)->gorunur = gorunur;
    return S_OK;
  };
  t.get_Bounds = [](auto* s, RECT* cikti) -> HRESULT {
    kaydet({"Denetleyici", "get_Bounds"});
    SAHTE_GETIR(ben<Denetleyici>(s)->sinirlar);
  };
  t.put_Bounds = [](auto* s, RECT sinirlar) -> HRESULT {
    kaydet({"Denetleyici", "put_Bounds", dikdortgen(sinirlar)});
    Denetleyici* d = ben<Denetleyici>(s);
    d->sinirlar = sinirlar;
    // A window record follows each bounds record, so a test can compare the bounds with the
    // parent's client size at that moment.
    pencereyi_kaydet(d->ebeveyn);
    return S_OK;
  };
  t.get_ZoomFactor = [](auto* s, double* cikti) -> HRESULT {
    kaydet({"Denetleyici", "get_ZoomFactor"});
    SAHTE_GETIR(ben<Denetleyici>(s)->yakinlik);
  };
  t.put_ZoomFactor = [](auto* s, double yakinlik) -> HRESULT {
    kaydet({"Denetleyici", "put_ZoomFactor", std::to_string(yakinlik)});
    ben<Denetleyici>(s)->yakinlik = yakinlik;
    return S_OK;
  };
  t.MoveFocus = [](auto*, COREWEBVIEW2_MOVE_FOCUS_REASON neden) -> HRESULT {
    kaydet({"Denetleyici", "MoveFocus", sayi(neden)});
    return S_OK;
  };
  t.get_ParentWindow = [](auto* s, HWND* cikti) -> HRESULT {
    kaydet({"Denetleyici", "get_ParentWindow"});
    SAHTE_GETIR(ben<Denetleyici>(s)->ebeveyn);
  };
  t.put_ParentWindow = [](auto* s, HWND ebeveyn) -> HRESULT {
    kaydet({"Denetleyici", "put_ParentWindow"});
    // Changes this controller only. son_ebeveyn keeps the window given at creation, and that is
    // where the "kapat" action looks for its root window.
    ben<Denetleyici>(s)->ebeveyn = ebeveyn;
    return S_OK;
  };
  t.NotifyParentWindowPositionChanged = [](auto*) -> HRESULT {
    kaydet({"Denetleyici", "NotifyParentWindowPositionChanged"});
    return S_OK;
  };
  // Closing releases nothing: the objects live on until their last reference goes. It marks the
  // view closed and takes it away from the page actions.
  t.Close = [](auto* s) -> HRESULT {
    kaydet({"Denetleyici", "Close"});
    Denetleyici* d = ben<Denetleyici>(s);
    if (d->gorunum) {
      d->gorunum->kapali = true;
      // Compared first, because a newer controller may have made its own view the active one, and
      // that one must stay.
      if (etkin_gorunum() == d->gorunum) etkin_gorunum() = nullptr;
    }
    return S_OK;
  };
  t.get_CoreWebView2 = [](auto* s, ICoreWebView2** cikti) -> HRESULT {
    kaydet({"Denetleyici", "get_CoreWebView2"});
    // Every call adds a reference to the view that the caller has to release.
    SAHTE_GETIR(ver<ICoreWebView2>(ben<Denetleyici>(s)->gorunum));
  };
  t.get_DefaultBackgroundColor = [](auto* s, COREWEBVIEW2_COLOR* cikti) -> HRESULT {
    kaydet({"Denetleyici", "get_DefaultBackgroundColor"});
    SAHTE_GETIR(ben<Denetleyici>(s)->arka_plan);
  };
  t.put_DefaultBackgroundColor = [](auto* s, COREWEBVIEW2_COLOR renk) -> HRESULT {
    char metin[16];
    // Alpha comes first: A 255, R 18, G 52, B 86 gives "FF123456". Eight digits and the terminator
    // fit well into the buffer.
    std::snprintf(metin, sizeof metin, "%02X%02X%02X%02X", renk.A, renk.R, renk.G, renk.B);
    kaydet({"Denetleyici", "put_DefaultBackgroundColor", metin});
    ben<Denetleyici>(s)->arka_plan = renk;
    return S_OK;
  };
  t.get_AllowExternalDrop = [](auto* s, BOOL* cikti) -> HRESULT {
    kaydet({"Denetleyici", "get_AllowExternalDrop"});
    SAHTE_GETIR(ben<Denetleyici>(s)->disaridan_birakma);
  };
  t.put_AllowExternalDrop = [](auto* s, BOOL izin) -> HRESULT {
    kaydet({"Denetleyici", "put_AllowExternalDrop", izin ? "1" : "0"});
    // Read by the "birak" action, which refuses a drop while this is off.
    ben<Denetleyici>(s)->disaridan_birakma = izin;
    return S_OK;
  };
  SAHTE_OLAY(t, Denetleyici, ZoomFactorChanged);
  SAHTE_OLAY(t, Denetleyici, MoveFocusRequested);
  SAHTE_OLAY(t, Denetleyici, GotFocus);
  SAHTE_OLAY(t, Denetleyici, LostFocus);
  SAHTE_OLAY(t, Denetleyici, AcceleratorKeyPressed);
  SAHTE_OLAY(t, Denetleyici, RasterizationScaleChanged);
  return t;
}();
const Tur denetleyici_turu =
    tur_of<Denetleyici>("Denetleyici", {&IID_ICoreWebView2Controller, &IID_ICoreWebView2Controller2,
                                        &IID_ICoreWebView2Controller3, &IID_ICoreWebView2Controller4});

// ---------------------------------------------------------------- frame
HRESULT betik_calistir(const char* nesne, const char* cerceve, LPCWSTR betik, IUnknown* isleyici) {
  kaydet({nesne, "ExecuteScript", cerceve, utf8(betik)});
  if (isleyici) {
    isleyici->lpVtbl->AddRef(isleyici);
    kuyruga([isleyici] {
      tamamla(isleyici, S_OK, static_cast<LPCWSTR>(L"null"));
      isleyici->lpVtbl->Release(isleyici);
    });
  }
  return S_OK;
}

// The frame has its own event source, so a message raised on the frame does not reach handlers
// added on the view.
ICoreWebView2Frame7Vtbl cerceve_tablosu = [] {
  ICoreWebView2Frame7Vtbl t;
  tablo_doldur(t);
  t.get_Name = [](auto* s, LPWSTR* cikti) -> HRESULT {
    kaydet({"Cerceve", "get_Name"});
    SAHTE_GETIR(com_metni(ben<Cerceve>(s)->ad));
  };
  t.IsDestroyed = [](auto*, BOOL* cikti) -> HRESULT {
    kaydet({"Cerceve", "IsDestroyed"});
    // A frame stays alive for as long as its view does, so the answer is fixed.
    SAHTE_GETIR(FALSE);
  };
  t.ExecuteScript = [](auto*, LPCWSTR betik, ICoreWebView2ExecuteScriptCompletedHandler* isleyici) {
    return betik_calistir("Cerceve", "alt", betik, reinterpret_cast<IUnknown*>(isleyici));
  };
  t.PostWebMessageAsJson = [](auto*, LPCWSTR json) -> HRESULT {
    kaydet({"Cerceve", "PostWebMessageAsJson", utf8(json)});
    return S_OK;
  };
  t.PostWebMessageAsString = [](auto*, LPCWSTR metin) -> HRESULT {
    kaydet({"Cerceve", "PostWebMessageAsString", utf8(metin)});
    return S_OK;
  };
  t.get_FrameId = [](auto* s, UINT32* cikti) -> HRESULT {
    kaydet({"Cerceve", "get_FrameId"});
    // The number passed to cerceve_olustur, which is 7 for the child frame that the page actions
    // make.
    SAHTE_GETIR(ben<Cerceve>(s)->no);
  };
  SAHTE_OLAY(t, Cerceve, NameChanged);
  SAHTE_OLAY(t, Cerceve, Destroyed);
  SAHTE_OLAY(t, Cerceve, NavigationStarting);
  SAHTE_OLAY(t, Cerceve, ContentLoading);
  SAHTE_OLAY(t, Cerceve, NavigationCompleted);
  SAHTE_OLAY(t, Cerceve, DOMContentLoaded);
  SAHTE_OLAY(t, Cerceve, WebMessageReceived);
  SAHTE_OLAY(t, Cerceve, PermissionRequested);
  SAHTE_OLAY(t, Cerceve, ScreenCaptureStarting);
  SAHTE_OLAY(t, Cerceve, FrameCreated);
  return t;
}();
const Tur cerceve_turu = tur_of<Cerceve>(
    "Cerceve", {&IID_ICoreWebView2Frame, &IID_ICoreWebView2Frame2, &IID_ICoreWebView2Frame3, &IID_ICoreWebView2Frame4,
                &IID_ICoreWebView2Frame5, &IID_ICoreWebView2Frame6, &IID_ICoreWebView2Frame7});

// ---------------------------------------------------------------- web view
ICoreWebView2_28Vtbl gorunum_tablosu = [] {
  ICoreWebView2_28Vtbl t;
  tablo_doldur(t);
  t.get_Settings = [](auto* s, ICoreWebView2Settings** cikti) -> HRESULT {
    kaydet({"Gorunum", "get_Settings"});
    SAHTE_GETIR(ver<ICoreWebView2Settings>(ben<Gorunum>(s)->ayarlar));
  };
  t.get_Source = [](auto* s, LPWSTR* cikti) -> HRESULT {
    kaydet({"Gorunum", "get_Source"});
    SAHTE_GETIR(com_metni(ben<Gorunum>(s)->kaynak));
  };
  t.Navigate = [](auto* s, LPCWSTR uri) -> HRESULT {
    Gorunum* g = ben<Gorunum>(s);
    // The last field shows whether the completion of an added script had been delivered when the
    // shell navigated, so a test can check that order.
    kaydet({"Gorunum", "Navigate", utf8(uri), g->betik_bildirildi ? "betik hazır" : "betik hazır değil"});
    if (!uri) return E_INVALIDARG;
    // Held until the navigation's own callback, not just until the job ends, because gezin may
    // finish later than the job.
    nesne_tut(g);
    kuyruga([g, hedef = std::wstring(uri)] {
      // `false` marks a navigation started by the shell; the "gezin" action of the page passes
      // `true`.
      gezin(g, hedef, false, [g](std::string sonuc) {
        kaydet({"Sahte", "gezinme bitti", sonuc});
        nesne_birak(g);
      });
    });
    return S_OK;
  };
  // Only the record is made: no navigation starts, no events fire and the source stays as it was.
  t.NavigateToString = [](auto*, LPCWSTR html) -> HRESULT {
    kaydet({"Gorunum", "NavigateToString", utf8(html)});
    return S_OK;
  };
  t.AddScriptToExecuteOnDocumentCreated = [](auto* s, LPCWSTR betik,
                                             ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* i) {
    Gorunum* g = ben<Gorunum>(s);
    // Ids count up from the number of stored scripts: the first gets "1", and with two in the list
    // the next gets "3".
    const std::wstring no = std::to_wstring(g->betikler.size() + 1);
    kaydet({"Gorunum", "AddScriptToExecuteOnDocumentCreated", utf8(betik)});
    // The script is in the list as soon as the call returns; only the report about it waits for
    // the queue.
    g->betikler.emplace_back(no, betik ? betik : L"");
    auto* isleyici = reinterpret_cast<IUnknown*>(i);
    if (isleyici) {
      isleyici->lpVtbl->AddRef(isleyici);
      nesne_tut(g);
      kuyruga([g, isleyici, no] {
        // Set before the handler is invoked, because the handler may call Navigate right away and
        // that call records this flag. Without a handler the flag is not touched.
        g->betik_bildirildi = true;
        kaydet({"Sahte", "betik eklendi", utf8(no.c_str())});
        // The pointer is good only during the call, as the string belongs to this job; the handler
        // must copy the id to keep it.
        tamamla(isleyici, S_OK, static_cast<LPCWSTR>(no.c_str()));
        isleyici->lpVtbl->Release(isleyici);
        nesne_birak(g);
      });
    }
    return S_OK;
  };
  t.RemoveScriptToExecuteOnDocumentCreated = [](auto* s, LPCWSTR no) -> HRESULT {
    kaydet({"Gorunum", "RemoveScriptToExecuteOnDocumentCreated", utf8(no)});
    auto& b = ben<Gorunum>(s)->betikler;
    // A null id matches nothing and is tested first, since comparing a string with a null pointer
    // is undefined. An unknown id also returns S_OK.
    std::erase_if(b, [no](auto& e) { return no && e.first == no; });
    return S_OK;
  };
  t.ExecuteScript = [](auto*, LPCWSTR betik, ICoreWebView2ExecuteScriptCompletedHandler* isleyici) {
    return betik_calistir("Gorunum", "ana", betik, reinterpret_cast<IUnknown*>(isleyici));
  };
  t.Reload = [](auto* s) -> HRESULT {
    Gorunum* g = ben<Gorunum>(s);
    kaydet({"Gorunum", "Reload", utf8(g->kaynak.c_str())});
    nesne_tut(g);
    kuyruga([g] {
      // The address is read when the job runs, not when Reload was called, so a change made by
      // earlier jobs in the queue counts.
      gezin(g, g->kaynak, false, [g](std::string sonuc) {
        kaydet({"Sahte", "yeniden yükleme bitti", sonuc});
        nesne_birak(g);
      });
    });
    return S_OK;
  };
  t.Stop = [](auto*) -> HRESULT {
    kaydet({"Gorunum", "Stop"});
    return S_OK;
  };
  t.PostWebMessageAsJson = [](auto*, LPCWSTR json) -> HRESULT {
    kaydet({"Gorunum", "PostWebMessageAsJson", utf8(json)});
    return S_OK;
  };
  t.PostWebMessageAsString = [](auto*, LPCWSTR metin) -> HRESULT {
    kaydet({"Gorunum", "PostWebMessageAsString", utf8(metin)});
    return S_OK;
  };
  t.get_BrowserProcessId = [](auto*, UINT32* cikti) -> HRESULT {
    kaydet({"Gorunum", "get_BrowserProcessId"});
    // No separate browser process exists here, so the host's own id is given.
    SAHTE_GETIR(GetCurrentProcessId());
  };
  // No history is kept, so going back and going forward both report as impossible.
  t.get_CanGoBack = [](auto*, BOOL* cikti) -> HRESULT {
    kaydet({"Gorunum", "get_CanGoBack"});
    SAHTE_GETIR(FALSE);
  };
  t.get_CanGoForward = [](auto*, BOOL* cikti) -> HRESULT {
    kaydet({"Gorunum", "get_CanGoForward"});
    SAHTE_GETIR(FALSE);
  };
  t.get_DocumentTitle = [](auto*, LPWSTR* cikti) -> HRESULT {
    kaydet({"Gorunum", "get_DocumentTitle"});
    SAHTE_GETIR(com_metni(L"Norel Vivoze"));
  };
  t.OpenDevToolsWindow = [](auto*) -> HRESULT {
    kaydet({"Gorunum", "OpenDevToolsWindow"});
    return S_OK;
  };
  t.AddWebResourceRequestedFilter = [](auto* s, LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT baglam) -> HRESULT {
    kaydet({"Gorunum", "AddWebResourceRequestedFilter", utf8(uri), sayi(baglam)});
    if (!uri) return E_INVALIDARG;
    // Stored as given, with the pattern text and the context as a pair; adding the same pair twice
    // keeps two entries.
    ben<Gorunum>(s)->suzgecler.emplace_back(uri, baglam);
    return S_OK;
  };
  t.RemoveWebResourceRequestedFilter = [](auto* s, LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT baglam) -> HRESULT {
    kaydet({"Gorunum", "RemoveWebResourceRequestedFilter", utf8(uri), sayi(baglam)});
    // Text and context must be equal to those given when adding; the pattern is not interpreted.
    // All equal entries go at once, even if the filter was added twice.
    std::erase_if(ben<Gorunum>(s)->suzgecler, [&](auto& e) { return uri && e.first == uri && e.second == baglam; });
    return S_OK;
  };
  t.AddWebResourceRequestedFilterWithRequestSourceKinds =
      [](auto* s, LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT baglam,
         COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS turler) -> HRESULT {
    kaydet({"Gorunum", "AddWebResourceRequestedFilterWithRequestSourceKinds", utf8(uri), sayi(baglam), sayi(turler)});
    if (!uri) return E_INVALIDARG;
    // Only the document bit counts. A filter for other source kinds alone is accepted and recorded
    // but not stored.
    if (turler & COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT)
      ben<Gorunum>(s)->suzgecler.emplace_back(uri, baglam);
    return S_OK;
  };
  t.get_Environment = [](auto* s, ICoreWebView2Environment** cikti) -> HRESULT {
    kaydet({"Gorunum", "get_Environment"});
    SAHTE_GETIR(ver<ICoreWebView2Environment>(ben<Gorunum>(s)->ortam));
  };
  // This getter and the ones for the status bar text and the frame id leave no record, unlike the
  // other getters of the view.
  t.get_IsMuted = [](auto*, BOOL* cikti) -> HRESULT { SAHTE_GETIR(FALSE); };
  t.put_IsMuted = [](auto*, BOOL sessiz) -> HRESULT {
    kaydet({"Gorunum", "put_IsMuted", sessiz ? "1" : "0"});
    return S_OK;
  };
  t.get_StatusBarText = [](auto*, LPWSTR* cikti) -> HRESULT { SAHTE_GETIR(com_metni(L"")); };
  t.get_FrameId = [](auto*, UINT32* cikti) -> HRESULT { SAHTE_GETIR(0u); };
  // These names are the keys under which handlers are kept. The page actions raise events by the
  // same text, so "NewWindowRequested" there must match the spelling here exactly.
  SAHTE_OLAY(t, Gorunum, NavigationStarting);
  SAHTE_OLAY(t, Gorunum, ContentLoading);
  SAHTE_OLAY(t, Gorunum, SourceChanged);
  SAHTE_OLAY(t, Gorunum, HistoryChanged);
  SAHTE_OLAY(t, Gorunum, NavigationCompleted);
  SAHTE_OLAY(t, Gorunum, FrameNavigationStarting);
  SAHTE_OLAY(t, Gorunum, FrameNavigationCompleted);
  SAHTE_OLAY(t, Gorunum, ScriptDialogOpening);
  SAHTE_OLAY(t, Gorunum, PermissionRequested);
  SAHTE_OLAY(t, Gorunum, ProcessFailed);
  SAHTE_OLAY(t, Gorunum, WebMessageReceived);
  SAHTE_OLAY(t, Gorunum, NewWindowRequested);
  SAHTE_OLAY(t, Gorunum, DocumentTitleChanged);
  SAHTE_OLAY(t, Gorunum, ContainsFullScreenElementChanged);
  SAHTE_OLAY(t, Gorunum, WebResourceRequested);
  SAHTE_OLAY(t, Gorunum, WindowCloseRequested);
  SAHTE_OLAY(t, Gorunum, WebResourceResponseReceived);
  SAHTE_OLAY(t, Gorunum, DOMContentLoaded);
  SAHTE_OLAY(t, Gorunum, FrameCreated);
  SAHTE_OLAY(t, Gorunum, DownloadStarting);
  SAHTE_OLAY(t, Gorunum, ClientCertificateRequested);
  SAHTE_OLAY(t, Gorunum, IsMutedChanged);
  SAHTE_OLAY(t, Gorunum, IsDocumentPlayingAudioChanged);
  SAHTE_OLAY(t, Gorunum, IsDefaultDownloadDialogOpenChanged);
  SAHTE_OLAY(t, Gorunum, BasicAuthenticationRequested);
  SAHTE_OLAY(t, Gorunum, ContextMenuRequested);
  SAHTE_OLAY(t, Gorunum, StatusBarTextChanged);
  SAHTE_OLAY(t, Gorunum, ServerCertificateErrorDetected);
  SAHTE_OLAY(t, Gorunum, FaviconChanged);
  SAHTE_OLAY(t, Gorunum, LaunchingExternalUriScheme);
  SAHTE_OLAY(t, Gorunum, NotificationReceived);
  SAHTE_OLAY(t, Gorunum, SaveAsUIShowing);
  SAHTE_OLAY(t, Gorunum, SaveFileSecurityCheckStarting);
  SAHTE_OLAY(t, Gorunum, ScreenCaptureStarting);
  return t;
}();
// Has to stand before gorunum_turu, which copies the list: objects of one file are initialised in
// the order they are written.
const std::vector<const IID*> gorunum_arayuzleri = {
    &IID_ICoreWebView2,    &IID_ICoreWebView2_2,  &IID_ICoreWebView2_3,  &IID_ICoreWebView2_4,  &IID_ICoreWebView2_5,
    &IID_ICoreWebView2_6,  &IID_ICoreWebView2_7,  &IID_ICoreWebView2_8,  &IID_ICoreWebView2_9,  &IID_ICoreWebView2_10,
    &IID_ICoreWebView2_11, &IID_ICoreWebView2_12, &IID_ICoreWebView2_13, &IID_ICoreWebView2_14, &IID_ICoreWebView2_15,
    &IID_ICoreWebView2_16, &IID_ICoreWebView2_17, &IID_ICoreWebView2_18, &IID_ICoreWebView2_19, &IID_ICoreWebView2_20,
    &IID_ICoreWebView2_21, &IID_ICoreWebView2_22, &IID_ICoreWebView2_23, &IID_ICoreWebView2_24, &IID_ICoreWebView2_25,
    &IID_ICoreWebView2_26, &IID_ICoreWebView2_27, &IID_ICoreWebView2_28};
const Tur gorunum_turu = tur_of<Gorunum>("Gorunum", gorunum_arayuzleri);

// The view owns its settings through their creation reference and takes a reference of its own to
// the environment, so the environment outlives every view made from it. The destructor gives both
// back.
Gorunum* gorunum_olustur(Ortam* ortam) {
  Gorunum* g = yeni<Gorunum>(&gorunum_tablosu, gorunum_turu);
  g->ayarlar = ayarlar_olustur();
  nesne_tut(ortam);
  g->ortam = ortam;
  return g;
}

// The controller owns the view through the view's creation reference, while the view points back
// without one. A reference in both directions would keep the pair alive forever.
Denetleyici* denetleyici_olustur(Ortam* ortam, HWND ebeveyn) {
  Denetleyici* d = yeni<Denetleyici>(&denetleyici_tablosu, denetleyici_turu);
  d->ebeveyn = ebeveyn;
  // Not cleared when the controller goes, so the "kapat" action can still find the window
  // afterwards.
  son_ebeveyn() = ebeveyn;
  d->gorunum = gorunum_olustur(ortam);
  d->gorunum->denetleyici = d;
  // With several controllers the page actions work on the newest view, since each creation
  // replaces the pointer.
  etkin_gorunum() = d->gorunum;
  return d;
}

}  // namespace

Gorunum::~Gorunum() {
  // The active pointer holds no reference, so it must not outlast the view. This covers a view
  // that is released without Close.
  if (etkin_gorunum() == this) etkin_gorunum() = nullptr;
  if (ayarlar) nesne_birak(ayarlar);
  if (cerceve) nesne_birak(cerceve);
  if (ortam) nesne_birak(ortam);
}

// The shell may still hold the view after its controller is gone, so the back pointer is cleared.
// That happens before the release, which may destroy the view.
Denetleyici::~Denetleyici() {
  if (gorunum) {
    gorunum->denetleyici = nullptr;
    nesne_birak(gorunum);
  }
}

// Returned by reference so that callers can assign to it; null until the first controller is made.
HWND& son_ebeveyn() {
  static HWND ebeveyn = nullptr;
  return ebeveyn;
}

// Holds no reference. Whoever starts work that outlives the current job has to take one, as
// eylem_calistir does. Null before the first view is made and after the active one is closed or
// destroyed.
Gorunum*& etkin_gorunum() {
  static Gorunum* gorunum = nullptr;
  return gorunum;
}

// The reference count starts at one and belongs to the caller, here the view that stores the
// frame.
Cerceve* cerceve_olustur(UINT32 no) {
  Cerceve* c = yeni<Cerceve>(&cerceve_tablosu, cerceve_turu);
  c->no = no;
  return c;
}

// The caller owns the first reference. Controllers being created and views add their own, so the
// environment stays alive after the creator has released it.
Ortam* ortam_olustur(std::wstring kullanici_klasoru) {
  Ortam* o = yeni<Ortam>(&ortam_tablosu, ortam_turu);
  o->kullanici_klasoru = std::move(kullanici_klasoru);
  return o;
}

}  // namespace sahte
