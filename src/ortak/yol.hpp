#pragma once
// Paths from and to the program's text, which is UTF-8 on every system. A
// `std::filesystem::path` made from a `char` string, and its `string()`,
// use the system's narrow encoding: the ANSI code page on Windows, where a
// name with Turkish letters would come out wrong or not at all.
#include <filesystem>
#include <string>
#include <string_view>

namespace norel::ortak {

inline std::filesystem::path utf8_yol(std::string_view metin) {
  return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(metin.data()), metin.size()));
}

inline std::string yol_metni(const std::filesystem::path& yol) {
  const std::u8string metin = yol.u8string();
  return std::string(metin.begin(), metin.end());
}

}  // namespace norel::ortak
