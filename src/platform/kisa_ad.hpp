#pragma once
// Windows opens an entry under its 8.3 short name as well as under its own
// ("NORE~VL3.KIL" is norel_indirme.kilit wherever the volume or Wine makes
// short names), so a name from the patch list can reach a file under a text
// that is not the file's own. Rules about which names the launcher keeps for
// itself therefore look at what a name opens.
#include <filesystem>
#include <string>
#include <string_view>

namespace norel::platform {

// The relative path (`/` or `\` separated) below `kok` with every component
// that is a short-name alias of an existing entry replaced by that entry's
// own name, as the file system resolves it; "." and ".." are walked as
// written, and from the first component that names nothing on, the rest
// stays as written. Separators are kept. Systems without short names give
// the path back as it is.
std::string kisa_adlari_coz(const std::filesystem::path& kok, std::string_view goreli);

}  // namespace norel::platform
