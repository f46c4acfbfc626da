#pragma once
// The file digest: MD5 of a whole file as 32 lower-case hexadecimal digits.
#include <filesystem>
#include <string>

#include "ortak/sonuc.hpp"

namespace butunluk {

// Reads the file in pieces of at most 1 MiB through one buffer, so memory
// use does not depend on the file's size. Error: "{path}: {system text}".
ortak::Sonuc<std::string> dosya_ozeti(const std::filesystem::path& yol);
ortak::Sonuc<std::string> dosya_ozeti(const char* yol);

}  // namespace butunluk
