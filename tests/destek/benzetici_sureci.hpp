#pragma once
// What starting and stopping the simulator takes on each system:
// benzetici_sureci_linux.cpp (posix_spawn, ends with its parent) and
// benzetici_sureci_win.cpp (CreateProcessW under Wine, ends when its input
// reaches its end).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "destek/benzetici.hpp"

namespace destek::ayrinti {

using SurecTutucu = std::unique_ptr<BenzeticiSureci, SureciDurdur>;

// Starts the simulator (benzetici_yolu()) with these arguments and the
// system's own way of ending together with the test.
Sonuc<SurecTutucu> sureci_baslat(std::vector<std::string> argumanlar);

// How the process ended, when it already has; none while it runs or when
// the system cannot tell.
std::optional<std::string> surec_bitti(BenzeticiSureci& surec);

std::int64_t surec_kimligi(const BenzeticiSureci& surec);

// A path as the simulator, a Linux program, opens it.
std::string benzetici_icin_yol(const std::filesystem::path& yol);

}  // namespace destek::ayrinti
