#pragma once
// The game folder: the folder that holds the launcher's own executable.
#include <filesystem>

#include "ortak/sonuc.hpp"

namespace norel::butunluk {

// Asks the system for the running executable's path, anew at each call.
ortak::Sonuc<std::filesystem::path> oyun_klasoru();

// The game folder for a given executable path (the parent folder).
ortak::Sonuc<std::filesystem::path> oyun_klasoru(const std::filesystem::path& calisan);

}  // namespace norel::butunluk
