#pragma once
// The launcher's application data folder: the user's roaming application
// data folder joined with the maker's folder name. It holds the device identity file
// and the running-client record.
#include <filesystem>
#include <optional>
#include <string_view>

namespace norel::kimlik {

// The folder itself, created with every missing parent each time it is asked
// for (an existing folder is no error) and kept the owner's alone: an
// existing folder of this user that others may enter is tightened. None when
// the user's application data folder is not known or the folder cannot be
// created.
std::optional<std::filesystem::path> uygulama_klasoru();

// The path of `dosya_adi` inside that folder, by the same rule. The file
// itself is neither created nor opened.
std::optional<std::filesystem::path> uygulama_dosyasi(std::string_view dosya_adi);

// Where that folder is, asked of the system once and not created; none when
// the user's application data folder is not known.
std::optional<std::filesystem::path> uygulama_klasoru_yolu();

// The path of `dosya_adi` inside the given application data folder, which is
// created (and kept the owner's alone) on the way; none when it cannot be.
std::optional<std::filesystem::path> uygulama_dosyasi(const std::filesystem::path& klasor, std::string_view dosya_adi);

}  // namespace norel::kimlik
