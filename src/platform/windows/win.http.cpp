// The HTTP client over WinHTTP (the Windows build), with the behaviour of
// the libcurl client of the Linux build: one session per `Istemci`, the
// client's own time limits, redirects followed here one request per hop, no
// header beyond the request's own, the body in pieces of a fixed buffer.
//
// WinHTTP runs asynchronously: its callbacks (on WinHTTP's threads) only
// record what happened, and the calling thread waits for them with its
// deadlines and its stop token, hands the pieces to the receiver itself, and
// on a stop or a time limit closes the request and returns at once.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "ortak/http_kurallari.hpp"
#include "ortak/metin.hpp"
#include "platform/http.hpp"
#include "platform/http_metni.hpp"
#include "platform/windows/win.yardimci.hpp"

namespace norel::platform::http {

namespace ic = ortak::http::ic;

namespace {

namespace win = platform::win;
using Saat = std::chrono::steady_clock;

struct InternetSil {
  void operator()(HINTERNET h) const { WinHttpCloseHandle(h); }
};
using Internet = std::unique_ptr<void, InternetSil>;

// WinHTTP's piece when the settings name none.
constexpr DWORD kVarsayilanParca = 64 * 1024;
// curl's connect limit when the settings name none, so that both clients
// give up on an unanswered connect alike.
constexpr DWORD kVarsayilanBaglantiMs = 300 * 1000;

constexpr DWORD kSoketZamanAsimi = 10060;  // WSAETIMEDOUT
// How early WinHTTP's timer may end a wait that our own limit also ends.
constexpr auto kSaatPayi = std::chrono::milliseconds(100);

// The system's text for a WinHTTP error: winhttp.dll carries the texts of
// its own codes (ERROR_WINHTTP_*), the system those of the others.
std::string winhttp_aciklamasi(DWORD kod) {
  wchar_t* metin = nullptr;
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                     GetModuleHandleW(L"winhttp.dll"), kod, 0, reinterpret_cast<wchar_t*>(&metin), 0, nullptr);
  std::wstring aciklama = n > 0 && metin != nullptr ? std::wstring(metin, n) : std::wstring();
  if (metin != nullptr) LocalFree(metin);
  while (!aciklama.empty() && (aciklama.back() == L'\n' || aciklama.back() == L'\r' || aciklama.back() == L' '))
    aciklama.pop_back();
  return aciklama.empty() ? win::sistem_aciklamasi(kod) : win::utf8(aciklama);
}

Hata hata_olustur(Hata::Asama asama, DWORD kod, std::string ayrinti = {}) {
  return Hata{asama, static_cast<int>(kod), zincir({winhttp_aciklamasi(kod), std::move(ayrinti)})};
}

Hata durdurma_hatasi() { return Hata{Hata::Asama::durduruldu, 0, std::string(ic::kDurdurulduAciklamasi)}; }

// An absolute http or https address as WinHTTP reads it: the origin the
// redirect rule compares is the one the request then connects to.
struct Adres {
  ic::Koken koken;
  bool guvenli = false;
  std::wstring ana_makine;
  INTERNET_PORT port = 0;
  std::wstring yol;  // path and query, without the fragment
};

std::expected<Adres, DWORD> adres_oku(std::string_view metin) {
  const std::wstring genis = win::genis(metin);
  URL_COMPONENTS p{};
  p.dwStructSize = sizeof p;
  p.dwSchemeLength = p.dwHostNameLength = p.dwUrlPathLength = p.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (genis.empty() || !WinHttpCrackUrl(genis.c_str(), static_cast<DWORD>(genis.size()), 0, &p)) {
    return std::unexpected(GetLastError());
  }
  if (p.nScheme != INTERNET_SCHEME_HTTP && p.nScheme != INTERNET_SCHEME_HTTPS) {
    return std::unexpected(static_cast<DWORD>(ERROR_WINHTTP_UNRECOGNIZED_SCHEME));
  }
  if (p.dwHostNameLength == 0) return std::unexpected(static_cast<DWORD>(ERROR_WINHTTP_INVALID_URL));
  Adres a;
  a.guvenli = p.nScheme == INTERNET_SCHEME_HTTPS;
  a.ana_makine.assign(p.lpszHostName, p.dwHostNameLength);
  a.port = p.nPort;
  a.yol.assign(p.lpszUrlPath, p.dwUrlPathLength);
  std::wstring_view ek(p.lpszExtraInfo, p.dwExtraInfoLength);
  a.yol += ek.substr(0, ek.find(L'#'));
  if (a.yol.empty() || a.yol.front() != L'/') a.yol.insert(a.yol.begin(), L'/');
  a.koken = {a.guvenli ? "https" : "http", ortak::ascii_kucuk_harf(win::utf8(a.ana_makine)), std::to_string(a.port)};
  return a;
}

// What one request shares with WinHTTP's callbacks. It lives until both
// let go: the request handle at its last callback (HANDLE_CLOSING), the
// waiting thread when it is done with the request, which may be before
// WinHTTP is (a stop, a time limit). The body and the read buffer live here
// for the same reason: WinHTTP may still touch them.
struct Ortak {
  std::mutex kilit;
  std::condition_variable_any degisti;
  bool geldi = false;  // the awaited callback arrived
  DWORD hata = 0;      // its error (REQUEST_ERROR)
  DWORD miktar = 0;    // its byte count (DATA_AVAILABLE, READ_COMPLETE)
  std::atomic<int> sahipler{1};
  std::string govde;
  std::vector<char> tampon;

  void birak() {
    if (sahipler.fetch_sub(1) == 1) delete this;
  }
};

void CALLBACK geri_cagri(HINTERNET, DWORD_PTR baglam, DWORD durum, LPVOID bilgi, DWORD uzunluk) {
  auto* o = reinterpret_cast<Ortak*>(baglam);
  if (o == nullptr) return;
  if (durum == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
    o->birak();
    return;
  }
  std::lock_guard kilit(o->kilit);
  switch (durum) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
      o->miktar = *static_cast<DWORD*>(bilgi);
      break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      o->miktar = uzunluk;
      break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      o->hata = static_cast<WINHTTP_ASYNC_RESULT*>(bilgi)->dwError;
      if (o->hata == 0) o->hata = ERROR_WINHTTP_INTERNAL_ERROR;
      break;
    default:
      return;
  }
  o->geldi = true;
  o->degisti.notify_all();
}

// One request and its answer, without following a redirect.
class Aktarim {
 public:
  Aktarim(HINTERNET oturum, const Ayarlar& ayarlar, std::optional<Saat::time_point> son_an)
      : oturum_(oturum), ayarlar_(ayarlar), son_an_(son_an), o_(new Ortak) {}
  ~Aktarim() {
    istek_.reset();  // its HANDLE_CLOSING lets go of the shared part
    baglanti_.reset();
    o_->birak();
  }
  Aktarim(const Aktarim&) = delete;
  Aktarim& operator=(const Aktarim&) = delete;

  // The answer's head; `yonlendirme()` says whether it is a redirect, which
  // ends the transfer before its body.
  HttpSonuc<Bas> yurut(const Adres& adres, const Istek& istek, bool post, const Alici& alici) {
    if (auto h = ac(adres, istek, post)) return std::unexpected(std::move(*h));
    o_->govde = post ? istek.govde : std::string();
    if (auto h = bekle([&] {
          const auto boyut = static_cast<DWORD>(o_->govde.size());
          return WinHttpSendRequest(istek_.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                    boyut ? o_->govde.data() : WINHTTP_NO_REQUEST_DATA, boyut, boyut,
                                    reinterpret_cast<DWORD_PTR>(o_));
        })) {
      return std::unexpected(std::move(*h));
    }
    if (auto h = bekle([&] { return WinHttpReceiveResponse(istek_.get(), nullptr); })) {
      return std::unexpected(std::move(*h));
    }
    if (auto h = bas_oku()) return std::unexpected(std::move(*h));
    if (ic::izlenen_durum(bas_.durum) && bas_.baslik("location").has_value()) {
      yonlendirme_ = true;
      return bas_;
    }
    bas_geldi_ = true;
    if (alici.bas && !alici.bas(bas_)) return std::unexpected(Hata{Hata::Asama::alici, 0, "alıcı aktarımı durdurdu"});
    const auto uzunluk = bas_.baslik("content-length");
    // An announced length over the cap: not one byte of it is worth reading.
    if (ayarlar_.govde_siniri && uzunluk && ic::uzunluk_asar(*uzunluk, *ayarlar_.govde_siniri)) {
      return std::unexpected(sinir_hatasi());
    }
    if (auto h = govde_oku(alici)) return std::unexpected(std::move(*h));
    return bas_;
  }

  bool yonlendirme() const { return yonlendirme_; }

 private:
  std::optional<Hata> ac(const Adres& adres, const Istek& istek, bool post) {
    baglanti_.reset(WinHttpConnect(oturum_, adres.ana_makine.c_str(), adres.port, 0));
    if (!baglanti_) return sistem_hatasi();
    const wchar_t* kabul[] = {L"*/*", nullptr};
    istek_.reset(WinHttpOpenRequest(
        baglanti_.get(), post ? L"POST" : L"GET", adres.yol.c_str(), nullptr, WINHTTP_NO_REFERER, kabul,
        (adres.guvenli ? WINHTTP_FLAG_SECURE : 0) | WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY));
    if (!istek_) return sistem_hatasi();
    // The callbacks of this request reach the shared part, which the handle
    // then owns until its HANDLE_CLOSING.
    auto baglam = reinterpret_cast<DWORD_PTR>(o_);
    if (!WinHttpSetOption(istek_.get(), WINHTTP_OPTION_CONTEXT_VALUE, &baglam, sizeof baglam)) return sistem_hatasi();
    if (WinHttpSetStatusCallback(istek_.get(), &geri_cagri,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
                                 0) == WINHTTP_INVALID_STATUS_CALLBACK) {
      return sistem_hatasi();
    }
    o_->sahipler.fetch_add(1);
    // No cookie jar, no credentials of the logged-on user, no redirect
    // WinHTTP would follow on its own (`akit` follows them under its rule).
    DWORD kapali = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION | WINHTTP_DISABLE_REDIRECTS;
    if (!WinHttpSetOption(istek_.get(), WINHTTP_OPTION_DISABLE_FEATURE, &kapali, sizeof kapali)) {
      return sistem_hatasi();
    }
    // Connecting has WinHTTP's own limit; sending and receiving have the
    // silence limit (0: none), which the waits below keep as well. All three
    // end by the total limit at the latest: a request given up at a time
    // limit or a stop is closed, but a receive already waiting inside
    // WinHTTP may only end at its own limit, and the connection with it.
    const auto ms = [](auto sure) { return static_cast<int>(std::chrono::milliseconds(sure).count()); };
    int baglanti = ayarlar_.baglanti_suresi ? ms(*ayarlar_.baglanti_suresi) : kVarsayilanBaglantiMs;
    int sessizlik = ayarlar_.sessizlik_suresi ? ms(*ayarlar_.sessizlik_suresi) : 0;
    if (son_an_) {
      const int kalan = std::max(1, ms(std::chrono::ceil<std::chrono::milliseconds>(*son_an_ - Saat::now())));
      baglanti = std::min(baglanti, kalan);
      sessizlik = sessizlik == 0 ? kalan : std::min(sessizlik, kalan);
    }
    if (!WinHttpSetTimeouts(istek_.get(), 0, baglanti, sessizlik, sessizlik)) return sistem_hatasi();
    // Waiting for the head has a limit of its own (infinite by default).
    DWORD bas_suresi = sessizlik == 0 ? INFINITE : static_cast<DWORD>(sessizlik);
    if (!WinHttpSetOption(istek_.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &bas_suresi, sizeof bas_suresi)) {
      return sistem_hatasi();
    }
    for (const auto& b : istek.basliklar) {
      const std::wstring satir = win::genis(b);
      if (!WinHttpAddRequestHeaders(istek_.get(), satir.c_str(), static_cast<DWORD>(satir.size()),
                                    WINHTTP_ADDREQ_FLAG_ADD)) {
        return sistem_hatasi();
      }
    }
    o_->tampon.resize(ayarlar_.parca_boyutu ? static_cast<std::size_t>(*ayarlar_.parca_boyutu) : kVarsayilanParca);
    return std::nullopt;
  }

  // Starts one asynchronous call and waits for its callback, the deadline
  // (the total limit, or the silence limit from now) or the stop request.
  template <class Cagri>
  std::optional<Hata> bekle(Cagri cagri) {
    {
      std::lock_guard kilit(o_->kilit);
      o_->geldi = false;
      o_->hata = 0;
      o_->miktar = 0;
    }
    if (!cagri()) return sistem_hatasi();
    std::optional<Saat::time_point> sessizlik_sonu;
    if (ayarlar_.sessizlik_suresi) sessizlik_sonu = Saat::now() + *ayarlar_.sessizlik_suresi;
    const auto son =
        std::min(son_an_.value_or(Saat::time_point::max()), sessizlik_sonu.value_or(Saat::time_point::max()));
    // The limit that ends first names the error, whichever side noticed it.
    const auto sure_doldu = [&] {
      const bool toplam = son_an_ && son == *son_an_;
      return hata_olustur(asama(), ERROR_WINHTTP_TIMEOUT,
                          toplam ? "toplam süre (" + std::to_string(ayarlar_.toplam_sure->count()) + " ms) doldu"
                                 : std::to_string(ayarlar_.sessizlik_suresi->count()) + " s boyunca veri gelmedi");
    };
    std::unique_lock kilit(o_->kilit);
    const bool geldi = o_->degisti.wait_until(kilit, ayarlar_.durdurma, son, [&] { return o_->geldi; });
    if (!geldi) {
      if (ayarlar_.durdurma.stop_requested()) return durdurma_hatasi();
      return sure_doldu();
    }
    // WinHTTP's own limits are set to end with the ones kept here and may
    // end the wait first (its timers are coarser than the clock). Wine
    // passes a receive limit on as the socket's own code (WSAETIMEDOUT);
    // Windows says ERROR_WINHTTP_TIMEOUT.
    const bool winhttp_suresi = o_->hata == kSoketZamanAsimi || o_->hata == ERROR_WINHTTP_TIMEOUT;
    if (winhttp_suresi && son != Saat::time_point::max() && Saat::now() + kSaatPayi >= son) return sure_doldu();
    if (winhttp_suresi) return hata_olustur(asama(), ERROR_WINHTTP_TIMEOUT);
    if (o_->hata != 0) return hata_olustur(asama(), o_->hata);
    return std::nullopt;
  }

  std::optional<Hata> bas_oku() {
    DWORD bayt = 0;
    WinHttpQueryHeaders(istek_.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &bayt,
                        WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return sistem_hatasi();
    std::wstring ham(bayt / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(istek_.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, ham.data(),
                             &bayt, WINHTTP_NO_HEADER_INDEX)) {
      return sistem_hatasi();
    }
    ham.resize(bayt / sizeof(wchar_t));
    const std::string metin = win::utf8(ham);
    std::string_view kalan = metin;
    while (!kalan.empty()) {
      const auto son = kalan.find("\r\n");
      ic::bas_satiri_oku(bas_, kalan.substr(0, son));
      kalan.remove_prefix(son == std::string_view::npos ? kalan.size() : son + 2);
    }
    return std::nullopt;
  }

  std::optional<Hata> govde_oku(const Alici& alici) {
    std::uint64_t alinan = 0;
    for (;;) {
      if (auto h = bekle([&] { return WinHttpQueryDataAvailable(istek_.get(), nullptr); })) return h;
      if (o_->miktar == 0) break;
      const DWORD istenen = std::min<DWORD>(o_->miktar, static_cast<DWORD>(o_->tampon.size()));
      if (auto h = bekle([&] { return WinHttpReadData(istek_.get(), o_->tampon.data(), istenen, nullptr); })) return h;
      const DWORD n = o_->miktar;
      if (n == 0) break;
      // Stop as soon as the body passes the cap, whatever the head said: an
      // answer without a length, or with a false one, may never end.
      if (ayarlar_.govde_siniri && n > *ayarlar_.govde_siniri - alinan) return sinir_hatasi();
      alinan += n;
      if (alici.parca && !alici.parca(std::string_view(o_->tampon.data(), n))) {
        return Hata{Hata::Asama::alici, 0, "alıcı aktarımı durdurdu"};
      }
    }
    // WinHTTP ends a body whose connection closed early as if it were whole.
    const auto uzunluk = bas_.baslik("content-length");
    if (uzunluk && !bas_.baslik("transfer-encoding") && std::to_string(alinan) != *uzunluk) {
      return hata_olustur(Hata::Asama::govde, ERROR_WINHTTP_CONNECTION_ERROR,
                          "yanıt eksik geldi (" + *uzunluk + " bayttan " + std::to_string(alinan) + " bayt)");
    }
    return std::nullopt;
  }

  Hata::Asama asama() const { return bas_geldi_ ? Hata::Asama::govde : Hata::Asama::istek; }
  Hata sistem_hatasi() const { return hata_olustur(asama(), GetLastError()); }
  Hata sinir_hatasi() const { return Hata{Hata::Asama::govde, 0, sinir_aciklamasi(*ayarlar_.govde_siniri)}; }

  HINTERNET oturum_;
  const Ayarlar& ayarlar_;
  std::optional<Saat::time_point> son_an_;
  Ortak* o_;
  Internet baglanti_;
  Internet istek_;  // closed before the connection
  Bas bas_;
  bool bas_geldi_ = false;
  bool yonlendirme_ = false;
};

}  // namespace

struct Istemci::Tutamac {
  Internet oturum;
};

Istemci::Istemci(Ayarlar ayarlar, std::unique_ptr<Tutamac> t) : ayarlar_(std::move(ayarlar)), t_(std::move(t)) {}
Istemci::Istemci(Istemci&&) noexcept = default;
Istemci& Istemci::operator=(Istemci&&) noexcept = default;
Istemci::~Istemci() = default;

ortak::Sonuc<Istemci> Istemci::kur(const Ayarlar& ayarlar) {
  auto t = std::make_unique<Tutamac>();
  // No user agent: WinHTTP then sends no User-Agent header. The proxy is
  // the system's own, as browsers use it.
  t->oturum.reset(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
  if (!t->oturum) return ortak::hata(winhttp_aciklamasi(GetLastError()));
  // TLS trust is WinHTTP's default: the Windows certificate store, with the
  // server's name and chain checked. Decompression stays off (WinHTTP's
  // default), as on Linux: bodies arrive as the server sent them.
  DWORD asla = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  if (!WinHttpSetOption(t->oturum.get(), WINHTTP_OPTION_REDIRECT_POLICY, &asla, sizeof asla)) {
    return ortak::hata(winhttp_aciklamasi(GetLastError()));
  }
  return Istemci(ayarlar, std::move(t));
}

HttpSonuc<Bas> Istemci::akit(const Istek& istek, const Alici& alici) {
  std::string adres = istek.adres;
  bool post = istek.yontem == Yontem::post;
  // The total limit covers every hop together.
  std::optional<Saat::time_point> son_an;
  if (ayarlar_.toplam_sure) son_an = Saat::now() + *ayarlar_.toplam_sure;
  for (long izlenen = 0;; ++izlenen) {
    if (ayarlar_.durdurma.stop_requested()) return std::unexpected(durdurma_hatasi());
    const auto okunan = adres_oku(adres);
    if (!okunan) return std::unexpected(hata_olustur(Hata::Asama::istek, okunan.error(), adres));
    Aktarim a(t_->oturum.get(), ayarlar_, son_an);
    auto bas = a.yurut(*okunan, istek, post, alici);
    if (!bas || !a.yonlendirme()) return bas;

    if (izlenen >= ayarlar_.en_fazla_yonlendirme) {
      return std::unexpected(hata_olustur(Hata::Asama::istek, ERROR_WINHTTP_REDIRECT_FAILED,
                                          ic::yonlendirme_siniri_aciklamasi(ayarlar_.en_fazla_yonlendirme)));
    }
    auto sonraki = ic::konumu_coz(adres, *bas->baslik("location"));
    auto engel = sonraki ? yonlendirme_engeli(adres, *sonraki, ayarlar_.yonlendirme)
                         : std::optional<std::string>(ic::kGecersizYonlendirme);
    if (engel) return std::unexpected(Hata{Hata::Asama::yonlendirme, 0, *engel + " (" + durum_aciklamasi(*bas) + ")"});
    // As browsers do: 307 and 308 repeat the request as it was, the others
    // continue with a GET without the body.
    if (bas->durum != 307 && bas->durum != 308) post = false;
    adres = std::move(*sonraki);
  }
}

std::optional<std::string> yonlendirme_engeli(std::string_view nereden, std::string_view nereye, Yonlendirme kural) {
  const auto koken = [](std::string_view adres) -> std::optional<ic::Koken> {
    auto a = adres_oku(adres);
    return a ? std::optional(a->koken) : std::nullopt;
  };
  return ic::koken_engeli(koken(nereden), koken(nereye), kural);
}

AgHatasi hata_turu(const Hata& h) {
  switch (static_cast<DWORD>(h.curl_kodu)) {
    case 0:
      return AgHatasi::kendi;  // the client's own end: the body cap, its words are ours
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case 10061:  // WSAECONNREFUSED
      return AgHatasi::baglanamadi;
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return AgHatasi::ad_cozulemedi;
    case ERROR_WINHTTP_TIMEOUT:
    case kSoketZamanAsimi:
      return AgHatasi::zaman_asimi;
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED:
      return AgHatasi::guvenli_baglanti;
    case ERROR_WINHTTP_CONNECTION_ERROR:
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
    case 10054:  // WSAECONNRESET
      return AgHatasi::baglanti_koptu;
    case ERROR_WINHTTP_AUTODETECTION_FAILED:
    case ERROR_WINHTTP_BAD_AUTO_PROXY_SCRIPT:
    case ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT:
      return AgHatasi::vekil;
    case ERROR_WINHTTP_REDIRECT_FAILED:
      return AgHatasi::cok_yonlendirme;
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return AgHatasi::adres_gecersiz;
    default:
      return AgHatasi::diger;
  }
}

}  // namespace norel::platform::http
