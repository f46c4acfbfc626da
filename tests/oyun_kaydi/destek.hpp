#pragma once
// Shared pieces of the game-launch tests: temporary folders, the fake client
// and waiting for real processes.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace oyun_test {

namespace fs = std::filesystem;

class GeciciKlasor {
 public:
  GeciciKlasor();
  ~GeciciKlasor();
  GeciciKlasor(const GeciciKlasor&) = delete;
  GeciciKlasor& operator=(const GeciciKlasor&) = delete;
  const fs::path& yol() const { return yol_; }

 private:
  fs::path yol_;
};

// Copies the fake client into `klasor` under the client's name.
fs::path istemci_kur(const fs::path& klasor);

// What a fake client saw when it started.
struct IstemciGordugu {
  fs::path klasor;
  pid_t kimlik = 0;
  std::vector<std::string> argv;
};

// Points the next fake clients at `dosya` for their report.
void istemci_raporu(const fs::path& dosya);

// Waits for a fake client's report (a process starts in well under a second;
// the wait gives up after a minute).
std::optional<IstemciGordugu> istemci_bekle(const fs::path& dosya);

// Waits (at most a minute) for a report file that appears whole, and splits
// it at NUL bytes.
std::optional<std::vector<std::string>> alanlari_bekle(const fs::path& dosya);

// Polls `kosul` every few milliseconds for at most a minute.
bool bekle(const std::function<bool()>& kosul);

// Stops a child of this process and waits until it has ended, leaving it for
// its owner to collect.
void cocugu_durdur(pid_t kimlik);

// Stops a process that is not our child and waits until it is gone (or only
// a zombie of another parent is left).
void yabanciyi_durdur(pid_t kimlik);

// True when `kimlik` is no longer a child of this process waiting to be
// collected.
bool toplanmis(pid_t kimlik);

std::string dosya_oku(const fs::path& yol);
void dosya_yaz(const fs::path& yol, const std::string& icerik);

}  // namespace oyun_test
