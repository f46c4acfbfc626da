/*
 * Creates FIFOs and runs a task under a time limit, releasing readers blocked on those FIFOs so
 * that the task's thread can finish and be joined.
 */
#include "destek/boru.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace destek {

bool boru_yap(const std::filesystem::path& yol) { return ::mkfifo(yol.c_str(), 0644) == 0; }

bool zamaninda_biter(const std::function<void()>& is, const std::vector<std::filesystem::path>& borular,
                     std::chrono::milliseconds sure) {
  auto gorev = std::async(std::launch::async, is);
  if (gorev.wait_for(sure) == std::future_status::ready) {
    // get() also rethrows in the caller whatever exception the task threw.
    gorev.get();
    return true;
  }
  // Goes round again because the task may open another pipe, or the same one, later.
  while (gorev.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    for (const auto& b : borular) {
      // Succeeds only while a reader has the pipe open or waits in open().
      const int fd = ::open(b.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
    }
  }
  gorev.get();
  return false;
}

}  // namespace destek
