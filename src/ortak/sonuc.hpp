#pragma once
// Every operation either succeeds with its value or fails with one Turkish
// text meant for the player.
#include <expected>
#include <string>

namespace norel::ortak {

template <class T>
using Sonuc = std::expected<T, std::string>;

inline std::unexpected<std::string> hata(std::string metin) { return std::unexpected<std::string>(std::move(metin)); }

}  // namespace norel::ortak
