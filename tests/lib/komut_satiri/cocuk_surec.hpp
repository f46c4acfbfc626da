#pragma once
// A program run as a child process with pipes on its standard input and
// output, for tests that talk to it line by line. Its standard error stays
// the test's, so its complaints show in the test log.
#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace komut_satiri_test {

class CocukSurec {
 public:
  // Starts `program` with the test's environment, `ortam` added or replacing.
  static std::expected<CocukSurec, std::string> baslat(const std::filesystem::path& program,
                                                       const std::vector<std::pair<std::string, std::string>>& ortam);
  CocukSurec(CocukSurec&& d) noexcept;
  CocukSurec& operator=(CocukSurec&&) = delete;
  CocukSurec(const CocukSurec&) = delete;
  // Kills a child still running and collects it.
  ~CocukSurec();

  // Writes the bytes to the child's input; false when the pipe is gone.
  bool yaz(std::string_view baytlar);
  // Closes the child's input: the end of its input.
  void girdiyi_kapat();
  // Closes the reading end of the child's output, as a reader that went
  // away does (`norel-komut | head -1`).
  void ciktiyi_kapat();
  // The next output line without its line break; none at the end of the
  // output or when no whole line came within `sure`.
  std::optional<std::string> satir_oku(std::chrono::milliseconds sure = std::chrono::seconds(60));
  // Waits for the child to end: its exit status, or none when it was killed
  // by a signal or did not end within `sure` (it is killed then).
  std::optional<int> bitisi_bekle(std::chrono::milliseconds sure = std::chrono::seconds(30));

 private:
  CocukSurec() = default;

  pid_t pid_ = -1;
  int girdi_ = -1;
  int cikti_ = -1;
  std::string tampon_;
  bool cikti_bitti_ = false;
};

}  // namespace komut_satiri_test
