#pragma once
// The launcher's page origin and what the window may show. The bridge
// belongs to this one origin: the main frame never leaves it, and a message
// from anywhere else is refused.
#include <string_view>

namespace norel::kabuk {

// The address of a page file in the window: our own scheme, one host.
inline constexpr std::string_view kSayfaSemasi = "norel";
inline constexpr std::string_view kSayfaKonagi = "uygulama";
inline constexpr std::string_view kSayfaKaynagi = "norel://uygulama";

// True for an address of the launcher's origin: scheme "norel", host
// "uygulama", no user or port; any path, query or fragment.
bool sayfa_kokeninde(std::string_view adres);

enum class Gezinme {
  izin,         // stays within the launcher's origin
  disarida_ac,  // a web link the player clicked: the desktop opens it
  reddet,
};

// What becomes of a navigation of any frame in the window to `adres`.
// `baglanti_tiklamasi`: the navigation comes from a click on a link.
Gezinme gezinme_karari(std::string_view adres, bool baglanti_tiklamasi);

}  // namespace norel::kabuk
