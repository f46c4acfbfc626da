#pragma once
// Work inside one folder that no path can leave: the game folder, whose
// names come from the patch server. Every relative path is resolved one
// component at a time below the folder, a link on the way is refused (even
// one that points back inside: the game needs none, and refusing all of
// them keeps the rule the same on every system), and the last component is
// never followed either. A caller first takes the folder that holds a file
// (`alt_klasor`) and then works on the file by its bare name there, so that
// nothing can be swapped in between two steps on one file.
//
// Also here: reading small files the launcher keeps for itself without ever
// blocking on something that is not a regular file.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace norel::platform {

// Owns one open file or folder of the system; closes it once.
class Tanitici {
 public:
  Tanitici() = default;
  explicit Tanitici(int fd) : fd_(fd) {}
  Tanitici(Tanitici&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Tanitici& operator=(Tanitici&& o) noexcept;
  Tanitici(const Tanitici&) = delete;
  Tanitici& operator=(const Tanitici&) = delete;
  ~Tanitici() { kapat(); }

  int fd() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes now; the system's error number when closing failed, else 0.
  int kapat();

 private:
  int fd_ = -1;
};

// Why an operation on a path did not happen.
struct YolHatasi {
  enum class Tur {
    yok,         // nothing of that name
    reddedildi,  // a link on the way, a climb out of the folder, or a name that names no entry
    diger,       // anything else the system reported
  };
  Tur tur = Tur::diger;
  std::string metin;  // the system's description
};

template <class T>
using YolSonucu = std::expected<T, YolHatasi>;

enum class GirdiTuru { dosya, klasor, baglanti, diger };

// One metadata query of an entry itself (a link is not followed).
struct GirdiBilgisi {
  GirdiTuru tur = GirdiTuru::diger;
  std::uint64_t boyut = 0;
  std::int64_t saniye = 0;  // last modification, seconds since the Unix epoch
  long nanosaniye = 0;
};

class SinirliKlasor {
 public:
  // Opens the folder itself. The path up to it is the player's own and is
  // taken as it is.
  static YolSonucu<SinirliKlasor> ac(const std::filesystem::path& klasor);

  // The folder at `goreli` below this one (`/` separated; `.` and `..` are
  // walked on disk and may never leave this folder). With `olustur`, missing
  // folders are made on the way. An empty path is this folder again.
  YolSonucu<SinirliKlasor> alt_klasor(std::string_view goreli, bool olustur) const;

  // The operations below take one bare name in this folder: no separator,
  // not empty, not "." or "..". A link under that name is never followed.

  YolSonucu<GirdiBilgisi> bilgi(std::string_view ad) const;

  // Opens a regular file for reading without waiting on it; a pipe, device,
  // folder or link under the name is refused (`diger`).
  YolSonucu<Tanitici> oku(std::string_view ad) const;

  // The whole content of a regular file, read as `oku` opens it.
  YolSonucu<std::string> hepsini_oku(std::string_view ad) const;

  // A new, empty regular file under the name, open for writing with the
  // given permission bits. Whatever non-folder stood there before (an old
  // file, a link, a pipe) is removed first, so writing never reaches
  // anything that name used to point at.
  YolSonucu<Tanitici> yeni_dosya(std::string_view ad, unsigned izin) const;

  // Opens the regular file under the name for reading and writing, creating
  // it when missing, without emptying it.
  YolSonucu<Tanitici> ac_veya_olustur(std::string_view ad, unsigned izin) const;

  // Renames `ad` here to `yeni_ad` in `hedef` (the same folder or another one
  // below the same root), replacing what stands there.
  YolSonucu<void> tasi(std::string_view ad, const SinirliKlasor& hedef, std::string_view yeni_ad) const;

  // Removes the entry under the name (a link itself, never its target); a
  // folder is not removed.
  YolSonucu<void> sil(std::string_view ad) const;

  // Makes renames and removals in this folder durable; failures are ignored.
  void diske_yaz() const;

 private:
  explicit SinirliKlasor(Tanitici t) : t_(std::move(t)) {}
  Tanitici t_;
};

// Splits a relative path (`/` separated) at its last separator: the folder
// part (possibly empty) and the file's own name.
std::pair<std::string_view, std::string_view> yolu_bol(std::string_view goreli);

// A regular file by its full path, opened for reading without waiting, so a
// pipe or device under the name is refused at once instead of blocking the
// caller. For the launcher's own records outside the game folder.
YolSonucu<Tanitici> duzenli_dosyayi_ac(const std::filesystem::path& yol);

// The whole content of such a file.
YolSonucu<std::string> duzenli_dosyayi_oku(const std::filesystem::path& yol);

}  // namespace norel::platform
