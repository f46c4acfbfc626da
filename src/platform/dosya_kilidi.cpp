// The lock wait that a stop request ends, the same on every system: the lock
// is tried without waiting, again and again, with short pauses that the stop
// request cuts short.
#include "platform/dosya_kilidi.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace norel::platform {

std::optional<DosyaKilidi> DosyaKilidi::al(const std::filesystem::path& yol, const std::stop_token& durdurma) {
  Tanitici dosya = kilit_dosyasi_ac(yol);
  if (!dosya) return DosyaKilidi(Tanitici());
  std::mutex m;
  std::condition_variable_any cv;
  for (;;) {
    switch (hemen_kilitle(dosya)) {
      case AnlikKilit::alindi:
        return DosyaKilidi(std::move(dosya));
      case AnlikKilit::desteklenmiyor:
        return DosyaKilidi(Tanitici());
      case AnlikKilit::baskasinda:
        break;
    }
    std::unique_lock k(m);
    if (cv.wait_for(k, durdurma, std::chrono::milliseconds(25), [] { return false; }) || durdurma.stop_requested()) {
      return std::nullopt;
    }
  }
}

}  // namespace norel::platform
