/*
 * Trims Unicode white space, then lower-cases ASCII only; "Ş" stays "Ş".
 */
#include "oyun_kaydi/hesap_anahtari.hpp"

#include "ortak/metin.hpp"

namespace norel::oyun_kaydi {

std::string hesap_anahtari(std::string_view kullanici) { return ortak::ascii_kucuk_harf(ortak::kirp(kullanici)); }

}  // namespace norel::oyun_kaydi
