#pragma once
// Whether a folder on the way to a followed link, or on the way to its
// target, keeps everyone but the player and the system out: decided from
// its owner and its access list alone, so that the rule is one table apart
// from the calls that read a security descriptor (win.sinirli_klasor.cpp).
#include <cstdint>
#include <span>

namespace norel::platform::win {

// Who a security identifier stands for, as far as the rule cares.
enum class Kimlik {
  kullanici,         // the user the launcher runs as
  sistem,            // LocalSystem (S-1-5-18)
  yoneticiler,       // the Administrators group (S-1-5-32-544)
  guvenilir_kurucu,  // the servicing stack's TrustedInstaller (S-1-5-80-956008885-…)
  baska,             // anyone else, and every identifier the rule does not know
};

// One entry of an access list. Deny entries only take rights away and are
// passed over; an allow entry of a kind the rule does not read (callback,
// object and conditional entries) comes as an allow entry to `baska` with
// every right.
struct ErisimGirdisi {
  bool izin = true;           // an allow entry
  bool yalniz_miras = false;  // INHERIT_ONLY_ACE: for what is made below, not for this folder
  std::uint32_t maske = 0;
  Kimlik kim = Kimlik::baska;
};

// The owner and the access list of one folder; no list at all (a null
// DACL, or a file system without security such as FAT) lets anyone do
// anything.
struct Guvenlik {
  Kimlik sahip = Kimlik::baska;
  bool liste_var = false;
  std::span<const ErisimGirdisi> girdiler;
};

// The place a folder has in a followed link's way.
enum class Yer {
  baglanti_yolu,  // the link itself, or a folder it sits in from the game folder down
  hedef,          // the folder the link leads to
  hedef_atasi,    // a folder above the target, up to its volume's root
  birim_koku,     // the volume's root above the target
};

// The rights that let someone add, remove, rename or re-point an entry, or
// change who may: file and folder add, write of data, attributes and
// extended attributes, delete, delete child, WRITE_DAC, WRITE_OWNER, and the
// generic rights that include them (MAXIMUM_ALLOWED too: it asks for all).
inline constexpr std::uint32_t kYazmaHaklari = 0x0002u | 0x0004u | 0x0010u | 0x0040u | 0x0100u | 0x00010000u |
                                               0x00040000u | 0x00080000u | 0x02000000u | 0x10000000u | 0x40000000u;

// What others may hold on a system-owned folder above the target: add
// entries, write its attributes, and on the volume's root also delete
// (a root cannot be removed or renamed). The root of a second NTFS disk
// lets Authenticated Users make folders and often modify it; like a
// root-owned sticky /tmp, that lets them put new entries beside ours but
// never remove, rename or re-point ours (no delete child, no change of the
// list or the owner).
inline constexpr std::uint32_t kOrtakAtadaHaklar = 0x0002u | 0x0004u | 0x0010u | 0x0100u;
inline constexpr std::uint32_t kOrtakKoktekiHaklar = kOrtakAtadaHaklar | 0x00010000u;

// Whether the folder may stand at `yer` in a followed link's way:
// - the link and the folders it sits in: owned by the user, and no write
//   right for anyone but the user, SYSTEM and the Administrators (who can
//   take any folder anyway, as root can on Linux);
// - the target and the folders above it: owned by the user, SYSTEM, the
//   Administrators or TrustedInstaller, and no write right for anyone else,
//   but for what others may hold on a system-owned folder above the target.
bool yol_guvenli(const Guvenlik& g, Yer yer);

}  // namespace norel::platform::win
