#pragma once
// The page bridge's script (kopru.js, carried in the executable) and the
// texts both ends agree on. A backend injects `kopru_betigi` into the top
// frame of the launcher's page and answers the messages it posts:
//   [key, "cagir", name, argumentsJson]  -> the command's JSON answer text
//   [key, "ac", address]                 -> null once the address is opened
// Events reach the page through `olay_betigi` (kabuk/olay.hpp).
#include <string>
#include <string_view>

namespace norel::kabuk {

// kopru.js as it is in the source tree.
std::string_view kopru_kaynagi();

// The script to inject: kopru.js called with the bridge key and `tasiyici`, a
// script expression whose value is the backend's send function (message
// array in, Promise of the answer text out).
std::string kopru_betigi(std::string_view anahtar, std::string_view tasiyici);

// The text a refused caller receives.
inline constexpr std::string_view kKopruReddi = "Bu sayfa köprüyü kullanamaz.";

// The answer of a call whose command dropped its responder unanswered.
inline constexpr std::string_view kYanitYok = "Komut yanıt vermedi.";

}  // namespace norel::kabuk
