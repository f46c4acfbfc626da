#pragma once
// The command line of the game client on Windows, where a process receives
// one text and splits it into arguments itself (CommandLineToArgvW and the C
// runtime follow the same rules). Pure text work: it stands beside the
// seam and builds into the platform layer of every system, so the Windows
// process layer starts the client with it and the same rules are tested on
// Linux too (against the command lines Wine's clients record).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace norel::platform {

// One argument written so that the standard splitting gives it back
// unchanged: in double quotes when it is empty or holds a blank or a tab; a
// double quote gets a backslash before it, and the backslashes directly in
// front of it are doubled; inside quotes the backslashes at the end are
// doubled before the closing quote.
std::string windows_argumani(std::string_view arguman);

// The program's full path in double quotes, then each argument after one
// blank.
std::string windows_komut_satiri(std::string_view program, const std::vector<std::string>& argumanlar);

// The longest command line Windows passes to a new process, in UTF-16 code
// units with the closing NUL (CreateProcess; Wine keeps the same limit).
inline constexpr std::size_t kWindowsKomutSatiriSiniri = 32767;

// Whether that command line fits. `program` is the path as the system will
// see it; under Wine a Unix path gains a drive ("Z:") in front, counted here
// for every program.
bool windows_komut_satirina_sigar(std::string_view program, const std::vector<std::string>& argumanlar);

}  // namespace norel::platform
