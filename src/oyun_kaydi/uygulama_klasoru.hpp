#pragma once
#include <filesystem>
#include <optional>

namespace norel::oyun_kaydi {

// The launcher's application data folder ("ZiverEvorovez" in the user's
// configuration folder), created with its parents; none when it cannot be
// found or made.
std::optional<std::filesystem::path> uygulama_klasoru();

}  // namespace norel::oyun_kaydi
