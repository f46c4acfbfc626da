#pragma once
// Diagnostic lines on the standard error stream: one line per failure, with
// what failed, the text the player was shown and, where there is one, the
// raw technical chain behind it (libcurl's or WinHTTP's words, the system's
// error text). There is no log file; whoever starts the launcher from a
// terminal, or the desktop's journal, keeps these lines.
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace norel::ortak {

// "norelvivoze: <konu>: <metin>", the ends of lines inside replaced by
// blanks, so that every failure stays one line; lines from several threads
// never interleave. A secret never goes in: callers pass a command's name,
// never its arguments.
inline void tani(std::string_view konu, std::string_view metin, std::string_view ham = {}) {
  std::string satir = "norelvivoze: ";
  satir += konu;
  satir += ": ";
  satir += metin;
  if (!ham.empty() && ham != metin) {
    satir += " [";
    satir += ham;
    satir += "]";
  }
  for (char& c : satir) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  satir += '\n';
  static std::mutex kilit;
  const std::lock_guard tut(kilit);
  std::fwrite(satir.data(), 1, satir.size(), stderr);
  std::fflush(stderr);
}

}  // namespace norel::ortak
