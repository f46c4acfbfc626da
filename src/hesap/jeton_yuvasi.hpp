#pragma once
// The game token of the latest sign-in: one text under one lock, never on
// disk and never sent to the page.
#include <mutex>
#include <string>
#include <string_view>

namespace norel {

class JetonYuvasi {
 public:
  // Replaces the whole value with a copy of `jeton`. Skipped once the slot is
  // unusable.
  void yaz(std::string_view jeton);
  // A copy of the held token; empty when none is held or the slot is unusable.
  std::string oku() const;
  bool kullanilamaz() const;

  // Runs `degisiklik` on the held text under the lock. If it throws, the slot
  // may hold a half-written value, so it becomes unusable for good: later
  // writes are skipped and reads give the empty text.
  template <class F>
  void kilit_altinda(F&& degisiklik) {
    std::lock_guard kilit(kilit_);
    if (bozuk_) return;
    try {
      degisiklik(jeton_);
    } catch (...) {
      bozuk_ = true;
      jeton_.clear();
    }
  }

 private:
  mutable std::mutex kilit_;
  std::string jeton_;
  bool bozuk_ = false;
};

}  // namespace norel
