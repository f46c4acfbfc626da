#pragma once
// Links and folders others may write, made on Windows as a player (or
// someone else) would make them, and under Wine as Wine allows.
#include <filesystem>

namespace destek {

// A symbolic link `ad` in `klasor` to `hedef`, a path relative to `klasor`.
// Windows makes it with CreateSymbolicLinkW (developer mode or an
// administrator). Wine 8 answers that call with success and makes nothing,
// and cannot make a junction (FSCTL_SET_REPARSE_POINT is not supported),
// but shows a Unix symbolic link as a reparse point: there the link is made
// by the Unix `ln`, which Wine starts like any program. Its arguments stay
// ASCII, since Wine hands them over in the locale's character set; the
// folder, Turkish letters and all, is its working folder.
bool baglanti_olustur(const std::filesystem::path& klasor, const wchar_t* ad, const wchar_t* hedef, bool klasor_mu);

// Whether the entry at `yol` is a reparse point as a path lookup sees it.
bool baglanti_mi(const std::filesystem::path& yol);

// Adds an allow entry for Everyone with full control, inherited below, to
// the folder's access list (under Wine the folder's Unix mode becomes
// writable by others, which is what Wine reads back).
bool herkese_yazilabilir_yap(const std::filesystem::path& klasor);

}  // namespace destek
