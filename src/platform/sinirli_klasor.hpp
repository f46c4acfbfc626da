#pragma once
// Work inside one folder that no path can leave: the game folder, whose
// names come from the patch server. Every relative path is resolved one
// component at a time below the folder, and the last component is never
// followed. A link on the way is refused unless the player placed it, as
// players do to move a large folder to another disk: the link and every
// folder it sits in from this folder down are the player's and closed to
// others, and its target lies in folders of the player or the system that
// no one else may write (Linux: owners and mode bits, a root-owned sticky
// folder above the target allowed; Windows: a junction or directory
// symbolic link, owner SIDs and access lists, SYSTEM and the Administrators
// trusted, a system-owned folder above the target may let others add
// entries but not remove or rename them). A caller first
// takes the folder that holds a file (`alt_klasor`) and then works on the
// file by its bare name there, so that nothing can be swapped in between two
// steps on one file.
//
// Also here: reading small files the launcher keeps for itself without ever
// blocking on something that is not a regular file.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ortak/sonuc.hpp"
#include "platform/dosya.hpp"

namespace norel::platform {

// Why an operation on a path did not happen.
struct YolHatasi {
  enum class Tur {
    yok,         // nothing of that name
    reddedildi,  // a link on the way, a climb out of the folder, or a name that names no entry
    // A rename or a removal refused with access denied or a sharing
    // violation (Windows), what an entry in use gives: a running program
    // can be renamed but neither replaced nor removed, a file open without
    // delete sharing can be neither. Never on Linux.
    kullanimda,
    diger,  // anything else the system reported
  };
  Tur tur = Tur::diger;
  std::string metin;  // the system's description
};

template <class T>
using YolSonucu = std::expected<T, YolHatasi>;

enum class GirdiTuru { dosya, klasor, baglanti, diger };

// One metadata query of an entry itself (a link is not followed).
struct GirdiBilgisi : DosyaBilgisi {
  GirdiTuru tur = GirdiTuru::diger;
};

// The whole content of a file, read-only, for as long as this value lives:
// either the file's pages mapped from the system's cache or a copy read into
// memory (see `SinirliKlasor::icerigi_esle`).
class DosyaIcerigi {
 public:
  DosyaIcerigi() = default;
  explicit DosyaIcerigi(std::string okunan) : okunan_(std::move(okunan)) {}
  DosyaIcerigi(const void* esleme, std::size_t boy) : esleme_(esleme), boy_(boy) {}
  DosyaIcerigi(DosyaIcerigi&& o) noexcept
      : okunan_(std::move(o.okunan_)), esleme_(std::exchange(o.esleme_, nullptr)), boy_(std::exchange(o.boy_, 0)) {}
  DosyaIcerigi& operator=(DosyaIcerigi o) noexcept {
    std::swap(okunan_, o.okunan_);
    std::swap(esleme_, o.esleme_);
    std::swap(boy_, o.boy_);
    return *this;
  }
  ~DosyaIcerigi();

  std::string_view metin() const {
    return esleme_ ? std::string_view(static_cast<const char*>(esleme_), boy_) : std::string_view(okunan_);
  }

 private:
  std::string okunan_;
  const void* esleme_ = nullptr;  // a mapping of `boy_` bytes, unmapped with the value
  std::size_t boy_ = 0;
};

class SinirliKlasor {
 public:
  // Opens the folder itself. The path up to it is the player's own and is
  // taken as it is.
  static YolSonucu<SinirliKlasor> ac(const std::filesystem::path& klasor);

  // The folder at `goreli` below this one (`/` separated; `.` and `..` are
  // walked as written and may never leave this folder; a followed link is
  // left again by `..` the way it was entered). With `olustur`, missing
  // folders are made on the way. An empty path is this folder again. A link
  // that is not followed is `reddedildi`.
  YolSonucu<SinirliKlasor> alt_klasor(std::string_view goreli, bool olustur) const;

  // The operations below take one bare name in this folder: no separator,
  // not empty, not "." or "..". A link under that name is never followed.

  YolSonucu<GirdiBilgisi> bilgi(std::string_view ad) const;

  // What `bilgi` tells, and a regular file under the name already opened as
  // `oku` opens it: its metadata then come from the open descriptor, so a
  // file about to be read costs one path lookup instead of two. Anything
  // else under the name (a link, a folder, a file that cannot be opened) is
  // described as `bilgi` describes it and not opened.
  struct AcilanGirdi {
    GirdiBilgisi bilgi;
    Tanitici dosya;  // open only for a regular file
  };
  YolSonucu<AcilanGirdi> bilgi_ve_ac(std::string_view ad) const;

  // Opens a regular file for reading without waiting on it; a pipe, device,
  // folder or link under the name is refused (`diger`).
  YolSonucu<Tanitici> oku(std::string_view ad) const;

  // The whole content of a regular file, read as `oku` opens it.
  YolSonucu<std::string> hepsini_oku(std::string_view ad) const;

  // The same content without a copy where the system allows: on Linux the
  // file's pages are mapped from the system's cache, so a file of tens of
  // megabytes costs neither the copy nor as much fresh memory, which the
  // system would have to hand out page by page; elsewhere, and for a file
  // that cannot be mapped or reports no size, it is read as `hepsini_oku`
  // reads it. The mapping shows the file as it is: a file shortened in place
  // while mapped cannot be read past its new end, so this is for files that
  // are only ever replaced whole by a rename, as the launcher replaces its own.
  YolSonucu<DosyaIcerigi> icerigi_esle(std::string_view ad) const;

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

  // The names of the entries in this folder that end with `son_ek` and are
  // longer than it; none when the folder cannot be listed.
  std::vector<std::string> sonu_olan_adlar(std::string_view son_ek) const;

 private:
  friend class GeciciDosya;
  explicit SinirliKlasor(Tanitici t) : t_(std::move(t)) {}
  Tanitici t_;
};

// A file written beside the one it is to replace, then put in its place in
// one step. This is the launcher's only way to replace a whole file:
//   write (`yaz`), make the data durable and close (`kapat`), rename over the
//   target and make the rename durable (`yerine_koy`).
// Readers of the target see the old content or the new one, never a part,
// also after a crash or a power cut, and also when several writers replace
// the same target at once: each writes its own file and the last rename wins
// with a whole one.
class GeciciDosya {
 public:
  // A new file in `klasor` under `onek` followed by characters no other
  // writer uses, readable by its owner only. Removed again when dropped
  // without having been put in place. The file stays locked by its writer
  // until then, and files under `onek` that a crashed writer left behind
  // (no longer locked) are removed first.
  static YolSonucu<GeciciDosya> olustur(const SinirliKlasor& klasor, std::string_view onek);

  // A new file under the fixed name `ad` with the permission bits `izin`,
  // for a writer that a lock keeps alone (the download). Whatever stood
  // under the name is removed first, and the file stays when dropped: its
  // owner knows its name and removes it itself.
  static YolSonucu<GeciciDosya> adiyla_olustur(const SinirliKlasor& klasor, std::string_view ad, unsigned izin);

  // The regular file already under the fixed name `ad`, opened to write on
  // at its end (a download continued); never a link. Its size so far goes
  // to `boyut`. Stays when dropped, as `adiyla_olustur`'s file does.
  static YolSonucu<GeciciDosya> devam_et(const SinirliKlasor& klasor, std::string_view ad, std::uint64_t& boyut);

  GeciciDosya(GeciciDosya&& o) noexcept;
  GeciciDosya& operator=(GeciciDosya&&) = delete;
  GeciciDosya(const GeciciDosya&) = delete;
  GeciciDosya& operator=(const GeciciDosya&) = delete;
  ~GeciciDosya();

  const std::string& ad() const { return ad_; }

  ortak::Sonuc<void> yaz(std::span<const unsigned char> veri) const { return hepsini_yaz(t_, veri); }
  ortak::Sonuc<void> yaz(std::string_view veri) const { return hepsini_yaz(t_, veri); }

  // Makes the data durable and closes the file (a uniquely named one stays
  // open and locked until it is in place); nothing when already closed.
  // Error: the system's text.
  ortak::Sonuc<void> kapat();

  // Closes the file as `kapat` does, renames it over `hedef_adi` in the same
  // folder and makes the rename durable. On failure the target is as it was.
  YolSonucu<void> yerine_koy(std::string_view hedef_adi);

  // The same for a fixed-name file whose target may be a running program:
  // the rename goes through `kenara_alarak_tasi` with `kenar_eki`.
  YolSonucu<void> yerine_koy(std::string_view hedef_adi, std::string_view kenar_eki);

 private:
  GeciciDosya(const SinirliKlasor& klasor, std::string ad, Tanitici t, bool kaldir)
      : klasor_(&klasor), ad_(std::move(ad)), t_(std::move(t)), kaldir_(kaldir) {}
  const SinirliKlasor* klasor_;
  std::string ad_;
  Tanitici t_;
  bool kaldir_;
};

// An entry in use (`YolHatasi::Tur::kullanimda`) is set aside: renamed in
// its own folder to `kenar_adi(ad, kenar_eki)`, a name that its owner treats
// as its own leftover and removes once nothing uses the file any more
// (`kenardakileri_sil`). Windows renames a running program, which it neither
// replaces nor removes; the process keeps running its old code from the
// file under the new name. On Linux nothing is ever in use in this sense,
// and these calls are `tasi` and `sil`.

// `ad`, a dot, sixteen characters another call picks only by chance, a dot
// and `kenar_eki`.
std::string kenar_adi(std::string_view ad, std::string_view kenar_eki);

// One rename in the folder, from `ad` to `yeni_ad` replacing what stands
// there (`SinirliKlasor::tasi` unless a test puts its own in between).
using Tasiyici = std::function<YolSonucu<void>(std::string_view ad, std::string_view yeni_ad)>;

// Renames `ad` over `hedef_adi` in `klasor`. When the target is in use, the
// other leftovers of the folder are removed where they can be, the target
// is set aside (tried a few times, briefly, while it stays in use), `ad` is
// moved in, and the set-aside file removed where it can be. Should moving
// in fail, the old file is renamed back: the target is never lost. On any
// failure the error is that of the first rename, or of the move in, and the
// target is what it was.
YolSonucu<void> kenara_alarak_tasi(const SinirliKlasor& klasor, std::string_view ad, std::string_view hedef_adi,
                                   std::string_view kenar_eki, const Tasiyici& tasi = {});

// Removes `ad` in `klasor` as `SinirliKlasor::sil` does; an entry in use is
// set aside instead, so that its name is gone, and left for
// `kenardakileri_sil`.
YolSonucu<void> kenara_alarak_sil(const SinirliKlasor& klasor, std::string_view ad, std::string_view kenar_eki);

// Removes the set-aside files in `klasor` (names ending in "." and
// `kenar_eki`) that nothing uses any more; one still in use stays. Returns
// how many stay.
std::size_t kenardakileri_sil(const SinirliKlasor& klasor, std::string_view kenar_eki);

// The set-aside files in `klasor` by name, and the removal of those named,
// for a caller that looks before it decides to remove them.
std::vector<std::string> kenardakiler(const SinirliKlasor& klasor, std::string_view kenar_eki);
std::size_t kenardakileri_sil(const SinirliKlasor& klasor, const std::vector<std::string>& adlar);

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
