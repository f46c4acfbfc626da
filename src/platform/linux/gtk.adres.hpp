#pragma once
// The URL opener: which addresses the page may hand to the desktop, and
// handing them over.
#include <functional>
#include <string>
#include <string_view>

#include "ortak/sonuc.hpp"

namespace norel::kabuk {

// True for an address whose scheme is http, https, mailto or tel (letter case
// ignored) and that carries no white space or control character.
bool adres_acilabilir(std::string_view adres);

// Opens the address in the user's default application, asynchronously; the
// outcome reaches `bitti` on the main thread. Must be called on the main thread.
void adresi_ac(const std::string& adres, std::function<void(ortak::Sonuc<void>)> bitti);

// The player's text for an address that the opener refuses.
std::string adres_reddi(std::string_view adres);

}  // namespace norel::kabuk
