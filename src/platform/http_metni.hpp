#pragma once
// The player's text for a failure of the HTTP client, and the diagnostic
// line with the client's own words behind it.
#include <string>

#include "ortak/ag_hatasi.hpp"
#include "ortak/tani.hpp"
#include "platform/http.hpp"

namespace norel::platform::http {

using ortak::AgHatasi;

// The kind of a transfer failure, from the system client's code (curl's on
// Linux, WinHTTP's on Windows); implemented beside each client.
AgHatasi hata_turu(const Hata& h);

// The Turkish sentence for `h`. Failures the client words itself (a body over
// its cap, a redirect it refuses, a stop, a receiver's own reason) keep their
// text; the rest get their kind's sentence, and libcurl's or WinHTTP's chain
// goes to the standard error stream under `konu`.
inline std::string oyuncu_aciklamasi(const Hata& h, std::string_view konu = "ağ") {
  if (h.asama == Hata::Asama::alici || h.asama == Hata::Asama::yonlendirme || h.asama == Hata::Asama::durduruldu) {
    return h.aciklama;
  }
  const AgHatasi tur = hata_turu(h);
  if (tur == AgHatasi::kendi) return h.aciklama;
  std::string metin(ortak::ag_hatasi_metni(tur));
  ortak::tani(konu, metin, h.aciklama + " (kod " + std::to_string(h.curl_kodu) + ")");
  return metin;
}

}  // namespace norel::platform::http
