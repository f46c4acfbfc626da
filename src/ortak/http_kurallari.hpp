#pragma once
// What the system's HTTP clients (libcurl on Linux, WinHTTP on Windows) share
// behind http.hpp: reading an answer's head, the body cap, the redirects they
// follow themselves and the rule over them, and the texts of the failures
// the client decides itself. Not for callers of the client.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http.hpp"

namespace norel::ortak::http::ic {

std::string_view bosluk_kirp(std::string_view s);

// Reads one line of an answer's head into `bas`: a status line ("HTTP/1.1
// 200 OK", "HTTP/2 200") starts a new head, a "name: value" line adds a
// header, anything else is left alone.
void bas_satiri_oku(Bas& bas, std::string_view satir);

// Redirects the client follows itself; any other status is an answer.
bool izlenen_durum(long kod);

// True when a content-length value says more bytes than `sinir`. A value
// that is not a number is left to the transfer.
bool uzunluk_asar(std::string_view deger, std::uint64_t sinir);

// Scheme and host in small letters, and the port (the scheme's default when
// none is written), as the system's own URL reader read them.
struct Koken {
  std::string sema, ana_makine, port;
  bool operator==(const Koken&) const = default;
};

// The redirect rule over the origins of the two addresses; an absent origin
// is an address that is not an absolute http or https address.
std::optional<std::string> koken_engeli(const std::optional<Koken>& nereden, const std::optional<Koken>& nereye,
                                        Yonlendirme kural);

// The absolute address a Location header names, read against the absolute
// address `taban` as browsers read it (RFC 3986, section 5.2), with the bytes
// that may not stand in a URL written as "%XX" (`yolu_kodla`). Nothing when
// `taban` has no scheme and authority.
std::optional<std::string> konumu_coz(std::string_view taban, std::string_view konum);

inline constexpr std::string_view kDurdurulduAciklamasi = "aktarım durduruldu";
inline constexpr std::string_view kGecersizYonlendirme = "yönlendirme adresi geçersiz";

// "en fazla 10 yönlendirme izlenir": the detail of too many redirects.
std::string yonlendirme_siniri_aciklamasi(long en_fazla);

}  // namespace norel::ortak::http::ic
