#pragma once
// The process's surroundings as the core reads them: environment variables
// as UTF-8 whatever the system's own encoding is, and standard streams that
// pass bytes through unchanged.
#include <optional>
#include <string>
#include <string_view>

namespace norel::platform {

// The value of the environment variable `ad` (ASCII) as UTF-8 text, read now;
// none when it is not set. On Windows it is read as UTF-16, so a value with
// Turkish letters arrives whole whatever the ANSI code page is; a value that
// is not well-formed UTF-16 counts as not set. On Linux it is the bytes as
// they are: the caller checks that they are UTF-8.
std::optional<std::string> ortam_degiskeni(std::string_view ad);

// Standard input and output carry bytes as they are: no line-end
// translation, no re-encoding (Windows' C runtime opens them in text mode),
// and a closed output is a failed write, not a signal that ends the process
// mid-way (SIGPIPE on Linux; Windows reports the failed write). Called once,
// before either stream is used.
void standart_akislari_ham_yap();

// Whether standard input is a terminal (someone types the lines by hand).
bool girdi_ucbirim_mi();

}  // namespace norel::platform
