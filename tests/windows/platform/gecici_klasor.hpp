#pragma once
// A fresh folder under the user's temporary folder for one test, its name
// with Turkish letters so that every path crosses the UTF-16 boundary;
// removed with everything in it at the end.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace norel::test {

class WinGeciciKlasor {
 public:
  WinGeciciKlasor();
  ~WinGeciciKlasor();
  WinGeciciKlasor(const WinGeciciKlasor&) = delete;
  WinGeciciKlasor& operator=(const WinGeciciKlasor&) = delete;

  const std::filesystem::path& yol() const { return yol_; }

 private:
  std::filesystem::path yol_;
};

// Text of a file, empty when it cannot be read.
std::string dosya_oku(const std::filesystem::path& yol);
void dosya_yaz(const std::filesystem::path& yol, const std::string& icerik);

// A path from UTF-8 text (a `char` path would be the ANSI code page here).
std::filesystem::path u8(std::string_view metin);

// The names in a folder as UTF-8, sorted.
std::vector<std::string> adlar(const std::filesystem::path& klasor);

}  // namespace norel::test
