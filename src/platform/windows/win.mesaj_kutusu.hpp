#pragma once
// The start-up error a player sees: a window program's standard error stream
// goes nowhere, so what stops the launcher from opening its window is also
// shown in a message box. Tests read the text instead through the hook of
// win.webview2.hpp (NOREL_MESAJ_KUTUSU_DOSYASI).
#include <string>
#include <string_view>

namespace norel::kabuk::wv2 {

// The box's title.
inline constexpr std::string_view kKutuBasligi = "Norel Vivoze";

// The box's text for a start that failed with `neden` (the player's text).
std::string baslatma_hatasi_metni(std::string_view neden);

// Showing it is kabuk::baslatma_hatasini_goster (kabuk/pencere.hpp): the
// box, or the file the hook names.

}  // namespace norel::kabuk::wv2
