/*
 * Two lookups on a page path that touch no file contents: one derives a content type from the last
 * path segment's extension, the other finds a table entry by exact path.
 */
#include <algorithm>
#include <array>
#include <utility>

#include "kabuk/sayfa.hpp"

namespace norel::kabuk::sayfa {

std::string_view icerik_turu(std::string_view yol) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> turler{{
      {"html", "text/html"},
      {"htm", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"svg", "image/svg+xml"},
      {"ico", "image/x-icon"},
      {"woff2", "font/woff2"},
      {"woff", "font/woff"},
      {"txt", "text/plain"},
  }};
  const auto bolu = yol.rfind('/');
  const auto ad = bolu == std::string_view::npos ? yol : yol.substr(bolu + 1);
  const auto nokta = ad.rfind('.');
  // With the folders cut off first, "/a.b/logo" has no dot left to find. A dot at position 0
  // starts a hidden name, so "/.txt" gets the fallback type too.
  if (nokta == std::string_view::npos || nokta == 0) return "application/octet-stream";
  std::string uzanti(ad.substr(nokta + 1));
  // Folds only A-Z, whatever the locale: "/LOGO.PNG" matches "png".
  std::ranges::transform(uzanti, uzanti.begin(),
                         [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  for (const auto& [u, t] : turler) {
    if (u == uzanti) return t;
  }
  return "application/octet-stream";
}

// The result points into the table's own storage, so it is valid only as long as that is.
const Dosya* bul(std::span<const Dosya> tablo, std::string_view yol) {
  for (const auto& d : tablo) {
    if (d.yol == yol) return &d;
  }
  return nullptr;
}

}  // namespace norel::kabuk::sayfa
