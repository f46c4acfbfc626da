#pragma once
// Per-user folders and whole-file writes: what differs between systems when
// the launcher keeps its own files outside the game folder.
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "ortak/sonuc.hpp"

namespace norel::platform {

// The folder of the maker's programs under each per-user data folder.
inline constexpr std::string_view kUygulamaKlasoruAdi = "ZiverEvorovez";

// The user's roaming application-data folder (settings that follow the
// user). Not created here. None when the system cannot name it.
std::optional<std::filesystem::path> dolasan_veri_klasoru();

// The user's local application-data folder (data that stays on this
// computer). Not created here. None when the system cannot name it.
std::optional<std::filesystem::path> yerel_veri_klasoru();

// Creates the folder with every missing parent, readable only by its owner
// where the system has such a notion. An existing folder is no error; false
// when the folder cannot be made (or a non-folder stands in the way).
bool klasor_olustur(const std::filesystem::path& klasor);

// The same for a folder that holds the user's secrets or records: one that
// exists already, belongs to this user and lets others in is made the
// owner's alone. A folder of another owner, or one that others can still
// write to, is refused (false, with a line saying why on standard error)
// and left as it is.
bool ozel_klasor_olustur(const std::filesystem::path& klasor);

// Replaces the file's whole content in one step: readers see either the old
// content or the new one, never a half-written file, also after a crash or a
// power cut. The file is readable only by its owner. The error is the
// system's own description of what failed.
ortak::Sonuc<void> dosyayi_degistir(const std::filesystem::path& yol, std::span<const unsigned char> icerik);

}  // namespace norel::platform
