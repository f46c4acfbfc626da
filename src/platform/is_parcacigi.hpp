#pragma once
// Threads whose stack size the caller chooses.
#include <cstddef>
#include <functional>

namespace norel::platform {

// Runs `is` on a new thread whose stack is `yigin` bytes and waits for it.
// False when the thread cannot be created (the work then has not run). The
// stack is only reserved: pages are committed as they are touched.
bool ayri_yiginda_calistir(std::size_t yigin, std::function<void()> is);

}  // namespace norel::platform
