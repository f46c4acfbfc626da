#pragma once
// The record file `oyunlar.txt`: one line per started client, shared by every
// launcher of the same user and kept across launcher restarts.
//
//   <account key> <process id> <creation time>\n
//
// A key is written with its white space, control characters and "%" as
// "%XX" for each of their UTF-8 bytes, so that every key reads back as it was
// written and none can break a line. Keys without such characters are written
// as they are, exactly as launchers that did not escape wrote them.
//
// The creation time is in Windows file-time units (100 ns since 1601-01-01).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace norel::oyun_kaydi {

struct IstemciKaydi {
  std::string hesap;
  std::uint32_t surec = 0;
  std::uint64_t olusma = 0;
  bool operator==(const IstemciKaydi&) const = default;
};

// A key as written in the file, and back.
std::string anahtar_yaz(std::string_view hesap);
std::string anahtar_oku(std::string_view alan);

// Reads the file's text: lines end at a line feed (a carriage return before it
// is dropped); each line splits at runs of white space into the account key, a
// decimal 32-bit process id and a decimal 64-bit creation time (a leading "+"
// is allowed). Lines with fewer fields or a bad number are skipped; fields after
// the third are ignored. Text that is not valid UTF-8 holds no records.
std::vector<IstemciKaydi> kayitlari_coz(std::string_view metin);

// The file's text for these records, one line each.
std::string kayitlari_yaz(const std::vector<IstemciKaydi>& kayitlar);

// Reads the file; a missing or unreadable file, or anything but a regular
// file under the name (a pipe, a folder), holds no records, at once.
std::vector<IstemciKaydi> kayit_dosyasini_oku(const std::filesystem::path& yol);

// Replaces the file's whole content. The text goes to a fresh temporary file
// beside it first and is renamed over the file, so a reader (or a crash)
// never sees half a file. False when that fails; the old file then stays.
bool kayit_dosyasini_yaz(const std::filesystem::path& yol, const std::vector<IstemciKaydi>& kayitlar);

}  // namespace norel::oyun_kaydi
