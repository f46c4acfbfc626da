#pragma once
// Game client processes: starting one, watching the ones this launcher
// started, and recognising a recorded client of an earlier launcher run.
// Each system supplies these in its own platform folder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ortak/sonuc.hpp"

namespace norel::platform {

// The one owner of a started child process. Dropping it releases the process
// without stopping it.
class Surec {
 public:
  // What the system keeps to watch the process; each platform defines it.
  struct Durum;

  Surec();
  explicit Surec(std::unique_ptr<Durum> durum);
  Surec(Surec&& diger) noexcept;
  Surec& operator=(Surec&& diger) noexcept;
  Surec(const Surec&) = delete;
  Surec& operator=(const Surec&) = delete;
  ~Surec();

  // The system's process id; 0xFFFFFFFF once the process is released.
  std::uint32_t kimlik() const;

  // Looks at the process without waiting. True while it runs; false once it
  // has ended or its state cannot be read. An ended process is collected here,
  // so it leaves nothing behind.
  bool calisiyor();

 private:
  // Lets go of the process without stopping it.
  static void birak(std::unique_ptr<Durum> durum);
  std::unique_ptr<Durum> durum_;
};

// Starts `program` with `argumanlar` exactly as given (the first one is the
// program's own name) in `calisma_klasoru`. The environment and the standard
// streams are passed on; nothing else is inherited. The launcher does not wait
// for the process. On failure: the system's text.
ortak::Sonuc<Surec> surec_baslat(const std::filesystem::path& program, const std::vector<std::string>& argumanlar,
                                 const std::filesystem::path& calisma_klasoru);

// The same with `ortam` ("NAME=value" texts) as the whole environment.
ortak::Sonuc<Surec> surec_baslat(const std::filesystem::path& program, const std::vector<std::string>& argumanlar,
                                 const std::filesystem::path& calisma_klasoru, const std::vector<std::string>& ortam);

// The creation time of a process in Windows file-time units (100 ns since
// 1601-01-01 UTC), so that the record file means the same on every system.
// None when the process cannot be found.
std::optional<std::uint64_t> olusma_zamani(std::uint32_t kimlik);

// Tells whether recorded processes are still the clients they were: the
// process runs, was created at the recorded instant and its executable's path,
// with ASCII letters in small case, ends with the client's file name. One
// object serves one pass over the record file: what the system reports once
// for all processes (the boot time on Linux) is read once per object.
class SurecDenetcisi {
 public:
  SurecDenetcisi();
  SurecDenetcisi(SurecDenetcisi&&) noexcept;
  SurecDenetcisi& operator=(SurecDenetcisi&&) noexcept;
  ~SurecDenetcisi();

  bool canli(std::uint32_t kimlik, std::uint64_t olusma, std::string_view dosya_adi_kucuk);

 private:
  // What this pass has read once for all processes; each platform defines it.
  struct Durum;
  std::unique_ptr<Durum> durum_;
};

}  // namespace norel::platform
