#pragma once
// A fresh folder under the system's temporary folder, removed with its content.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "destek/gecici_klasor.hpp"

namespace yerel {

class GeciciKlasor {
 public:
  const std::filesystem::path& yol() const { return klasor_.yol(); }
  std::filesystem::path operator/(std::string_view ad) const { return yol() / ad; }

  // Writes a file (creating its folders) and returns its path.
  std::filesystem::path yaz(std::string_view goreli, std::string_view icerik) const {
    auto p = yol() / goreli;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(icerik.data(), static_cast<std::streamsize>(icerik.size()));
    return p;
  }

  std::string oku(std::string_view goreli) const {
    std::ifstream f(yol() / goreli, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }

 private:
  destek::GeciciKlasor klasor_{"norel_test"};
};

// Sets a file's modification time to whole seconds plus milliseconds.
inline void zaman_ayarla(const std::filesystem::path& p, std::int64_t saniye, long milisaniye = 0) {
  destek::dosya_zamani_ayarla(p, saniye, milisaniye);
}

}  // namespace yerel
