#pragma once
// Linux side of the per-user folders (XDG base directories).
#include <filesystem>
#include <optional>
#include <string_view>

namespace norel::platform::lnx {

// One base folder of the XDG rules: the variable's value when it is an
// absolute path, otherwise $HOME joined with `ev_alti` (HOME must be an
// absolute path too). A relative value is ignored, as the rules ask.
std::optional<std::filesystem::path> xdg_klasoru(const char* degisken, std::string_view ev_alti);

}  // namespace norel::platform::lnx
