#pragma once
// The file digest: MD5 of a whole file as 32 lower-case hexadecimal digits.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "ortak/sonuc.hpp"
#include "platform/md5.hpp"
#include "platform/sinirli_klasor.hpp"

namespace norel::butunluk {

// Reads the file in pieces of at most 1 MiB through one buffer, so memory
// use does not depend on the file's size. Error: "{path}: {system text}".
// Only a regular file is read; anything else under the name (a folder, a
// pipe) is an error at once, never a wait.
ortak::Sonuc<std::string> dosya_ozeti(const std::filesystem::path& yol);
ortak::Sonuc<std::string> dosya_ozeti(const char* yol);

// The file `ad` in `klasor`, opened without following a link; `yol` names
// the file in error texts.
ortak::Sonuc<std::string> dosya_ozeti(const norel::platform::SinirliKlasor& klasor, std::string_view ad,
                                      std::string_view yol, const std::stop_token& durdurma = {});

// A file already open for reading, from its current position to its end.
ortak::Sonuc<std::string> dosya_ozeti(const norel::platform::Tanitici& dosya, std::string_view yol);

// The 16 bytes of a digest, and their text as `dosya_ozeti` gives it.
using HamOzet = norel::platform::Md5::Ozet;
using OzetMetni = std::array<char, 32>;
OzetMetni ozet_metni(const HamOzet& ozet);

// A file just opened for reading whose size `boyut` its own metadata gave:
// the read stops once that many bytes came with a read that ended short, the
// end of the file, so a small file costs one read. For scans of many files;
// no allocation unless it fails. Error: as `dosya_ozeti`, or
// `ortak::kDurduruldu` when `durdurma` asks to stop (looked at before every
// piece).
ortak::Sonuc<HamOzet> acik_dosya_ozeti(const norel::platform::Tanitici& dosya, std::uint64_t boyut,
                                       std::string_view yol, const std::stop_token& durdurma = {});

// A read buffer of 1 MiB and an MD5 engine held by one worker for all the
// files it reads, as `acik_dosya_ozeti` reads them: the shared pool that
// function draws from is locked twice per file, and workers reading small
// files side by side would pass its lock back and forth at every file. One
// thread at a time.
class OzetOkuyucusu {
 public:
  OzetOkuyucusu();
  ~OzetOkuyucusu();
  OzetOkuyucusu(const OzetOkuyucusu&) = delete;
  OzetOkuyucusu& operator=(const OzetOkuyucusu&) = delete;

  ortak::Sonuc<HamOzet> oku(const norel::platform::Tanitici& dosya, std::uint64_t boyut, std::string_view yol,
                            const std::stop_token& durdurma = {});

 private:
  struct Durum;
  std::unique_ptr<Durum> d_;
};

}  // namespace norel::butunluk
