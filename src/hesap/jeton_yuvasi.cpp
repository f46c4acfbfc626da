#include "hesap/jeton_yuvasi.hpp"

namespace norel {

void JetonYuvasi::yaz(std::string_view jeton) {
  kilit_altinda([&](std::string& s) { s.assign(jeton); });
}

std::string JetonYuvasi::oku() const {
  std::lock_guard kilit(kilit_);
  if (bozuk_) return {};
  // A failed copy (out of memory) is the reader's failure; the held value
  // is untouched, so the slot stays usable.
  try {
    return jeton_;
  } catch (...) {
    return {};
  }
}

bool JetonYuvasi::kullanilamaz() const {
  std::lock_guard kilit(kilit_);
  return bozuk_;
}

}  // namespace norel
