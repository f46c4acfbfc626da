#pragma once
// Every operation either succeeds with its value or fails with one Turkish
// text meant for the player.
#include <expected>
#include <string>
#include <string_view>

namespace norel::ortak {

template <class T>
using Sonuc = std::expected<T, std::string>;

// The text of work that ended because the launcher is closing. Nobody reads
// it: a stopped command answers nothing.
inline constexpr std::string_view kDurduruldu = "İşlem durduruldu: launcher kapanıyor.";

inline std::unexpected<std::string> hata(std::string metin) { return std::unexpected<std::string>(std::move(metin)); }

}  // namespace norel::ortak
