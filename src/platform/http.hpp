#pragma once
// The launcher's HTTP client: over libcurl on Linux (linux/lnx.http.cpp),
// over WinHTTP on Windows (windows/win.http.cpp), with the same behaviour
// behind this one interface; the rules both sides follow (reading a head,
// the redirect rule, the caps, the texts) are ortak/http_kurallari.hpp, and
// what is the same code on both (the presets, the stop scope, `gonder`) is
// http.cpp. One `Istemci` owns one fresh curl easy handle or
// WinHTTP session and lives for one operation; nothing (connection, cookie,
// DNS cache) is shared between operations.
//
// Failures are kept in three kinds until the caller composes the player's
// text: the client could not be built (`kur`), the transfer failed
// (`Hata::asama` says whether the answer's head had arrived), or the answer
// arrived with a status or content the caller does not accept (the caller
// looks at `Bas::durum` and the body itself).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ortak/http_kurallari.hpp"
#include "ortak/sonuc.hpp"

namespace norel::platform::http {

// The rules both sides share, under the client's own names.
using ortak::http::Bas;
using ortak::http::Basliklar;
using ortak::http::durum_aciklamasi;
using ortak::http::kHesapGovdeSiniri;
using ortak::http::kIstemciKurulamadi;
using ortak::http::kYamaListesiSiniri;
using ortak::http::sinir_aciklamasi;
using ortak::http::yolu_kodla;
using ortak::http::Yonlendirme;
using ortak::http::zincir;

// Time limits and limits of one client. An absent limit is not set.
struct Ayarlar {
  // The whole request: connecting, sending, waiting and reading the body.
  std::optional<std::chrono::milliseconds> toplam_sure;
  // Connecting only (name resolution, TCP and TLS).
  std::optional<std::chrono::milliseconds> baglanti_suresi;
  // The transfer fails when no byte moves for this long.
  std::optional<std::chrono::seconds> sessizlik_suresi;
  // Redirects followed before the request fails.
  long en_fazla_yonlendirme = 10;
  Yonlendirme yonlendirme = Yonlendirme::guvenli;
  // The most body bytes one answer may have. Over it the transfer stops
  // (already at the head when its content-length says so) and fails in the
  // body stage. Absent: no cap, for callers that stream to disk with a
  // guard of their own.
  std::optional<std::uint64_t> govde_siniri;
  // How much the client may hand over in one piece; the system's own
  // default when absent (curl: 16 KiB; WinHTTP: 64 KiB).
  std::optional<long> parca_boyutu;
  // A request to stop ends the transfer within about a second, also while
  // no byte moves, with `Hata::Asama::durduruldu`.
  std::stop_token durdurma{};
};

// The stop request of the work running on this thread, for the clients it
// builds with the settings below. A command thread sets it for its whole run,
// so transfers deep inside the check or the download end when the launcher
// closes, without every layer passing the token on.
class DurdurmaKapsami {
 public:
  explicit DurdurmaKapsami(std::stop_token durdurma);
  ~DurdurmaKapsami();
  DurdurmaKapsami(const DurdurmaKapsami&) = delete;
  DurdurmaKapsami& operator=(const DurdurmaKapsami&) = delete;

 private:
  std::stop_token durdurma_;
  const std::stop_token* onceki_;
};

// The token of the innermost `DurdurmaKapsami` of this thread; one that never
// stops outside any.
std::stop_token gecerli_durdurma();

// The account API and the status and announcement requests: 20 s in all,
// same-origin redirects only, answers up to 1 MiB.
Ayarlar hesap_ayarlari();
// Each request of the update check: 30 s in all, answers up to 256 MiB.
Ayarlar guncelleme_ayarlari(std::stop_token durdurma);
// Game file downloads: 30 s to connect, 60 s without a byte, no total limit.
Ayarlar indirme_ayarlari(std::stop_token durdurma);
// The account preset stops with this thread's `gecerli_durdurma()`, the
// update's two with the token their caller passes.

enum class Yontem { get, post };

struct Istek {
  std::string adres;
  Yontem yontem = Yontem::get;
  // Only these headers are added, each as "name: value". Besides them the
  // client sends just its standard ones (host, "accept: */*", and the body's
  // content-length; WinHTTP adds "connection: keep-alive" and, on a POST
  // without a body, "content-length: 0"); never a user-agent, cookie,
  // authorization, expect or accept-encoding header.
  std::vector<std::string> basliklar{};
  // The body of a POST, sent as is.
  std::string govde{};
};

struct Yanit {
  Bas bas;
  std::string govde;  // the raw body bytes
};

struct Hata {
  enum class Asama {
    istek,        // before the answer's head arrived: address, name, connection, TLS, too many redirects, time limit
    govde,        // the head had arrived; reading the body failed (connection lost, time limit, over the cap)
    alici,        // the caller's receiver asked to stop
    yonlendirme,  // the answer was a redirect the client's rule does not follow
    durduruldu,   // the client's stop token asked to stop
  };
  Asama asama = Asama::istek;
  // Linux: the CURLcode. Windows: the WinHTTP or system error number of the
  // call that failed (ERROR_WINHTTP_*, 12002 for every time limit, 12156 for
  // too many redirects), 0 where the client itself ended the transfer (body
  // cap, redirect rule, receiver, stop). Only for tests and logs: callers
  // decide on `asama`.
  int curl_kodu = 0;
  // The system's text for the code (curl's; on Windows FormatMessage's from
  // winhttp.dll), followed by the detail when that says more.
  std::string aciklama;
};

template <class T>
using HttpSonuc = std::expected<T, Hata>;

// Receives an answer piece by piece. Either function may be empty.
struct Alici {
  // Once, when the final answer's head has arrived and before any body byte.
  // False stops the transfer.
  std::function<bool(const Bas&)> bas;
  // Each piece of the body, in order. False stops the transfer (a full disk,
  // a file larger than announced).
  std::function<bool(std::string_view)> parca;
};

class Istemci {
 public:
  // A new client with its own curl handle or WinHTTP session. The error is the description of
  // what failed (the caller adds its own prefix).
  static ortak::Sonuc<Istemci> kur(const Ayarlar& ayarlar);

  Istemci(Istemci&&) noexcept;
  Istemci& operator=(Istemci&&) noexcept;
  Istemci(const Istemci&) = delete;
  Istemci& operator=(const Istemci&) = delete;
  ~Istemci();

  // Sends the request and reads the whole body into memory.
  HttpSonuc<Yanit> gonder(const Istek& istek);

  // Sends the request and hands the body to `alici` as it arrives.
  HttpSonuc<Bas> akit(const Istek& istek, const Alici& alici);

 private:
  struct Tutamac;
  Istemci(Ayarlar ayarlar, std::unique_ptr<Tutamac> t);
  Ayarlar ayarlar_;
  std::unique_ptr<Tutamac> t_;
};

// Why a redirect from the absolute address `nereden` to the absolute address
// `nereye` must not be followed under `kural`, or nothing when it may be.
std::optional<std::string> yonlendirme_engeli(std::string_view nereden, std::string_view nereye, Yonlendirme kural);

// The service's web origin, the default base address of the API.
inline constexpr std::string_view kVarsayilanServisAdresi = "https://norelvivoze.com";

}  // namespace norel::platform::http
