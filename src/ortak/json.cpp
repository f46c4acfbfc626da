#include "ortak/json.hpp"

#include <limits>

namespace norel::ortak::json {

// Reads through 64 bits so the limits are checked before the cast: 2147483648 fails and leaves `d`
// as it was.
bool deger_oku(Okuyucu& o, std::int32_t& d) {
  std::int64_t g;
  if (!o.tamsayi(g, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())) return false;
  d = static_cast<std::int32_t>(g);
  return true;
}

bool deger_oku(Okuyucu& o, std::int64_t& d) {
  return o.tamsayi(d, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

void dize_yaz(std::string& c, std::string_view s) {
  static constexpr char onaltilik[] = "0123456789abcdef";
  c.push_back('"');
  std::size_t bas = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char k = static_cast<unsigned char>(s[i]);
    if (k >= 0x20 && k != '"' && k != '\\') continue;
    // Copies the plain run before the special byte; for a"b that is the a, and `bas` moves to 2.
    c.append(s.data() + bas, i - bas);
    bas = i + 1;
    switch (k) {
      case '"':
        c += "\\\"";
        break;
      case '\\':
        c += "\\\\";
        break;
      case '\n':
        c += "\\n";
        break;
      case '\r':
        c += "\\r";
        break;
      case '\t':
        c += "\\t";
        break;
      case '\b':
        c += "\\b";
        break;
      case '\f':
        c += "\\f";
        break;
      default:
        c += "\\u00";
        c.push_back(onaltilik[k >> 4]);
        c.push_back(onaltilik[k & 0xF]);
    }
  }
  c.append(s.data() + bas, s.size() - bas);
  c.push_back('"');
}

}  // namespace norel::ortak::json
