// The stand-in's plumbing: the record, text conversion, the UI thread's
// queue, reference counting, the unimplemented slots, events, deferrals.
#include <array>
#include <chrono>
#include <memory>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <utility>

#include "sahte.hpp"

namespace sahte {

namespace {

// Guards the lines, the log file and its opened flag; lines are recorded from more than one
// thread.
std::mutex kayit_kilidi;
std::condition_variable kayit_degisti;
std::vector<std::string> kayitlar;
FILE* kayit_dosyasi = nullptr;
// Means that opening was tried, not that it worked: after a failure the record stays in memory
// only.
bool kayit_dosyasi_acildi = false;

// Keeps each record on one line and each raw tab a field separator; doubling the backslash keeps a
// literal "\t" in the text distinct from an escaped tab.
void kacir(std::string& hedef, std::string_view alan) {
  for (char c : alan) {
    if (c == '\t') hedef += "\\t";
    else if (c == '\n') hedef += "\\n";
    else if (c == '\r') hedef += "\\r";
    else if (c == '\\') hedef += "\\\\";
    else hedef += c;
  }
}

}  // namespace

std::string sayi(long long deger) { return std::to_string(deger); }

void kaydet(std::initializer_list<std::string_view> alanlar) {
  // The id is that of the calling thread, so a test can see on which thread a call arrived.
  std::string satir = std::to_string(GetCurrentThreadId());
  for (std::string_view alan : alanlar) {
    satir += '\t';
    kacir(satir, alan);
  }
  std::lock_guard kilit(kayit_kilidi);
  if (!kayit_dosyasi_acildi) {
    kayit_dosyasi_acildi = true;
    if (const wchar_t* yol = _wgetenv(L"NOREL_SAHTE_GUNLUK"); yol && *yol) kayit_dosyasi = _wfopen(yol, L"ab");
  }
  if (kayit_dosyasi) {
    std::fwrite(satir.data(), 1, satir.size(), kayit_dosyasi);
    std::fputc('\n', kayit_dosyasi);
    // Flushed after each line, so the file is up to date while the process runs and loses nothing
    // if it ends abruptly.
    std::fflush(kayit_dosyasi);
  }
  // Stored without a line break, which satirlar adds; moved only now because the file write above
  // still needs the text.
  kayitlar.push_back(std::move(satir));
  kayit_degisti.notify_all();
}

std::size_t satir_sayisi() {
  std::lock_guard kilit(kayit_kilidi);
  return kayitlar.size();
}

std::string satirlar(std::size_t baslangic) {
  std::lock_guard kilit(kayit_kilidi);
  std::string metin;
  // A start at or past the end gives an empty text.
  for (std::size_t i = baslangic; i < kayitlar.size(); ++i) metin.append(kayitlar[i]).push_back('\n');
  return metin;
}

// The search runs over the line as stored, thread id and escapes included, so parca must be given
// in escaped form.
long long satir_bekle(std::string_view parca, std::size_t baslangic, unsigned en_cok_ms) {
  std::unique_lock kilit(kayit_kilidi);
  // Fixed once, so that unrelated lines waking the wait do not extend it.
  const auto son = std::chrono::steady_clock::now() + std::chrono::milliseconds(en_cok_ms);
  std::size_t bakilan = baslangic;
  for (;;) {
    // bakilan keeps its place between wakes; lines are only ever appended, so each is searched
    // once and its index stays valid.
    for (; bakilan < kayitlar.size(); ++bakilan)
      if (kayitlar[bakilan].find(parca) != std::string::npos) return static_cast<long long>(bakilan);
    // The wait gives up the lock while it sleeps. After a timeout, lines that came in meanwhile
    // are still searched before giving up.
    if (kayit_degisti.wait_until(kilit, son) == std::cv_status::timeout && bakilan == kayitlar.size()) return -1;
  }
}

std::string utf8(const wchar_t* metin) {
  if (!metin || !*metin) return {};
  // With length -1 the count includes the terminator: L"ab" gives n = 3 and a string of 2 bytes. A
  // failed conversion gives 0 and so an empty string.
  const int n = WideCharToMultiByte(CP_UTF8, 0, metin, -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, metin, -1, s.data(), n, nullptr, nullptr);
  return s;
}

std::wstring genis(std::string_view metin) {
  if (metin.empty()) return {};
  // The length is passed explicitly, so no terminator is counted. Empty text returned earlier,
  // because the API treats length 0 as an error.
  const int n = MultiByteToWideChar(CP_UTF8, 0, metin.data(), static_cast<int>(metin.size()), nullptr, 0);
  std::wstring s(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, metin.data(), static_cast<int>(metin.size()), s.data(), n);
  return s;
}

// The caller owns the copy and frees it with CoTaskMemFree; null means that the allocation failed.
wchar_t* com_metni(std::wstring_view metin) {
  auto* kopya = static_cast<wchar_t*>(CoTaskMemAlloc((metin.size() + 1) * sizeof(wchar_t)));
  if (!kopya) return nullptr;
  std::memcpy(kopya, metin.data(), metin.size() * sizeof(wchar_t));
  kopya[metin.size()] = L'\0';
  return kopya;
}

// ---------------------------------------------------------------- UI thread queue
namespace {

constexpr UINT kIsVar = WM_APP + 17;
HWND kuyruk_penceresi = nullptr;

LRESULT CALLBACK kuyruk_islevi(HWND pencere, UINT ileti, WPARAM w, LPARAM l) {
  if (ileti == kIsVar) {
    // Takes over the copy that kuyruga allocated and frees it once the job has run.
    std::unique_ptr<std::function<void()>> is(reinterpret_cast<std::function<void()>*>(l));
    (*is)();
    return 0;
  }
  return DefWindowProcW(pencere, ileti, w, l);
}

}  // namespace

// Must be called on the UI thread: a window's messages are delivered to the thread that created
// it, and jobs run only while that thread pumps messages. Later calls change nothing.
void kuyrugu_kur() {
  if (kuyruk_penceresi) return;
  WNDCLASSW sinif{};
  sinif.lpfnWndProc = kuyruk_islevi;
  sinif.hInstance = GetModuleHandleW(nullptr);
  sinif.lpszClassName = L"NorelSahteKuyruk";
  RegisterClassW(&sinif);
  kuyruk_penceresi = CreateWindowExW(0, sinif.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     sinif.hInstance, nullptr);
}

void kuyruga(std::function<void()> is) {
  // The job travels as a pointer in the message, so it needs a heap copy. The window procedure
  // owns it once posted; if posting fails, it is deleted here and never runs.
  auto* kopya = new std::function<void()>(std::move(is));
  if (!kuyruk_penceresi || !PostMessageW(kuyruk_penceresi, kIsVar, 0, reinterpret_cast<LPARAM>(kopya))) {
    kaydet({"Sahte", "kuyruk yok"});
    delete kopya;
  }
}

// ---------------------------------------------------------------- objects
HRESULT nesne_sorgula(Nesne* nesne, REFIID iid, void** cikti) {
  if (!cikti) return E_POINTER;
  *cikti = nullptr;
  if (IsEqualIID(iid, IID_IUnknown)) {
    *cikti = ver<void>(nesne);
    return S_OK;
  }
  // Only the interfaces listed for the type are answered; a request for another is recorded with
  // its IID, so the log shows what was asked for.
  for (const IID* bilinen : nesne->tur->iidler) {
    if (IsEqualIID(iid, *bilinen)) {
      *cikti = ver<void>(nesne);
      return S_OK;
    }
  }
  wchar_t metin[64] = L"";
  StringFromGUID2(iid, metin, 64);
  kaydet({nesne->tur->ad, "QueryInterface", "E_NOINTERFACE", utf8(metin)});
  return E_NOINTERFACE;
}

ULONG nesne_tut(Nesne* nesne) { return ++nesne->sayac; }

ULONG nesne_birak(Nesne* nesne) {
  const ULONG kalan = --nesne->sayac;
  // The last release deletes the object, so the count is returned from the local copy.
  if (kalan == 0) nesne->tur->sil(nesne);
  return kalan;
}

namespace {

// One instance per slot, so the recorded number tells which method was called. In the x64
// convention the caller cleans up the arguments, so slots with longer parameter lists can point
// here too.
template <std::size_t I>
HRESULT STDMETHODCALLTYPE uygulanmadi(Nesne* nesne) {
  kaydet({nesne->tur->ad, "E_NOTIMPL", sayi(I)});
  return E_NOTIMPL;
}

template <std::size_t... I>
std::array<void*, sizeof...(I)> saplar(std::index_sequence<I...>) {
  return {reinterpret_cast<void*>(&uygulanmadi<I>)...};
}

}  // namespace

void* const* saplar_al() {
  // Built on first use, so it is ready even during static initialisation, and stays valid for the
  // rest of the run.
  static const auto tablo = saplar(std::make_index_sequence<kYuvaSiniri>{});
  return tablo.data();
}

// ---------------------------------------------------------------- events
namespace {
// Shared by all events and sources; it starts at 1, so a zeroed token matches no handler.
std::atomic<std::int64_t> sonraki_jeton{1};
}

HRESULT OlayKaynagi::ekle(const char* ad, IUnknown* isleyici, EventRegistrationToken* jeton) {
  if (!isleyici || !jeton) return E_POINTER;
  // This reference belongs to the list; sil or the destructor gives it back.
  isleyici->lpVtbl->AddRef(isleyici);
  jeton->value = sonraki_jeton++;
  dinleyiciler[ad].emplace_back(jeton->value, isleyici);
  return S_OK;
}

HRESULT OlayKaynagi::sil(const char* ad, EventRegistrationToken jeton) {
  auto& liste = dinleyiciler[ad];
  for (auto i = liste.begin(); i != liste.end(); ++i) {
    if (i->first == jeton.value) {
      IUnknown* isleyici = i->second;
      // Erased before the release, which may destroy the handler and run code that comes back to
      // this list.
      liste.erase(i);
      isleyici->lpVtbl->Release(isleyici);
      return S_OK;
    }
  }
  // An unknown token also counts as success.
  return S_OK;
}

bool OlayKaynagi::var_mi(const char* ad) const {
  auto i = dinleyiciler.find(ad);
  return i != dinleyiciler.end() && !i->second.empty();
}

// The result tells whether a handler was there, not whether it succeeded.
bool OlayKaynagi::tetikle(const char* ad, void* gonderen, void* argumanlar) {
  auto i = dinleyiciler.find(ad);
  if (i == dinleyiciler.end() || i->second.empty()) return false;
  // Handlers may add or remove handlers while they run, so the calls go over a copy with its own
  // references. One removed midway is still called this time; one added waits for the next event.
  std::vector<IUnknown*> kopya;
  for (auto& [_, isleyici] : i->second) {
    isleyici->lpVtbl->AddRef(isleyici);
    kopya.push_back(isleyici);
  }
  for (IUnknown* isleyici : kopya) {
    tamamla(isleyici, gonderen, argumanlar);
    isleyici->lpVtbl->Release(isleyici);
  }
  return true;
}

OlayKaynagi::~OlayKaynagi() {
  for (auto& [_, liste] : dinleyiciler)
    for (auto& [__, isleyici] : liste) isleyici->lpVtbl->Release(isleyici);
}

// ---------------------------------------------------------------- deferral
void Erteleme::bitir() {
  // Only the first finish counts, so a repeated Complete does not run the callback again.
  if (bitti) return;
  bitti = true;
  // Moved out of the member first, so the callback outlives this object if it drops the last
  // reference to it.
  if (bitince) std::exchange(bitince, nullptr)();
}

namespace {
ICoreWebView2DeferralVtbl erteleme_tablosu = [] {
  ICoreWebView2DeferralVtbl t;
  tablo_doldur(t);
  t.Complete = [](auto* s) -> HRESULT {
    kaydet({"Erteleme", "Complete"});
    // The runtime goes on from its own queue, not from inside Complete.
    Erteleme* e = ben<Erteleme>(s);
    // The caller may release the deferral right after Complete, so the queued job holds its own
    // reference.
    nesne_tut(e);
    kuyruga([e] {
      e->bitir();
      nesne_birak(e);
    });
    return S_OK;
  };
  return t;
}();
const Tur erteleme_turu = tur_of<Erteleme>("Erteleme", {&IID_ICoreWebView2Deferral});
}  // namespace

// The callback may be empty here and set later, as kaynak_iste does, provided that happens before
// bitir.
Erteleme* erteleme_olustur(std::function<void()> bitince) {
  Erteleme* e = yeni<Erteleme>(&erteleme_tablosu, erteleme_turu);
  e->bitince = std::move(bitince);
  return e;
}

}  // namespace sahte
