#pragma once
// GTK and WebKit call the shell's handlers from C code: an exception must not
// unwind through it. Each handler runs its body here; a failure leaves one
// diagnostic line on stderr and the handler's fallback result.
#include <cstdio>
#include <exception>
#include <utility>

namespace norel::kabuk {

template <class R, class F>
R sinirda(const char* yer, R yedek, F&& govde) noexcept {
  try {
    return std::forward<F>(govde)();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: beklenmeyen hata: %s\n", yer, e.what());
  } catch (...) {
    std::fprintf(stderr, "%s: beklenmeyen hata\n", yer);
  }
  return yedek;
}

template <class F>
void sinirda(const char* yer, F&& govde) noexcept {
  sinirda(yer, true, [&] {
    std::forward<F>(govde)();
    return true;
  });
}

}  // namespace norel::kabuk
