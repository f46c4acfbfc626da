#pragma once
// Where a file is written while it downloads: beside its target, so the
// final rename never crosses file systems.
#include <filesystem>

namespace norel::indirme {

// The target with its extension replaced by "norel_indiriliyor"; a name
// without a dot, or whose only dot is its first character, gets
// ".norel_indiriliyor" appended.
std::filesystem::path gecici_yol(const std::filesystem::path& hedef);

}  // namespace norel::indirme
