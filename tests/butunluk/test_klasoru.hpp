#pragma once
// A fresh folder under the system's temporary folder, removed with its content.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace yerel {

class GeciciKlasor {
 public:
  GeciciKlasor() {
    std::string sablon = (std::filesystem::temp_directory_path() / "norel_test_XXXXXX").string();
    yol_ = ::mkdtemp(sablon.data());
  }
  ~GeciciKlasor() {
    std::error_code h;
    std::filesystem::remove_all(yol_, h);
  }
  GeciciKlasor(const GeciciKlasor&) = delete;
  GeciciKlasor& operator=(const GeciciKlasor&) = delete;

  const std::filesystem::path& yol() const { return yol_; }
  std::filesystem::path operator/(std::string_view ad) const { return yol_ / ad; }

  // Writes a file (creating its folders) and returns its path.
  std::filesystem::path yaz(std::string_view goreli, std::string_view icerik) const {
    auto p = yol_ / goreli;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(icerik.data(), static_cast<std::streamsize>(icerik.size()));
    return p;
  }

  std::string oku(std::string_view goreli) const {
    std::ifstream f(yol_ / goreli, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path yol_;
};

// Sets a file's modification time to whole seconds plus milliseconds.
inline void zaman_ayarla(const std::filesystem::path& p, std::int64_t saniye, long milisaniye = 0) {
  timespec t[2];
  t[0].tv_sec = saniye;
  t[0].tv_nsec = milisaniye * 1'000'000L;
  t[1] = t[0];
  ::utimensat(AT_FDCWD, p.c_str(), t, 0);
}

}  // namespace yerel
