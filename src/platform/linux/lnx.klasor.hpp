#pragma once
// Linux side of the per-user folders (XDG base directories) and a small owner
// for file descriptors shared by the Linux system services.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/sinirli_klasor.hpp"

namespace norel::platform::lnx {

// One base folder of the XDG rules: the variable's value when it is an
// absolute path, otherwise $HOME joined with `ev_alti` (HOME must be an
// absolute path too). A relative value is ignored, as the rules ask.
std::optional<std::filesystem::path> xdg_klasoru(const char* degisken, std::string_view ev_alti);

// The system's description of an errno value ("Permission denied").
std::string sistem_aciklamasi(int hata_kodu);

// Owns one file descriptor; closes it once.
using DosyaTanitici = Tanitici;

// Writes every byte, retrying short writes and interruptions. Answers 0 or the
// errno of the failing write.
int hepsini_yaz(int fd, const unsigned char* veri, std::size_t uzunluk);

}  // namespace norel::platform::lnx
