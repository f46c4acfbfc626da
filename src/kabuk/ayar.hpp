#pragma once
// What the shell needs to know to open the launcher's one window: the names
// the desktop shows, the page and its content policy, and the window itself.
// Only fields a backend reads belong here.
#include <optional>
#include <string>

namespace norel::kabuk {

struct PencereAyari {
  std::string urun_adi;                                   // the application name the desktop shows
  std::string uygulama_kimligi;                           // application id / window class of the desktop entry
  std::optional<std::string> icerik_guvenlik_politikasi;  // none: the page sets no policy
  int simge_boyutu = 32;                                  // window icon, pixels

  std::string etiket;  // window role
  std::string sayfa;   // page file shown first, relative to the page root
  std::string baslik;
  int genislik = 0;  // inner size, logical pixels
  int yukseklik = 0;
  bool ortali = true;
  bool boyutlandirilabilir = false;
  bool kapatilabilir = true;
  bool kenarlikli = true;
  bool gorunur = true;
  bool odakli = true;
  bool hep_ustte = false;
  bool gorev_cubugunda_gizli = false;
  bool yakinlastirma_tuslari = false;  // false: Ctrl with +, -, 0 or the wheel does not zoom
  // What the web view shows before the page has painted (0xRRGGBB): the
  // page's own dark background, so the window never flashes white.
  unsigned arka_plan_rengi = 0x0b0906;
};

}  // namespace norel::kabuk
