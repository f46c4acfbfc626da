#pragma once
// A fresh folder under the user's temporary folder for one test, its name
// with Turkish letters so that every path crosses the UTF-16 boundary;
// removed with everything in it at the end.
#include <filesystem>
#include <string>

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

}  // namespace norel::test
