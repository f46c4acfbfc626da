#pragma once
// A temporary folder for one test, removed with everything in it at the end.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace destek {

class GeciciKlasor {
 public:
  // Creates a fresh folder under the system's temporary folder; aborts the
  // process when that is impossible (a test cannot go on without it).
  explicit GeciciKlasor(std::string_view onek = "norel_test");
  ~GeciciKlasor();
  GeciciKlasor(const GeciciKlasor&) = delete;
  GeciciKlasor& operator=(const GeciciKlasor&) = delete;

  const std::filesystem::path& yol() const { return yol_; }
  std::filesystem::path operator/(const std::filesystem::path& alt) const { return yol_ / alt; }

 private:
  std::filesystem::path yol_;
};

// Writes the bytes to the file, creating missing parent folders. False on failure.
bool dosya_yaz(const std::filesystem::path& yol, std::string_view baytlar);

// The whole file, or an empty text when it cannot be read.
std::string dosya_oku(const std::filesystem::path& yol);

// Sets a file's modification time to whole seconds since the Unix epoch
// plus milliseconds (to the millisecond on every system). False on failure.
bool dosya_zamani_ayarla(const std::filesystem::path& yol, std::int64_t saniye, long milisaniye = 0);

}  // namespace destek
