#pragma once
// Links to folders and folders others may write, made as a player (or
// someone else) makes them on each system, and under Wine as Wine allows.
#include <filesystem>

namespace destek {

// A link at `baglanti` to the folder `hedef` (both absolute, `hedef` reached
// from `baglanti`'s folder by plain names): a symbolic link; on Windows a
// directory symbolic link, under Wine a Unix one (`baglanti_olustur`).
// False when it cannot be made.
bool klasor_baglantisi_yap(const std::filesystem::path& hedef, const std::filesystem::path& baglanti);

// Lets everyone write the folder and what is made in it: on Linux its mode
// bits; on Windows an allow entry for Everyone with full control, inherited
// below (under Wine the folder's Unix mode becomes writable by others,
// which is what Wine reads back).
bool herkese_yazilabilir_yap(const std::filesystem::path& klasor);

#ifdef _WIN32
// A symbolic link `ad` in `klasor` to `hedef`, a path relative to `klasor`.
// Windows makes it with CreateSymbolicLinkW (developer mode or an
// administrator). Wine 8 answers that call with success and makes nothing,
// and cannot make a junction (FSCTL_SET_REPARSE_POINT is not supported),
// but shows a Unix symbolic link as a reparse point: there the link is made
// by the Unix `ln`, which Wine starts like any program. Its arguments stay
// ASCII, since Wine hands them over in the locale's character set; the
// folder, Turkish letters and all, is its working folder.
bool baglanti_olustur(const std::filesystem::path& klasor, const wchar_t* ad, const wchar_t* hedef, bool klasor_mu);
#endif

// Whether the entry at `yol` is itself a link (on Windows: a reparse point
// as a path lookup sees it, which is all Wine tells).
bool baglanti_mi(const std::filesystem::path& yol);

}  // namespace destek
