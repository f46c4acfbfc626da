#pragma once
// Which addresses the page may hand to the desktop's URL opener.
#include <string>
#include <string_view>

namespace norel::kabuk {

// True for an address whose scheme is http, https, mailto or tel (letter case
// ignored) and that carries no white space or control character.
bool adres_acilabilir(std::string_view adres);

// The player's text for an address that the opener refuses.
std::string adres_reddi(std::string_view adres);

}  // namespace norel::kabuk
