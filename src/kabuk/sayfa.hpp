#pragma once
// The page files carried inside the executable, looked up by their paths
// ("/index.html", "/gorsel/logo.png"): on Linux a table generated at build
// time with each file Brotli-compressed, on Windows the executable's own
// resources, which the system maps with the image.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "ortak/sonuc.hpp"

namespace norel::kabuk::sayfa {

struct Dosya {
  std::string_view yol;                 // "/main.js"
  std::span<const unsigned char> veri;  // Brotli stream (Linux); the bytes themselves (Windows)
  std::size_t acik_boyut;               // bytes `ac` gives
  std::string_view tur;                 // content type, from the file name
};

// The table built from page/ (at build time; empty in a program that does
// not carry the page).
std::span<const Dosya> dosyalar();

// The window icon: a 32 x 32 PNG when one was made, otherwise the emblem,
// which the shell scales (generated at build time).
std::span<const unsigned char> simge_png();
bool simge_32_mi();

// Content type for a file name; "application/octet-stream" when unknown.
std::string_view icerik_turu(std::string_view yol);

// The entry of `tablo` for a path, or null.
const Dosya* bul(std::span<const Dosya> tablo, std::string_view yol);

// The file's bytes, decompressed and checked against the recorded size.
ortak::Sonuc<std::string> ac(const Dosya& dosya);

}  // namespace norel::kabuk::sayfa
