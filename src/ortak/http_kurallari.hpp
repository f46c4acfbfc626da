#pragma once
// The HTTP rules that need no system: reading an answer's head, the
// redirect rule over two origins, the body caps, and the texts of the
// failures. The client of each system (platform/http.hpp) follows them; the
// names under `ic` are for those clients and their tests, not for callers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norel::ortak::http {

// Which redirects a client follows. A redirect from https to http is never
// followed: the answer would travel unencrypted from there on.
enum class Yonlendirme {
  // Only within the same origin (scheme, host and port): the account API
  // never sends its bodies (a password, a device key) anywhere else. The
  // one exception is the same host moving up from http to https, on the
  // same port or from port 80 to 443; never the reverse.
  ayni_koken,
  // Any http or https address, except from https to http.
  guvenli,
};

// The player's text when a client cannot be built; the reason follows.
inline constexpr std::string_view kIstemciKurulamadi = "HTTP istemcisi kurulamadi: ";

// Answers of the account API, the status and the announcements are small
// records: 1 MiB is far beyond any real one.
inline constexpr std::uint64_t kHesapGovdeSiniri = 1024 * 1024;
// The patch list names every file of the game in about 150 bytes each; a
// client of a hundred thousand files makes a list of some 15 MB. 256 MiB
// leaves room for well over a million entries and still keeps a broken or
// hostile server from filling the memory.
inline constexpr std::uint64_t kYamaListesiSiniri = 256 * 1024 * 1024;

using Basliklar = std::vector<std::pair<std::string, std::string>>;

// The head of the final answer (after redirects).
struct Bas {
  long durum = 0;       // HTTP status code
  std::string neden;    // reason phrase of the status line; empty on HTTP/2
  Basliklar basliklar;  // names in small letters, values without surrounding blanks, in order

  // Value of the first header with this name (any letter case).
  std::optional<std::string> baslik(std::string_view ad) const;
};

// "HTTP 503 Service Unavailable": the description of a status the caller refuses.
std::string durum_aciklamasi(const Bas& bas);

// The description of a body over its cap: "yanıt çok büyük (1 MiB sınırı aşıldı)".
std::string sinir_aciklamasi(std::uint64_t sinir);

// Joins a chain of causes, outermost first: "a <- b <- c". Empty parts are left out.
std::string zincir(const std::vector<std::string>& halkalar);

// The address with every byte that may not stand in a URL as it is (blanks,
// control characters and everything outside ASCII, so the UTF-8 of a Turkish
// letter too) written as "%XX", as browsers send such a path. "/", "%XX"
// already there and every other printable ASCII character stay unchanged.
std::string yolu_kodla(std::string_view adres);

namespace ic {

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

}  // namespace ic

}  // namespace norel::ortak::http
