#pragma once
// Where updates come from: the patch base address and the two addresses
// derived from it.
#include <string>
#include <string_view>

namespace norel::butunluk {

// VADEZ_IRAZ trimmed (when valid UTF-8 and not blank), otherwise the
// service's web origin followed by "/patch"; every trailing slash removed.
// Read anew at each call.
std::string yama_tabani();

// The patch list: the base followed by one slash. Here and below, bytes that
// may not stand in an address as they are go as "%XX" (platform::http::yolu_kodla).
std::string yama_listesi_adresi(std::string_view taban);

// One file on the patch server: "{taban}/client/{uid}".
std::string dosya_adresi(std::string_view taban, std::string_view uid);

}  // namespace norel::butunluk
