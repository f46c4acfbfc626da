#pragma once
// The URL opener: hands an address the page may open (kabuk/adres.hpp) to the
// desktop.
#include <functional>
#include <string>

#include "kabuk/adres.hpp"
#include "ortak/sonuc.hpp"

namespace norel::kabuk {

// Opens the address in the user's default application, asynchronously; the
// outcome reaches `bitti` on the main thread. Must be called on the main thread.
void adresi_ac(const std::string& adres, std::function<void(ortak::Sonuc<void>)> bitti);

}  // namespace norel::kabuk
