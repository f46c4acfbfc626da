#pragma once
// Where the launcher finds its game, its service and its own files. Read
// once, at start; everything after that takes them from here, so a second
// front end or a test states its own.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ortak/sonuc.hpp"

namespace norel {

struct CekirdekAyarlari {
  // The game folder, or the player's text for why it could not be found.
  ortak::Sonuc<std::filesystem::path> oyun_klasoru;
  // The account API's base address, used exactly as it is.
  std::string servis_adresi;
  // The launcher's application data folder (device key, running-client
  // record); created when first needed. None when the system names no
  // folder for the user's application data.
  std::optional<std::filesystem::path> uygulama_klasoru;
};

// The account API's base address for a value of RAZER_IVA (none: unset): the
// value with Unicode white space removed at both ends, when it is valid UTF-8
// and not blank; otherwise the service's web origin.
std::string servis_adresi_sec(std::optional<std::string_view> deger);

// The launcher's own settings: the folder of its executable, RAZER_IVA and
// the user's application data folder, each read now.
CekirdekAyarlari ortamdan_ayarlar();

}  // namespace norel
