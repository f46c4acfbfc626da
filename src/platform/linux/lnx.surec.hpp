#pragma once
// The Linux side of the process layer has one input that the system may move
// under it: the boot time, from which a process's creation time is computed.
// It moves when the wall clock is stepped (time synchronisation at boot, a
// manual change), so recorded creation times are compared with a tolerance,
// and tests put a shifted boot time in here to prove it.
#include <cstdint>
#include <optional>

#include "platform/dosya.hpp"
#include "platform/surec.hpp"

namespace norel::platform {

// A process on Linux: a child of this process, watched and collected with
// waitpid, or one that is not our child (the process Wine handed the client
// over to), watched through `tanitici`, a pidfd that stays bound to that one
// process.
struct Surec::Durum {
  int kimlik = -1;
  Tanitici tanitici;
};

// Gives the boot time in whole seconds after the Unix epoch, or none.
using AcilisKaynagi = std::optional<std::uint64_t> (*)();

// The system's own: the "btime" line of /proc/stat.
std::optional<std::uint64_t> sistem_acilis_zamani();

// Replaces the source for every later query; null puts the system's back.
void acilis_kaynagi_ayarla(AcilisKaynagi kaynak);

// How far a recomputed creation time may lie from the recorded one, in
// Windows file-time units: a few seconds, far below the time a process id
// takes to come round again to another program that also runs the client.
inline constexpr std::uint64_t kOlusmaToleransi = 5ULL * 10000000ULL;

}  // namespace norel::platform
