#pragma once
// Named pipes in place of files, and a guard that turns a reader stuck on
// one into a failed test instead of a test run that never ends.
#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

namespace destek {

// Makes a named pipe (FIFO) at `yol`; false when that fails.
bool boru_yap(const std::filesystem::path& yol);

// Runs `is` on a thread of its own. When it has not ended within `sure`,
// every pipe of `borular` is opened for writing and closed again, over and
// over, which lets a reader blocked on one go on (it reads the end of the
// data), until `is` returns. True when `is` ended within `sure` by itself.
bool zamaninda_biter(const std::function<void()>& is, const std::vector<std::filesystem::path>& borular,
                     std::chrono::milliseconds sure = std::chrono::seconds(10));

}  // namespace destek
