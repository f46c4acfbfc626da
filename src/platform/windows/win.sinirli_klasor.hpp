#pragma once
// Windows side of the confined folder, shared by its two files: entries are
// opened by name relative to a held folder handle (NtCreateFile with
// RootDirectory, the Windows counterpart of openat), a reparse point
// (symbolic link, junction) is opened as itself, and followed only on the
// way to a folder when the player placed it (win.baglanti_kurali.hpp).
#include "platform/windows/win.yardimci.hpp"
// After windows.h, which it builds on.
#include <winternl.h>

#include <string_view>

#include "platform/sinirli_klasor.hpp"

namespace norel::platform::win {

// The statuses of a name or a folder on its way that is not there.
inline constexpr NTSTATUS kAdYokDurumu = static_cast<NTSTATUS>(0xC0000034);
inline constexpr NTSTATUS kYolYokDurumu = static_cast<NTSTATUS>(0xC000003A);

// An entry opened relative to a folder, or the status the system gave.
struct GoreliAcilan {
  NTSTATUS durum = 0;
  Tanitici t;
  BY_HANDLE_FILE_INFORMATION bilgi{};  // filled when opened
  // The handle is the folder a link points to, not the link (Wine): it must
  // not be renamed or removed in the link's stead.
  bool hedef_acildi = false;
  bool klasor() const { return (bilgi.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  bool baglanti() const { return (bilgi.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
};

// Opens `ad` (UTF-8, one bare name; empty: the folder itself again) below
// `klasor`, with every other opener's access shared as on POSIX systems.
// `eylem` is NtCreateFile's disposition (FILE_OPEN, FILE_CREATE, …). With
// `izle` a link under the name is followed to what it points at.
GoreliAcilan goreli_ac(HANDLE klasor, std::string_view ad, ACCESS_MASK erisim, ULONG eylem, ULONG secenekler = 0,
                       bool izle = false);

// The error of a status, or of a Win32 code, sorted as the seam sorts them.
std::unexpected<YolHatasi> yol_hatasi(NTSTATUS durum);
std::unexpected<YolHatasi> yol_hatasi_kod(DWORD kod, YolHatasi::Tur tur = YolHatasi::Tur::diger);

// Marks an open entry for deletion; the name goes at once where the system
// can (POSIX semantics), otherwise when the last handle closes.
NTSTATUS handle_ile_sil(HANDLE h);

// Renames an open entry to `yeni_ad` in the folder `hedef`, replacing what
// stands there.
NTSTATUS handle_ile_tasi(HANDLE h, HANDLE hedef, std::string_view yeni_ad);

}  // namespace norel::platform::win
