#pragma once
// The launcher's page origin in the WebView2 window and what the window may
// show. The page is served from the executable's resources under a fixed
// https host that the view answers itself (WebResourceRequested): https makes
// the page a secure context without registering a scheme of our own (which
// the runtime only takes through environment options, a COM class more, and
// which older runtimes treat as an opaque origin for 'self'), and the
// reserved top-level domain .invalid can never name a server, so a request
// the view did not answer fails instead of reaching the network.
#include <optional>
#include <string>
#include <string_view>

namespace norel::kabuk::wv2 {

inline constexpr std::string_view kSayfaKaynagi = "https://uygulama.norel.invalid";
inline constexpr const wchar_t* kSayfaKaynagiGenis = L"https://uygulama.norel.invalid";
// The filter the view's requests are answered for.
inline constexpr const wchar_t* kSayfaFiltresi = L"https://uygulama.norel.invalid/*";

// True for an address of the launcher's origin: the runtime hands addresses
// over canonical (scheme and host in lower case, the default port left out),
// so the origin must be followed by the end, a path, a query or a fragment;
// a user name ("...invalid@elsewhere") or a port ("...invalid:444") is not ours.
bool sayfa_kokeninde(std::string_view adres);

// The path of a page file in an address of the origin ("/" and nothing become
// `ilk_sayfa`), without query and fragment; none for another origin.
std::optional<std::string> sayfa_yolu(std::string_view adres, std::string_view ilk_sayfa);

enum class Gezinme {
  izin,         // stays within the launcher's origin
  disarida_ac,  // a web link the player clicked: the default browser opens it
  reddet,
};

// What becomes of a navigation of any frame to `adres`. `kullanici`: the
// player started it (a click on a link).
Gezinme gezinme_karari(std::string_view adres, bool kullanici);

}  // namespace norel::kabuk::wv2
