#pragma once
// Environment variables set for the code under test, which reads them
// through platform/ortam.hpp: on Windows that is the process's UTF-16
// environment, not the C runtime's copy that setenv would change.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace destek {

// Sets the variable (UTF-8 value) or, with none, removes it.
void ortam_ayarla(const std::string& ad, const std::optional<std::string>& deger);

// Sets environment variables for the life of the object, then restores them.
class OrtamDegiskenleri {
 public:
  OrtamDegiskenleri() = default;
  OrtamDegiskenleri(const OrtamDegiskenleri&) = delete;
  OrtamDegiskenleri& operator=(const OrtamDegiskenleri&) = delete;
  ~OrtamDegiskenleri();

  void ayarla(const std::string& ad, std::optional<std::string> deger);

 private:
  std::map<std::string, std::optional<std::string>> eski_;
};

}  // namespace destek
