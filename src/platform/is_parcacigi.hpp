#pragma once
// Threads whose stack size the caller chooses, and how many processors
// this process may run on.
#include <cstddef>
#include <functional>

namespace norel::platform {

// Runs `is` on a new thread whose stack is `yigin` bytes and waits for it.
// False when the thread cannot be created (the work then has not run). The
// stack is only reserved: pages are committed as they are touched.
bool ayri_yiginda_calistir(std::size_t yigin, std::function<void()> is);

// The processors this process may run on now: its affinity mask, which a
// player (or `taskset`, or a job object) may have narrowed below what the
// machine has; `std::thread::hardware_concurrency` counts the machine's. At
// least 1.
std::size_t kullanilabilir_islemci_sayisi();

// Places the calling thread, one of several that work side by side, on the
// `sira`-th processor the process may run on (counted round), and leaves it
// free to move afterwards. Linux starts a thread beside the one that made
// it, and a thread started from one that then waits is left there sharing a
// processor with its maker's other workers for long stretches; Windows is
// given the processor as the thread's ideal one.
void is_parcacigini_yerlestir(std::size_t sira);

}  // namespace norel::platform
