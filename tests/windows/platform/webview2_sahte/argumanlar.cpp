// The stand-in's small objects: settings, the web resource request and
// response with their headers, and the arguments of the events.
#include "sahte.hpp"

namespace sahte {

// Expands to three statements, so it has to end a function body and can't sit under a brace-less
// if. It expects an out pointer named cikti in scope. The argument is evaluated after the null
// check, so a null cikti returns E_POINTER without calling com_metni or ver when those calls sit
// inside the argument.
#define SAHTE_GETIR(alan) \
  if (!cikti) return E_POINTER; \
  *cikti = (alan); \
  return S_OK

namespace {

// ---------------------------------------------------------------- settings
// One get/put pair of a BOOL setting, recorded as "put_<Ad> <0|1>".
#define SAHTE_AYAR(t, Ad)                                                   \
  (t).get_##Ad = [](auto* s, BOOL* cikti) -> HRESULT {                      \
    kaydet({"Ayarlar", "get_" #Ad});                                        \
    auto& d = ben<Ayarlar>(s)->degerler;                                    \
    SAHTE_GETIR(d.contains(#Ad) ? d[#Ad] : TRUE);                           \
  };                                                                        \
  (t).put_##Ad = [](auto* s, BOOL deger) -> HRESULT {                       \
    kaydet({"Ayarlar", "put_" #Ad, deger ? "1" : "0"});                     \
    ben<Ayarlar>(s)->degerler[#Ad] = deger;                                 \
    return S_OK;                                                            \
  }

// Built once, during static initialisation, by a lambda that is called on the spot. The slots are
// C function pointers, which the lambdas can fill because they capture nothing; all state comes
// from the object behind s. A factory called from another source file's static initialiser could
// run before this table is filled.
ICoreWebView2Settings9Vtbl ayar_tablosu = [] {
  ICoreWebView2Settings9Vtbl t;
  // t has no initialiser, so this call comes before the assignments: the slots set below then
  // replace whatever it wrote, not the reverse.
  tablo_doldur(t);
  // Each line fills both slots of one setting. The value lives in degerler under the setting's
  // name, and one that has not been put reads as TRUE. The contains test keeps a read from
  // inserting an entry through operator[], so after put_IsScriptEnabled(FALSE) the getter gives
  // FALSE while the untouched settings still give TRUE.
  SAHTE_AYAR(t, IsScriptEnabled);
  SAHTE_AYAR(t, IsWebMessageEnabled);
  SAHTE_AYAR(t, AreDefaultScriptDialogsEnabled);
  SAHTE_AYAR(t, IsStatusBarEnabled);
  SAHTE_AYAR(t, AreDevToolsEnabled);
  SAHTE_AYAR(t, AreDefaultContextMenusEnabled);
  SAHTE_AYAR(t, AreHostObjectsAllowed);
  SAHTE_AYAR(t, IsZoomControlEnabled);
  SAHTE_AYAR(t, IsBuiltInErrorPageEnabled);
  SAHTE_AYAR(t, AreBrowserAcceleratorKeysEnabled);
  SAHTE_AYAR(t, IsPasswordAutosaveEnabled);
  SAHTE_AYAR(t, IsGeneralAutofillEnabled);
  SAHTE_AYAR(t, IsPinchZoomEnabled);
  SAHTE_AYAR(t, IsSwipeNavigationEnabled);
  SAHTE_AYAR(t, IsReputationCheckingRequired);
  SAHTE_AYAR(t, IsNonClientRegionSupportEnabled);
  t.get_UserAgent = [](auto* s, LPWSTR* cikti) -> HRESULT {
    kaydet({"Ayarlar", "get_UserAgent"});
    SAHTE_GETIR(com_metni(ben<Ayarlar>(s)->kullanici_araci));
  };
  t.put_UserAgent = [](auto* s, LPCWSTR deger) -> HRESULT {
    kaydet({"Ayarlar", "put_UserAgent", utf8(deger)});
    // Assigning a null pointer to a std::wstring is undefined behaviour, so null is stored as the
    // empty string. The other string setters here do the same.
    ben<Ayarlar>(s)->kullanici_araci = deger ? deger : L"";
    return S_OK;
  };
  return t;
}();
// Settings9 derives from the earlier Settings interfaces, so its vtable begins with their slots in
// the same order. That is what lets one table answer for all nine IIDs; an IID from outside this
// chain would need a table of its own.
const Tur ayar_turu = tur_of<Ayarlar>(
    "Ayarlar", {&IID_ICoreWebView2Settings, &IID_ICoreWebView2Settings2, &IID_ICoreWebView2Settings3,
                &IID_ICoreWebView2Settings4, &IID_ICoreWebView2Settings5, &IID_ICoreWebView2Settings6,
                &IID_ICoreWebView2Settings7, &IID_ICoreWebView2Settings8, &IID_ICoreWebView2Settings9});

// ---------------------------------------------------------------- headers
bool ayni_ad(const std::wstring& a, const wchar_t* b) { return b && _wcsicmp(a.c_str(), b) == 0; }

// Shared by the request and response header tables; nesne is the name under which the call is
// recorded. Recording comes before the pointer check, so a call with a null cikti still shows in
// the record.
HRESULT baslik_getir(Basliklar* b, const char* nesne, LPCWSTR ad, LPWSTR* cikti) {
  kaydet({nesne, "GetHeader", utf8(ad)});
  if (!cikti) return E_POINTER;
  for (auto& [a, d] : b->satirlar) {
    // Names compare without regard to case and the first match wins. With rows "Set-Cookie: a" and
    // "set-cookie: b", asking for "SET-COOKIE" gives "a". A null name matches no row and ends in
    // the not-found result.
    if (ayni_ad(a, ad)) {
      *cikti = com_metni(d);
      return S_OK;
    }
  }
  *cikti = nullptr;
  // A missing header is a failed HRESULT with the out pointer set to null, so a caller can tell it
  // from a header that is present with an empty value, which gives S_OK and an empty string.
  return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

// Absence is a normal answer here: the call returns S_OK with FALSE, unlike baslik_getir, which
// fails for the same name.
HRESULT baslik_var(Basliklar* b, const char* nesne, LPCWSTR ad, BOOL* cikti) {
  kaydet({nesne, "Contains", utf8(ad)});
  if (!cikti) return E_POINTER;
  *cikti = FALSE;
  // The result is gathered with |= over all rows, so cikti must hold FALSE before the loop.
  // Duplicates leave it at 1, and an empty list or a null name leaves it FALSE.
  for (auto& [a, _] : b->satirlar) *cikti |= ayni_ad(a, ad);
  return S_OK;
}

// Request and response headers share the Basliklar type and the two lookup helpers. What differs
// is the table, the recorded object name and the Tur, so a Basliklar has to be created through the
// factory that matches its interface.
ICoreWebView2HttpRequestHeadersVtbl istek_basligi_tablosu = [] {
  ICoreWebView2HttpRequestHeadersVtbl t;
  tablo_doldur(t);
  t.GetHeader = [](auto* s, LPCWSTR ad, LPWSTR* cikti) {
    return baslik_getir(ben<Basliklar>(s), "IstekBasliklari", ad, cikti);
  };
  t.Contains = [](auto* s, LPCWSTR ad, BOOL* cikti) {
    return baslik_var(ben<Basliklar>(s), "IstekBasliklari", ad, cikti);
  };
  t.SetHeader = [](auto* s, LPCWSTR ad, LPCWSTR deger) -> HRESULT {
    kaydet({"IstekBasliklari", "SetHeader", utf8(ad), utf8(deger)});
    ben<Basliklar>(s)->satirlar.emplace_back(ad ? ad : L"", deger ? deger : L"");
    return S_OK;
  };
  return t;
}();
const Tur istek_basligi_turu = tur_of<Basliklar>("IstekBasliklari", {&IID_ICoreWebView2HttpRequestHeaders});

ICoreWebView2HttpResponseHeadersVtbl yanit_basligi_tablosu = [] {
  ICoreWebView2HttpResponseHeadersVtbl t;
  tablo_doldur(t);
  // Adds a row without looking for an existing one, so repeated names are kept in call order.
  // GetHeader then gives the earliest of them.
  t.AppendHeader = [](auto* s, LPCWSTR ad, LPCWSTR deger) -> HRESULT {
    kaydet({"YanitBasliklari", "AppendHeader", utf8(ad), utf8(deger)});
    ben<Basliklar>(s)->satirlar.emplace_back(ad ? ad : L"", deger ? deger : L"");
    return S_OK;
  };
  t.GetHeader = [](auto* s, LPCWSTR ad, LPWSTR* cikti) {
    return baslik_getir(ben<Basliklar>(s), "YanitBasliklari", ad, cikti);
  };
  t.Contains = [](auto* s, LPCWSTR ad, BOOL* cikti) {
    return baslik_var(ben<Basliklar>(s), "YanitBasliklari", ad, cikti);
  };
  return t;
}();
const Tur yanit_basligi_turu = tur_of<Basliklar>("YanitBasliklari", {&IID_ICoreWebView2HttpResponseHeaders});

// ---------------------------------------------------------------- request, response
ICoreWebView2WebResourceRequestVtbl istek_tablosu = [] {
  ICoreWebView2WebResourceRequestVtbl t;
  tablo_doldur(t);
  t.get_Uri = [](auto* s, LPWSTR* cikti) -> HRESULT {
    kaydet({"Istek", "get_Uri"});
    SAHTE_GETIR(com_metni(ben<Istek>(s)->uri));
  };
  t.get_Method = [](auto* s, LPWSTR* cikti) -> HRESULT {
    kaydet({"Istek", "get_Method"});
    SAHTE_GETIR(com_metni(ben<Istek>(s)->yontem));
  };
  // Requests carry no body: the stream is null and the call still succeeds, so callers have to
  // test the pointer and not just the HRESULT.
  t.get_Content = [](auto*, IStream** cikti) -> HRESULT {
    kaydet({"Istek", "get_Content"});
    SAHTE_GETIR(nullptr);
  };
  t.get_Headers = [](auto* s, ICoreWebView2HttpRequestHeaders** cikti) -> HRESULT {
    kaydet({"Istek", "get_Headers"});
    SAHTE_GETIR(ver<ICoreWebView2HttpRequestHeaders>(ben<Istek>(s)->basliklar));
  };
  return t;
}();
const Tur istek_turu = tur_of<Istek>("Istek", {&IID_ICoreWebView2WebResourceRequest});

ICoreWebView2WebResourceResponseVtbl yanit_tablosu = [] {
  ICoreWebView2WebResourceResponseVtbl t;
  tablo_doldur(t);
  t.get_Content = [](auto* s, IStream** cikti) -> HRESULT {
    kaydet({"Yanit", "get_Content"});
    IStream* icerik = ben<Yanit>(s)->icerik;
    // The caller receives its own reference and has to release it; the response keeps the one it
    // holds.
    if (icerik) icerik->lpVtbl->AddRef(icerik);
    SAHTE_GETIR(icerik);
  };
  t.put_Content = [](auto* s, IStream* icerik) -> HRESULT {
    kaydet({"Yanit", "put_Content"});
    Yanit* y = ben<Yanit>(s);
    // The new stream gains its reference before the old one loses its own. If the same stream is
    // put again while this object holds the last reference, the reverse order would destroy it
    // before it was stored. A null stream clears the content.
    if (icerik) icerik->lpVtbl->AddRef(icerik);
    if (y->icerik) y->icerik->lpVtbl->Release(y->icerik);
    y->icerik = icerik;
    return S_OK;
  };
  t.get_Headers = [](auto* s, ICoreWebView2HttpResponseHeaders** cikti) -> HRESULT {
    kaydet({"Yanit", "get_Headers"});
    SAHTE_GETIR(ver<ICoreWebView2HttpResponseHeaders>(ben<Yanit>(s)->basliklar));
  };
  t.get_StatusCode = [](auto* s, int* cikti) -> HRESULT {
    kaydet({"Yanit", "get_StatusCode"});
    SAHTE_GETIR(ben<Yanit>(s)->durum);
  };
  t.put_StatusCode = [](auto* s, int durum) -> HRESULT {
    kaydet({"Yanit", "put_StatusCode", sayi(durum)});
    ben<Yanit>(s)->durum = durum;
    return S_OK;
  };
  t.get_ReasonPhrase = [](auto* s, LPWSTR* cikti) -> HRESULT {
    kaydet({"Yanit", "get_ReasonPhrase"});
    SAHTE_GETIR(com_metni(ben<Yanit>(s)->neden));
  };
  t.put_ReasonPhrase = [](auto* s, LPCWSTR neden) -> HRESULT {
    kaydet({"Yanit", "put_ReasonPhrase", utf8(neden)});
    ben<Yanit>(s)->neden = neden ? neden : L"";
    return S_OK;
  };
  return t;
}();
const Tur yanit_turu = tur_of<Yanit>("Yanit", {&IID_ICoreWebView2WebResourceResponse});

// A string as the runtime's JSON of it.
std::wstring json_dizesi(std::wstring_view metin) {
  std::wstring j = L"\"";
  for (wchar_t c : metin) {
    if (c == L'"' || c == L'\\') {
      j += L'\\';
      j += c;
    } else if (c < 0x20) {
      // Eight units are enough: a backslash, the u, four hex digits and the terminator make seven,
      // and c is below 0x20 here, so four digits are not exceeded.
      wchar_t kac[8];
      swprintf(kac, 8, L"\\u%04x", static_cast<unsigned>(c));
      j += kac;
    } else {
      j += c;
    }
  }
  return j + L"\"";
}

// ---------------------------------------------------------------- event arguments
ICoreWebView2WebResourceRequestedEventArgs2Vtbl kaynak_istegi_tablosu = [] {
  ICoreWebView2WebResourceRequestedEventArgs2Vtbl t;
  tablo_doldur(t);
  t.get_Request = [](auto* s, ICoreWebView2WebResourceRequest** cikti) -> HRESULT {
    kaydet({"KaynakIstegi", "get_Request"});
    SAHTE_GETIR(ver<ICoreWebView2WebResourceRequest>(ben<KaynakIstegi>(s)->istek));
  };
  t.get_Response = [](auto* s, ICoreWebView2WebResourceResponse** cikti) -> HRESULT {
    kaydet({"KaynakIstegi", "get_Response"});
    SAHTE_GETIR(ver<ICoreWebView2WebResourceResponse>(ben<KaynakIstegi>(s)->yanit));
  };
  t.put_Response = [](auto* s, ICoreWebView2WebResourceResponse* yanit) -> HRESULT {
    kaydet({"KaynakIstegi", "put_Response"});
    KaynakIstegi* k = ben<KaynakIstegi>(s);
    Yanit* yeni_yanit = ben<Yanit>(yanit);
    // Same order as in the response's put_Content: hold the new object first, then let go of the
    // old one, so setting the current response again cannot free it. Reference counting goes
    // through nesne_tut and nesne_birak because the field holds the concrete Yanit, not an
    // interface pointer.
    if (yeni_yanit) nesne_tut(yeni_yanit);
    if (k->yanit) nesne_birak(k->yanit);
    k->yanit = yeni_yanit;
    return S_OK;
  };
  t.GetDeferral = [](auto* s, ICoreWebView2Deferral** cikti) -> HRESULT {
    kaydet({"KaynakIstegi", "GetDeferral"});
    KaynakIstegi* k = ben<KaynakIstegi>(s);
    // The deferral already exists, made by the factory together with the arguments. This call
    // marks it as taken and hands it out, so repeated calls refer to one and the same deferral.
    // The other events with a GetDeferral work alike.
    k->erteleme->alindi = true;
    SAHTE_GETIR(ver<ICoreWebView2Deferral>(k->erteleme));
  };
  t.get_ResourceContext = [](auto* s, COREWEBVIEW2_WEB_RESOURCE_CONTEXT* cikti) -> HRESULT {
    kaydet({"KaynakIstegi", "get_ResourceContext"});
    SAHTE_GETIR(ben<KaynakIstegi>(s)->baglam);
  };
  t.get_RequestedSourceKind = [](auto*, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS* cikti) -> HRESULT {
    kaydet({"KaynakIstegi", "get_RequestedSourceKind"});
    // The source kind is fixed at DOCUMENT whatever context the request was created with; baglam
    // affects get_ResourceContext alone.
    SAHTE_GETIR(COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT);
  };
  return t;
}();
const Tur kaynak_istegi_turu = tur_of<KaynakIstegi>(
    "KaynakIstegi", {&IID_ICoreWebView2WebResourceRequestedEventArgs, &IID_ICoreWebView2WebResourceRequestedEventArgs2});

ICoreWebView2NavigationStartingEventArgs3Vtbl gezinme_basliyor_tablosu = [] {
  ICoreWebView2NavigationStartingEventArgs3Vtbl t;
  tablo_doldur(t);
  t.get_Uri = [](auto* s, LPWSTR* cikti) -> HRESULT {
    kaydet({"GezinmeBasliyor", "get_Uri"});
    SAHTE_GETIR(com_metni(ben<GezinmeBasliyor>(s)->uri));
  };
  t.get_IsUserInitiated = [](auto* s, BOOL* cikti) -> HRESULT {
    kaydet({"GezinmeBasliyor", "get_IsUserInitiated"});
    SAHTE_GETIR(ben<GezinmeBasliyor>(s)->kullanici);
  };
  t.get_IsRedirected = [](auto*, BOOL* cikti) -> HRESULT {
    kaydet({"GezinmeBasliyor", "get_IsRedirected"});
    SAHTE_GETIR(FALSE);
  };
  t.get_Cancel = [](auto* s, BOOL* cikti) -> HRESULT {
    kaydet({"GezinmeBasliyor", "get_Cancel"});
    SAHTE_GETIR(ben<GezinmeBasliyor>(s)->iptal);
  };
  t.put_Cancel = [](auto* s, BOOL iptal) -> HRESULT {
    kaydet({"GezinmeBasliyor", "put_Cancel", iptal ? "1" : "0"});
    // The choice is just stored on the arguments. Nothing is stopped here; code that raises the
    // event has to read iptal after the handlers have run.
    ben<GezinmeBasliyor>(s)->iptal = iptal;
    return S_OK;
  };
  t.get_NavigationId = [](auto* s, UINT64* cikti) -> HRESULT {
    kaydet({"GezinmeBasliyor", "get_NavigationId"});
    SAHTE_GETIR(ben<GezinmeBasliyor>(s)->no);
  };
  t.get_NavigationKind = [](auto*, COREWEBVIEW2_NAVIGATION_KIND* cikti) -> HRESULT {
    kaydet({"GezinmeBasliyor", "get_NavigationKind"});
    SAHTE_GETIR(COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT);
  };
  return t;
}();
const Tur gezinme_basliyor_turu =
    tur_of<GezinmeBasliyor>("GezinmeBasliyor", {&IID_ICoreWebView2NavigationStartingEventArgs,
                                                &IID_ICoreWebView2NavigationStartingEventArgs2,
                                                &IID_ICoreWebView2NavigationStartingEventArgs3});

ICoreWebView2NavigationCompletedEventArgs2Vtbl gezinme_bitti_tablosu = [] {
  ICoreWebView2NavigationCompletedEventArgs2Vtbl t;
  tablo_doldur(t);
  t.get_IsSuccess = [](auto* s, BOOL* cikti) -> HRESULT {
    kaydet({"GezinmeBitti", "get_IsSuccess"});
    SAHTE_GETIR(ben<GezinmeBitti>(s)->basarili);
  };
  t.get_WebErrorStatus = [](auto* s, COREWEBVIEW2_WEB_ERROR_STATUS* cikti) -> HRESULT {
    kaydet({"GezinmeBitti", "get_WebErrorStatus"});
    // The status is derived from basarili and not from the HTTP code. A navigation created with
    // FALSE and 404 reports CONNECTION_ABORTED here and 404 from get_HttpStatusCode; a successful
    // one reports UNKNOWN.
    SAHTE_GETIR(ben<GezinmeBitti>(s)->basarili ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN
                                               : COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED);
  };
  t.get_NavigationId = [](auto* s, UINT64* cikti) -> HRESULT {
    kaydet({"GezinmeBitti", "get_NavigationId"});
    SAHTE_GETIR(ben<GezinmeBitti>(s)->no);
  };
  t.get_HttpStatusCode = [](auto* s, int* cikti) -> HRESULT {
    kaydet({"GezinmeBitti", "get_HttpStatusCode"});
    SAHTE_GETIR(ben<GezinmeBitti>(s)->http_durumu);
  };
  return t;
}();
const Tur gezinme_bitti_turu = tur_of<GezinmeBitti>(
    "GezinmeBitti", {&IID_ICoreWebView2NavigationCompletedEventArgs, &IID_ICoreWebView2NavigationCompletedEventArgs2});

// Content loading has no argument type of its own: it reuses GezinmeBitti for the navigation
// number and pairs it with this table. Its getters make no kaydet call, so reading these arguments
// leaves no entry in the call record.
ICoreWebView2ContentLoadingEventArgsVtbl icerik_yukleniyor_tablosu = [] {
  ICoreWebView2ContentLoadingEventArgsVtbl t;
  tablo_doldur(t);
  t.get_IsErrorPage = [](auto*, BOOL* cikti) -> HRESULT { SAHTE_GETIR(FALSE); };
  t.get_NavigationId = [](auto* s, UINT64* cikti) -> HRESULT { SAHTE_GETIR(ben<GezinmeBitti>(s)->no); };
  return t;
}();
// The C++ type is that of the completed event, but a separate Tur gives these objects their own
// name and IID list, so they do not pass for NavigationCompleted arguments.
const Tur icerik_yukleniyor_turu =
    tur_of<GezinmeBitti>("IcerikYukleniyor", {&IID_ICoreWebView2ContentLoadingEventArgs});

// Also backed by GezinmeBitti and also unrecorded. The navigation number is the one value a
// handler can read through this table.
ICoreWebView2DOMContentLoadedEventArgsVtbl dom_yuklendi_tablosu = [] {
  ICoreWebView2DOMContentLoadedEventArgsVtbl t;
  tablo_doldur(t);
  t.get_NavigationId = [](auto* s, UINT64* cikti) -> HRESULT { SAHTE_GETIR(ben<GezinmeBitti>(s)->no); };
  return t;
}();
const Tur dom_yuklendi_turu = tur_of<GezinmeBitti>("DomYuklendi", {&IID_ICoreWebView2DOMContentLoadedEventArgs});

ICoreWebView2NewWindowRequestedEventArgs3Vtbl yeni_pencere_tablosu = [] {
  ICoreWebView2NewWindowRequestedEventArgs3Vtbl t;
  tablo_doldur(t);
  t.get_Uri = [](auto* s, LPWSTR* cikti) -> HRESULT {
    kaydet({"YeniPencere", "get_Uri"});
    SAHTE_GETIR(com_metni(ben<YeniPencere>(s)->uri));
  };
  t.put_NewWindow = [](auto* s, ICoreWebView2* yeni_gorunum) -> HRESULT {
    kaydet({"YeniPencere", "put_NewWindow", yeni_gorunum ? "1" : "0"});
    YeniPencere* y = ben<YeniPencere>(s);
    // In the C form of the COM headers the interfaces are unrelated structs, so a static_cast is
    // not possible. The reinterpret_cast works because every COM vtable begins with the three
    // IUnknown slots, which is all that AddRef and Release need.
    auto* u = reinterpret_cast<IUnknown*>(yeni_gorunum);
    // The reference for the new view is taken before the old one is released, so putting the same
    // view twice does not drop it to zero. Null is allowed and clears the field.
    if (u) u->lpVtbl->AddRef(u);
    if (y->yeni) y->yeni->lpVtbl->Release(y->yeni);
    y->yeni = u;
    return S_OK;
  };
  t.get_NewWindow = [](auto* s, ICoreWebView2** cikti) -> HRESULT {
    kaydet({"YeniPencere", "get_NewWindow"});
    IUnknown* u = ben<YeniPencere>(s)->yeni;
    if (u) u->lpVtbl->AddRef(u);
    // Casting back is valid because put_NewWindow stored the ICoreWebView2 pointer itself. A
    // pointer obtained by querying for IUnknown could have a different vtable and must not be
    // stored in this field.
    SAHTE_GETIR(reinterpret_cast<ICoreWebView2*>(u));
  };
  t.put_Handled = [](auto* s, BOOL islendi) -> HRESULT {
    kaydet({"YeniPencere", "put_Handled", islendi ? "1" : "0"});
    ben<YeniPencere>(s)->islendi = islendi;
    return S_OK;
  };
  t.get_Handled = [](auto* s, BOOL* cikti) -> HRESULT {
    kaydet({"YeniPencere", "get_Handled"});
    SAHTE_GETIR(ben<YeniPencere>(s)->islendi);
  };
  t.get_IsUserInitiated = [](auto*, BOOL* cikti) -> HRESULT {
    kaydet({"YeniPencere", "get_IsUserInitiated"});
    SAHTE_GETIR(TRUE);
  };
  t.GetDeferral = [](auto* s, ICoreWebView2Deferral** cikti) -> HRESULT {
    kaydet({"YeniPencere", "GetDeferral"});
    YeniPencere* y = ben<YeniPencere>(s);
    y->erteleme->alindi = true;
    SAHTE_GETIR(ver<ICoreWebView2Deferral>(y->erteleme));
  };
  t.get_Name = [](auto*, LPWSTR* cikti) -> HRESULT {
    kaydet({"YeniPencere", "get_Name"});
    SAHTE_GETIR(com_metni(L""));
  };
  return t;
}();
// Supplies the IID list for yeni_pencere_olustur, which builds the Tur that the objects really
// use. A new interface version is therefore added here, while the way objects are deleted is set
// in ertelemeli.
const Tur yeni_pencere_turu = tur_of<YeniPencere>(
    "YeniPencere", {&IID_ICoreWebView2NewWindowRequestedEventArgs, &IID_ICoreWebView2NewWindowRequestedEventArgs2,
                    &IID_ICoreWebView2NewWindowRequestedEventArgs3});

ICoreWebView2PermissionRequestedEventArgs3Vtbl izin_tablosu = [] {
  ICoreWebView2PermissionRequestedEventArgs3Vtbl t;
  tablo_doldur(t);
  t.get_Uri = [](auto* s, LPWSTR* cikti) -> HRESULT {
    kaydet({"IzinIstegi", "get_Uri"});
    SAHTE_GETIR(com_metni(ben<IzinIstegi>(s)->uri));
  };
  t.get_PermissionKind = [](auto* s, COREWEBVIEW2_PERMISSION_KIND* cikti) -> HRESULT {
    kaydet({"IzinIstegi", "get_PermissionKind"});
    SAHTE_GETIR(ben<IzinIstegi>(s)->tur_);
  };
  t.get_IsUserInitiated = [](auto*, BOOL* cikti) -> HRESULT {
    kaydet({"IzinIstegi", "get_IsUserInitiated"});
    SAHTE_GETIR(TRUE);
  };
  t.get_State = [](auto* s, COREWEBVIEW2_PERMISSION_STATE* cikti) -> HRESULT {
    kaydet({"IzinIstegi", "get_State"});
    SAHTE_GETIR(ben<IzinIstegi>(s)->durum);
  };
  t.put_State = [](auto* s, COREWEBVIEW2_PERMISSION_STATE durum) -> HRESULT {
    // The state is recorded as its number, so an expected record has to hold the enum's numeric
    // value and not its name.
    kaydet({"IzinIstegi", "put_State", sayi(durum)});
    ben<IzinIstegi>(s)->durum = durum;
    return S_OK;
  };
  t.GetDeferral = [](auto* s, ICoreWebView2Deferral** cikti) -> HRESULT {
    kaydet({"IzinIstegi", "GetDeferral"});
    IzinIstegi* i = ben<IzinIstegi>(s);
    i->erteleme->alindi = true;
    SAHTE_GETIR(ver<ICoreWebView2Deferral>(i->erteleme));
  };
  t.get_Handled = [](auto* s, BOOL* cikti) -> HRESULT {
    kaydet({"IzinIstegi", "get_Handled"});
    SAHTE_GETIR(ben<IzinIstegi>(s)->islendi);
  };
  t.put_Handled = [](auto* s, BOOL islendi) -> HRESULT {
    kaydet({"IzinIstegi", "put_Handled", islendi ? "1" : "0"});
    ben<IzinIstegi>(s)->islendi = islendi;
    return S_OK;
  };
  return t;
}();
// As with the new-window event, the factory takes just the IID list from this Tur; created objects
// carry the one from ertelemeli.
const Tur izin_turu = tur_of<IzinIstegi>(
    "IzinIstegi", {&IID_ICoreWebView2PermissionRequestedEventArgs, &IID_ICoreWebView2PermissionRequestedEventArgs2,
                   &IID_ICoreWebView2PermissionRequestedEventArgs3});

ICoreWebView2DownloadStartingEventArgsVtbl indirme_tablosu = [] {
  ICoreWebView2DownloadStartingEventArgsVtbl t;
  tablo_doldur(t);
  t.get_Cancel = [](auto* s, BOOL* cikti) -> HRESULT {
    kaydet({"IndirmeBasliyor", "get_Cancel"});
    SAHTE_GETIR(ben<IndirmeBasliyor>(s)->iptal);
  };
  t.put_Cancel = [](auto* s, BOOL iptal) -> HRESULT {
    kaydet({"IndirmeBasliyor", "put_Cancel", iptal ? "1" : "0"});
    ben<IndirmeBasliyor>(s)->iptal = iptal;
    return S_OK;
  };
  t.get_ResultFilePath = [](auto* s, LPWSTR* cikti) -> HRESULT {
    kaydet({"IndirmeBasliyor", "get_ResultFilePath"});
    SAHTE_GETIR(com_metni(ben<IndirmeBasliyor>(s)->yol));
  };
  t.put_ResultFilePath = [](auto* s, LPCWSTR yol) -> HRESULT {
    kaydet({"IndirmeBasliyor", "put_ResultFilePath", utf8(yol)});
    // Replaces the path the factory preset. Null becomes an empty path and does not bring the
    // preset back.
    ben<IndirmeBasliyor>(s)->yol = yol ? yol : L"";
    return S_OK;
  };
  t.get_Handled = [](auto* s, BOOL* cikti) -> HRESULT {
    kaydet({"IndirmeBasliyor", "get_Handled"});
    SAHTE_GETIR(ben<IndirmeBasliyor>(s)->islendi);
  };
  t.put_Handled = [](auto* s, BOOL islendi) -> HRESULT {
    kaydet({"IndirmeBasliyor", "put_Handled", islendi ? "1" : "0"});
    ben<IndirmeBasliyor>(s)->islendi = islendi;
    return S_OK;
  };
  t.GetDeferral = [](auto* s, ICoreWebView2Deferral** cikti) -> HRESULT {
    kaydet({"IndirmeBasliyor", "GetDeferral"});
    IndirmeBasliyor* i = ben<IndirmeBasliyor>(s);
    i->erteleme->alindi = true;
    SAHTE_GETIR(ver<ICoreWebView2Deferral>(i->erteleme));
  };
  return t;
}();
// Lends its IID list to the Tur built in indirme_basliyor_olustur, which also knows how to release
// the deferral.
const Tur indirme_turu = tur_of<IndirmeBasliyor>("IndirmeBasliyor", {&IID_ICoreWebView2DownloadStartingEventArgs});

ICoreWebView2WebMessageReceivedEventArgs2Vtbl mesaj_tablosu = [] {
  ICoreWebView2WebMessageReceivedEventArgs2Vtbl t;
  tablo_doldur(t);
  t.get_Source = [](auto* s, LPWSTR* cikti) -> HRESULT {
    kaydet({"WebMesaji", "get_Source"});
    SAHTE_GETIR(com_metni(ben<WebMesaji>(s)->kaynak));
  };
  t.get_WebMessageAsJson = [](auto* s, LPWSTR* cikti) -> HRESULT {
    kaydet({"WebMesaji", "get_WebMessageAsJson"});
    WebMesaji* m = ben<WebMesaji>(s);
    // metin has two meanings, chosen by dize. If dize is true it is raw text and has to be quoted:
    // hi becomes "hi". If it is false it already is JSON, such as {"a":1}, and goes out unchanged;
    // quoting it would turn the object into a string.
    SAHTE_GETIR(com_metni(m->dize ? json_dizesi(m->metin) : m->metin));
  };
  // postMessage(string) gives the string; any other value E_INVALIDARG.
  t.TryGetWebMessageAsString = [](auto* s, LPWSTR* cikti) -> HRESULT {
    kaydet({"WebMesaji", "TryGetWebMessageAsString"});
    // Written out instead of using SAHTE_GETIR, because that macro ends in S_OK and this call has
    // to fail for messages that are not strings. On that failure the out pointer is still set, to
    // null.
    if (!cikti) return E_POINTER;
    WebMesaji* m = ben<WebMesaji>(s);
    *cikti = m->dize ? com_metni(m->metin) : nullptr;
    return m->dize ? S_OK : E_INVALIDARG;
  };
  return t;
}();
const Tur mesaj_turu = tur_of<WebMesaji>(
    "WebMesaji", {&IID_ICoreWebView2WebMessageReceivedEventArgs, &IID_ICoreWebView2WebMessageReceivedEventArgs2});

ICoreWebView2ProcessFailedEventArgs3Vtbl surec_hatasi_tablosu = [] {
  ICoreWebView2ProcessFailedEventArgs3Vtbl t;
  tablo_doldur(t);
  t.get_ProcessFailedKind = [](auto* s, COREWEBVIEW2_PROCESS_FAILED_KIND* cikti) -> HRESULT {
    kaydet({"SurecHatasi", "get_ProcessFailedKind"});
    SAHTE_GETIR(ben<SurecHatasi>(s)->tur_);
  };
  t.get_Reason = [](auto*, COREWEBVIEW2_PROCESS_FAILED_REASON* cikti) -> HRESULT {
    kaydet({"SurecHatasi", "get_Reason"});
    // The reason, the exit code and the empty description are the same for every failure; of the
    // values given to a handler, the kind alone varies, and it comes from the factory.
    SAHTE_GETIR(COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED);
  };
  t.get_ExitCode = [](auto*, int* cikti) -> HRESULT {
    kaydet({"SurecHatasi", "get_ExitCode"});
    SAHTE_GETIR(-1073741819);
  };
  t.get_ProcessDescription = [](auto*, LPWSTR* cikti) -> HRESULT {
    kaydet({"SurecHatasi", "get_ProcessDescription"});
    SAHTE_GETIR(com_metni(L""));
  };
  return t;
}();
const Tur surec_hatasi_turu = tur_of<SurecHatasi>(
    "SurecHatasi", {&IID_ICoreWebView2ProcessFailedEventArgs, &IID_ICoreWebView2ProcessFailedEventArgs2,
                    &IID_ICoreWebView2ProcessFailedEventArgs3});

ICoreWebView2FrameCreatedEventArgsVtbl cerceve_olustu_tablosu = [] {
  ICoreWebView2FrameCreatedEventArgsVtbl t;
  tablo_doldur(t);
  t.get_Frame = [](auto* s, ICoreWebView2Frame** cikti) -> HRESULT {
    kaydet({"CerceveOlustu", "get_Frame"});
    SAHTE_GETIR(ver<ICoreWebView2Frame>(ben<CerceveOlustu>(s)->cerceve));
  };
  return t;
}();
// Deleter for the frame-created arguments. It gives back the frame reference taken in
// cerceve_olustu_olustur, and does so before the delete because the pointer is read from the
// object being destroyed.
struct CerceveOlustuSil {
  static void sil(Nesne* n) {
    auto* c = static_cast<CerceveOlustu*>(n);
    if (c->cerceve) nesne_birak(c->cerceve);
    delete c;
  }
};
const Tur cerceve_olustu_turu{"CerceveOlustu", {&IID_ICoreWebView2FrameCreatedEventArgs}, &CerceveOlustuSil::sil};

// Deferral-bearing arguments release theirs with them.
template <class T>
Tur ertelemeli(const char* ad, std::vector<const IID*> iidler) {
  // Replaces the plain deletion with one that first releases the deferral. The lambda captures
  // nothing, since T is known at compile time, so it can serve as the plain function pointer a Tur
  // holds. T needs an erteleme member and has to derive from Nesne, or the casts do not compile.
  return Tur{ad, std::move(iidler), [](Nesne* n) {
               auto* t = static_cast<T*>(n);
               if (t->erteleme) nesne_birak(t->erteleme);
               delete t;
             }};
}

}  // namespace

// Gives up the request's reference to its header list. A caller that took its own reference can go
// on using the headers after the request is gone.
Istek::~Istek() {
  if (basliklar) nesne_birak(basliklar);
}
Yanit::~Yanit() {
  if (basliklar) nesne_birak(basliklar);
  // The stream is a COM object and is released through its own vtable, while the headers are a
  // Nesne and go through nesne_birak. This balances the AddRef made in yanit_olustur or in the
  // latest put_Content.
  if (icerik) icerik->lpVtbl->Release(icerik);
}
KaynakIstegi::~KaynakIstegi() {
  if (istek) nesne_birak(istek);
  // The response is absent unless a handler put one, hence the test. The deferral is released
  // right here, so this type needs no Tur from ertelemeli.
  if (yanit) nesne_birak(yanit);
  if (erteleme) nesne_birak(erteleme);
}

Ayarlar* ayarlar_olustur() { return yeni<Ayarlar>(&ayar_tablosu, ayar_turu); }
Basliklar* istek_basliklari_olustur() { return yeni<Basliklar>(&istek_basligi_tablosu, istek_basligi_turu); }
Basliklar* yanit_basliklari_olustur() { return yeni<Basliklar>(&yanit_basligi_tablosu, yanit_basligi_turu); }

Istek* istek_olustur(std::wstring uri) {
  Istek* i = yeni<Istek>(&istek_tablosu, istek_turu);
  i->uri = std::move(uri);
  i->basliklar = istek_basliklari_olustur();
  return i;
}

// basliklar is a view and is read during the call alone: names and values are copied into the
// header rows, so the caller's text may go away afterwards.
Yanit* yanit_olustur(IStream* icerik, int durum, std::wstring neden, std::wstring_view basliklar) {
  Yanit* y = yeni<Yanit>(&yanit_tablosu, yanit_turu);
  // The response takes a reference of its own, so the caller keeps its reference and still has to
  // release it. A null stream gives a response without content.
  if (icerik) icerik->lpVtbl->AddRef(icerik);
  y->icerik = icerik;
  y->durum = durum;
  y->neden = std::move(neden);
  y->basliklar = yanit_basliklari_olustur();
  // "Name: value" lines separated by CRLF, as CreateWebResourceResponse takes them.
  std::size_t bas = 0;
  // Splits the text line by line. With "A: 1\r\nB" the first find gives 4, so the line is "A: 1"
  // and bas moves to 6. The next find fails, son becomes the size 7, the line is "B", and bas
  // becomes 9, which ends the loop. Empty text gives no rows.
  while (bas < basliklar.size()) {
    std::size_t son = basliklar.find(L"\r\n", bas);
    if (son == std::wstring_view::npos) son = basliklar.size();
    std::wstring_view satir = basliklar.substr(bas, son - bas);
    if (std::size_t iki = satir.find(L':'); iki != std::wstring_view::npos) {
      std::wstring_view deger = satir.substr(iki + 1);
      while (!deger.empty() && deger.front() == L' ') deger.remove_prefix(1);
      y->basliklar->satirlar.emplace_back(std::wstring(satir.substr(0, iki)), std::wstring(deger));
    } else if (!satir.empty()) {
      y->basliklar->satirlar.emplace_back(std::wstring(satir), L"");
    }
    // Skips the two units of the CRLF. After the last line this can pass the end of the text; the
    // loop condition catches that before substr is called with an offset that would make it throw.
    bas = son + 2;
  }
  return y;
}

// Builds the request along with the arguments and keeps the reference for the destructor to
// release. No response is set here; it arrives through put_Response.
KaynakIstegi* kaynak_istegi_olustur(std::wstring uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT baglam) {
  KaynakIstegi* k = yeni<KaynakIstegi>(&kaynak_istegi_tablosu, kaynak_istegi_turu);
  k->istek = istek_olustur(std::move(uri));
  k->baglam = baglam;
  // Made up front, so that GetDeferral has an object to mark and hand out without having to create
  // one.
  k->erteleme = erteleme_olustur(nullptr);
  return k;
}

GezinmeBasliyor* gezinme_basliyor_olustur(std::wstring uri, BOOL kullanici, UINT64 no) {
  GezinmeBasliyor* g = yeni<GezinmeBasliyor>(&gezinme_basliyor_tablosu, gezinme_basliyor_turu);
  g->uri = std::move(uri);
  g->kullanici = kullanici;
  g->no = no;
  return g;
}

// The values are stored as given and not checked against each other, so a caller can combine
// success with an error code, or failure with 200.
GezinmeBitti* gezinme_bitti_olustur(BOOL basarili, int http_durumu, UINT64 no) {
  GezinmeBitti* g = yeni<GezinmeBitti>(&gezinme_bitti_tablosu, gezinme_bitti_turu);
  g->basarili = basarili;
  g->http_durumu = http_durumu;
  g->no = no;
  return g;
}
GezinmeBitti* icerik_yukleniyor_olustur(UINT64 no) {
  // basarili and http_durumu are left as yeni made them; the content-loading table has no getter
  // that reads them.
  GezinmeBitti* g = yeni<GezinmeBitti>(&icerik_yukleniyor_tablosu, icerik_yukleniyor_turu);
  g->no = no;
  return g;
}
GezinmeBitti* dom_yuklendi_olustur(UINT64 no) {
  GezinmeBitti* g = yeni<GezinmeBitti>(&dom_yuklendi_tablosu, dom_yuklendi_turu);
  g->no = no;
  return g;
}

YeniPencere* yeni_pencere_olustur(std::wstring uri) {
  // Built at the first call from the IID list above, and thread-safe as a function-local static.
  // It must outlive the call because the object made from it goes on living after the return; the
  // permission and download factories follow the same pattern.
  static const Tur tur = ertelemeli<YeniPencere>("YeniPencere", yeni_pencere_turu.iidler);
  YeniPencere* y = yeni<YeniPencere>(&yeni_pencere_tablosu, tur);
  y->uri = std::move(uri);
  y->erteleme = erteleme_olustur(nullptr);
  return y;
}

IzinIstegi* izin_istegi_olustur(std::wstring uri, COREWEBVIEW2_PERMISSION_KIND tur_) {
  static const Tur tur = ertelemeli<IzinIstegi>("IzinIstegi", izin_turu.iidler);
  IzinIstegi* i = yeni<IzinIstegi>(&izin_tablosu, tur);
  i->uri = std::move(uri);
  i->tur_ = tur_;
  i->erteleme = erteleme_olustur(nullptr);
  return i;
}

IndirmeBasliyor* indirme_basliyor_olustur(std::wstring uri) {
  static const Tur tur = ertelemeli<IndirmeBasliyor>("IndirmeBasliyor", indirme_turu.iidler);
  IndirmeBasliyor* i = yeni<IndirmeBasliyor>(&indirme_tablosu, tur);
  i->uri = std::move(uri);
  // Every download starts with the same fixed result path, whatever its uri; a handler changes it
  // through put_ResultFilePath.
  i->yol = L"C:\\users\\oyuncu\\Downloads\\dosya";
  i->erteleme = erteleme_olustur(nullptr);
  return i;
}

// The caller has to set dize to match metin: true for plain text, false for text that already is
// valid JSON. Nothing checks this, and a wrong flag gives either doubly quoted or unquoted output
// from get_WebMessageAsJson.
WebMesaji* web_mesaji_olustur(std::wstring kaynak, std::wstring metin, bool dize) {
  WebMesaji* m = yeni<WebMesaji>(&mesaj_tablosu, mesaj_turu);
  m->kaynak = std::move(kaynak);
  m->metin = std::move(metin);
  m->dize = dize;
  return m;
}

SurecHatasi* surec_hatasi_olustur(COREWEBVIEW2_PROCESS_FAILED_KIND tur_) {
  SurecHatasi* s = yeni<SurecHatasi>(&surec_hatasi_tablosu, surec_hatasi_turu);
  s->tur_ = tur_;
  return s;
}

CerceveOlustu* cerceve_olustu_olustur(Cerceve* cerceve) {
  CerceveOlustu* c = yeni<CerceveOlustu>(&cerceve_olustu_tablosu, cerceve_olustu_turu);
  // The arguments hold their own reference to the frame, so it stays alive as long as they do even
  // if the creator lets go of it. CerceveOlustuSil::sil gives this reference back.
  nesne_tut(cerceve);
  c->cerceve = cerceve;
  return c;
}

}  // namespace sahte
