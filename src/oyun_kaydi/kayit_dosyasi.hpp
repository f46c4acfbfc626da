#pragma once
// The record file `oyunlar.txt`: one line per started client, shared by every
// launcher of the same user and kept across launcher restarts.
//
//   <account key> <process id> <creation time>\n
//   <escaped account key> <process id> <creation time> %\n
//
// A key that holds white space, a control character or a byte that is no
// UTF-8 cannot stand in a line as it is: it is written with those bytes and
// every "%" as "%XX", and the line carries a fourth field "%" that marks the
// key as escaped. Every other key is written as it is, in three fields,
// exactly as any other launcher of the same user writes it, and is read
// back as written: a "%" in it is the account's own. Readers that know no
// escapes ignore the fourth field.
//
// Earlier launchers of ours escaped such keys (and "%") without the mark.
// A line without the mark whose key holds one of the escapes they made
// ("%20", "%25", "%C5"...: a byte up to the blank, "%", or from 0x7F) is
// therefore read both ways: as written, and as those launchers meant it.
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
  // The key as an earlier launcher of ours meant an unmarked line holding
  // its escapes; empty for every other line. Such a line is written back
  // as it was read, so both readings survive a rewrite.
  std::string eski_okunus{};
  bool operator==(const IstemciKaydi&) const = default;

  // Whether the record is the client of the account with this key.
  bool hesabin(std::string_view anahtar) const {
    return hesap == anahtar || (!eski_okunus.empty() && eski_okunus == anahtar);
  }
};

// The fourth field that marks an escaped key.
inline constexpr std::string_view kKacisIsareti = "%";

// Whether a key must be escaped (and its line marked) to stand in a line.
bool kacis_gerekir(std::string_view hesap);

// A key as written in a marked line, and back: every "%XX" is a byte.
std::string anahtar_yaz(std::string_view hesap);
std::string anahtar_oku(std::string_view alan);

// How an earlier launcher of ours meant the key of an unmarked line: its
// escapes (a byte up to the blank, "%", or from 0x7F) read as bytes; empty
// when the key holds none.
std::string eski_anahtar_oku(std::string_view alan);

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
