#include "ortak/json_okuyucu.hpp"

#include <bit>
#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace norel::ortak::json {

namespace {

// Deeper documents are refused rather than risking the stack.
constexpr int kEnDerin = 64;

bool bosluk_mu(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Writes code point `k` at `h` and returns the place after it; the caller must have up to four
// bytes free. U+00E7 takes the two-byte branch: 0xC0 | 3 gives 0xC3, 0x80 | 0x27 gives 0xA7.
char* utf8_yaz(char* h, std::uint32_t k) {
  if (k < 0x80) {
    *h++ = static_cast<char>(k);
  } else if (k < 0x800) {
    *h++ = static_cast<char>(0xC0 | (k >> 6));
    *h++ = static_cast<char>(0x80 | (k & 0x3F));
  } else if (k < 0x10000) {
    *h++ = static_cast<char>(0xE0 | (k >> 12));
    *h++ = static_cast<char>(0x80 | ((k >> 6) & 0x3F));
    *h++ = static_cast<char>(0x80 | (k & 0x3F));
  } else {
    *h++ = static_cast<char>(0xF0 | (k >> 18));
    *h++ = static_cast<char>(0x80 | ((k >> 12) & 0x3F));
    *h++ = static_cast<char>(0x80 | ((k >> 6) & 0x3F));
    *h++ = static_cast<char>(0x80 | (k & 0x3F));
  }
  return h;
}

// Length of the well-formed UTF-8 sequence at p, or 0.
std::size_t utf8_uzunluk(const unsigned char* p, const unsigned char* son) {
  const unsigned char c = p[0];
  // Checks the bound before reading, so a sequence cut off by the end of the text gives 0 instead
  // of a read past it.
  auto devam = [&](std::size_t i) { return p + i < son && (p[i] & 0xC0) == 0x80; };
  // Bytes 0x80 to 0xC1 match no branch and end in 0: continuation bytes cannot lead, and C0 and C1
  // could only spell ASCII in overlong form.
  if (c >= 0xC2 && c <= 0xDF) return devam(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!devam(1) || !devam(2)) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;   // overlong
    if (c == 0xED && p[1] >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!devam(1) || !devam(2) || !devam(3)) return 0;
    // These two checks keep four-byte sequences within U+10000 to U+10FFFF: a smaller second byte
    // after F0 is overlong, a larger one after F4 lies beyond Unicode.
    if (c == 0xF0 && p[1] < 0x90) return 0;
    if (c == 0xF4 && p[1] >= 0x90) return 0;
    return 4;
  }
  return 0;
}

// Skips the bytes that a string can hold as they are: everything but the
// quotation mark, the backslash, control characters and non-ASCII bytes.
// Strings are most of a patch list, so this runs sixteen bytes at a time.
const char* duz_metni_atla(const char* p, const char* son) {
#if defined(__SSE2__)
  const __m128i tirnak = _mm_set1_epi8('"');
  const __m128i ters = _mm_set1_epi8('\\');
  const __m128i bosluk = _mm_set1_epi8(0x20);
  while (son - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed comparison: below 0x20 catches control characters and, as
    // negative values, every byte from 0x80 up.
    const __m128i ozel =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tirnak), _mm_cmpeq_epi8(v, ters)), _mm_cmplt_epi8(v, bosluk));
    const int maske = _mm_movemask_epi8(ozel);
    // Bit i of the mask stands for byte i, so the lowest set bit is the first special byte: 0x0008
    // gives p + 3.
    if (maske != 0) return p + __builtin_ctz(static_cast<unsigned>(maske));
    p += 16;
  }
#endif
  // Takes the last bytes, fewer than sixteen, or the whole text without SSE2. It must stop at the
  // same bytes as the vector loop.
  while (p < son) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
    ++p;
  }
  return p;
}

// Where the string whose text runs on at p ends (its closing quotation mark,
// or the end of the text), stepping over escapes without checking them.
const char* ham_metin_sonu(const char* p, const char* son) {
  for (;;) {
    p = duz_metni_atla(p, son);
    if (p == son || *p == '"') return p;
    // A backslash takes the next byte with it, so an escaped quotation mark does not end the
    // string. Control and non-ASCII bytes also stop the plain run and are passed singly, as is a
    // backslash at the very end, which keeps `p` within the text.
    p += (*p == '\\' && son - p >= 2) ? 2 : 1;
  }
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string_view tur_adi(Tur tur) {
  switch (tur) {
    case Tur::nesne:
      return "nesne";
    case Tur::dizi:
      return "dizi";
    case Tur::dize:
      return "metin";
    case Tur::sayi:
      return "sayı";
    case Tur::mantiksal:
      return "mantıksal değer";
    case Tur::bos:
      return "null";
    case Tur::yok:
      return "değer yok";
  }
  return "değer yok";
}

void Okuyucu::bosluk_atla_yavas() {
  while (p_ < son_ && bosluk_mu(*p_)) ++p_;
}

// Judges by the first character alone, so `t` announces a boolean that `mantiksal` may still
// refuse. Only white space is consumed, which lets callers ask repeatedly. `yok` covers both the
// end of the text and a character that starts no value; the error texts tell them apart by
// comparing `p_` with `son_`.
Tur Okuyucu::siradaki() {
  bosluk_atla();
  if (p_ == son_) return Tur::yok;
  switch (*p_) {
    case '{':
      return Tur::nesne;
    case '[':
      return Tur::dizi;
    case '"':
      return Tur::dize;
    case 't':
    case 'f':
      return Tur::mantiksal;
    case 'n':
      return Tur::bos;
    default:
      if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return Tur::sayi;
      return Tur::yok;
  }
}

bool Okuyucu::hata_konumda(const char* konum, std::string_view aciklama) {
  // The first error stays and later ones are dropped, so the message names the place where reading
  // first failed. The result is false in either case, which lets callers return the call directly.
  if (!hata_.empty()) return false;
  // Position is counted from the start only when an error is recorded, so ordinary reading pays
  // nothing for it. After "ç" at the start of a line the column is 2, not 3.
  std::size_t satir = 1, sutun = 1;
  for (const char* q = bas_; q < konum && q < son_; ++q) {
    if (*q == '\n') {
      ++satir;
      sutun = 1;
    } else if ((static_cast<unsigned char>(*q) & 0xC0) != 0x80) {
      ++sutun;  // columns count characters, not bytes
    }
  }
  hata_.assign(aciklama);
  hata_ += " (satır " + std::to_string(satir) + ", sütun " + std::to_string(sutun) + ")";
  return false;
}

bool Okuyucu::hata(std::string_view aciklama) { return hata_konumda(p_, aciklama); }

bool Okuyucu::tur_hatasi(std::string_view beklenen) {
  const Tur t = siradaki();
  if (t == Tur::yok) return hata(p_ == son_ ? "beklenmedik metin sonu" : "geçersiz karakter");
  std::string s = std::string(beklenen) + " bekleniyordu, " + std::string(tur_adi(t)) + " bulundu";
  return hata(s);
}

bool Okuyucu::beklenen(char c, std::string_view aciklama) {
  bosluk_atla();
  if (p_ < son_ && *p_ == c) {
    ++p_;
    return true;
  }
  return tur_hatasi(aciklama);
}

bool Okuyucu::nesne_ac() {
  if (hatali()) return false;
  if (derinlik_ >= kEnDerin) return hata("iç içe geçme çok derin");
  if (!beklenen('{', "nesne")) return false;
  // Marks the new level as having had no entry yet, so no comma is asked for before the first one.
  // The bit index is the depth before it grows; the limit of 64 keeps the shift at 63 or less.
  ilk_bitleri_ |= (std::uint64_t{1} << derinlik_);
  ++derinlik_;
  return true;
}

bool Okuyucu::dizi_ac() {
  if (hatali()) return false;
  if (derinlik_ >= kEnDerin) return hata("iç içe geçme çok derin");
  if (!beklenen('[', "dizi")) return false;
  ilk_bitleri_ |= (std::uint64_t{1} << derinlik_);
  ++derinlik_;
  return true;
}

// Copies the name, so unlike the view of the other overload it outlives the reading of further
// members.
bool Okuyucu::sonraki_uye(std::string& anahtar) {
  std::string_view v;
  if (!sonraki_uye(v)) return false;
  anahtar.assign(v);
  return true;
}

// Steps to the next member and leaves the position after its colon; the value must be read or
// skipped before the next call. The view points into the text or, when the name needed decoding,
// into `anahtar_tamponu_`, which the next such name overwrites.
bool Okuyucu::sonraki_uye(std::string_view& anahtar) {
  if (hatali()) return false;
  // Needs an open container: at depth 0 the shift would be negative.
  const std::uint64_t bit = std::uint64_t{1} << (derinlik_ - 1);
  const bool ilk = ilk_bitleri_ & bit;
  bosluk_atla();
  if (p_ < son_ && *p_ == '}') {
    ++p_;
    --derinlik_;
    return false;
  }
  if (!ilk) {
    if (p_ == son_ || *p_ != ',') return hata("',' ya da '}' bekleniyordu");
    ++p_;
    bosluk_atla();
  }
  ilk_bitleri_ &= ~bit;
  // The closing brace was only accepted before the comma, so `{"a":1,}` fails here.
  if (p_ == son_ || *p_ != '"') return hata("alan adı bekleniyordu");
  // Kept so that a repeated field can be reported at its name after the position has moved on.
  anahtar_konumu_ = p_;
  const char* duz_son = duz_metni_atla(p_ + 1, son_);
  if (duz_son < son_ && *duz_son == '"') {
    anahtar = std::string_view(p_ + 1, duz_son);
    p_ = duz_son + 1;
  } else {
    if (!dize(anahtar_tamponu_)) return false;
    anahtar = anahtar_tamponu_;
  }
  bosluk_atla();
  if (p_ == son_ || *p_ != ':') return hata("':' bekleniyordu");
  ++p_;
  return true;
}

// The quick way for an expected member: it matches only the exact bytes of `"ad":`. A mismatch
// sets no error, so the caller can turn to `sonraki_uye`, which also handles escaped names and
// blanks before the colon.
bool Okuyucu::uye_adi_bu(std::string_view ad) {
  if (hatali()) return false;
  const char* q = uye_basi();
  const auto n = ad.size();
  // The 3 stands for two quotation marks and the colon: `ok` needs five bytes. The length is
  // compared first, so the reads after it stay inside the text.
  if (q == nullptr || static_cast<std::size_t>(son_ - q) < n + 3 || q[0] != '"' ||
      std::memcmp(q + 1, ad.data(), n) != 0 || q[n + 1] != '"' || q[n + 2] != ':') {
    return false;
  }
  uye_al(q, n + 3);
  return true;
}

bool Okuyucu::sonraki_eleman() {
  if (hatali()) return false;
  const std::uint64_t bit = std::uint64_t{1} << (derinlik_ - 1);
  const bool ilk = ilk_bitleri_ & bit;
  bosluk_atla();
  if (p_ < son_ && *p_ == ']') {
    ++p_;
    --derinlik_;
    return false;
  }
  if (!ilk) {
    if (p_ == son_ || *p_ != ',') return hata("',' ya da ']' bekleniyordu");
    ++p_;
  }
  // After a comma this returns true without looking further; in `[1,]` it is the value reader that
  // then meets the bracket and fails.
  ilk_bitleri_ &= ~bit;
  return true;
}

bool Okuyucu::dize(std::string& cikti) {
  if (hatali()) return false;
  bosluk_atla();
  if (p_ == son_ || *p_ != '"') return tur_hatasi("metin");
  ++p_;
  cikti.clear();
  // Most strings hold nothing to decode: copy them in one go.
  const char* duz_son = duz_metni_atla(p_, son_);
  if (duz_son < son_ && *duz_son == '"') {
    // A string made to size is cheaper than the general assignment, which
    // must allow for the source overlapping the target.
    if (cikti.capacity() >= static_cast<std::size_t>(duz_son - p_)) {
      cikti.assign(p_, duz_son);
    } else {
      cikti = std::string(p_, duz_son);
    }
    p_ = duz_son + 1;
    return true;
  }
  // Otherwise room for the raw text is made once (decoding never lengthens
  // it, the copy needs sixteen bytes more) and the string is decoded into
  // it; a short one on the stack, so that the string gets exactly the room
  // of its text (and stays inside the string itself when it fits there).
  const auto ham = static_cast<std::size_t>(ham_metin_sonu(duz_son, son_) - p_);
  bool tamam = false;
  if (ham <= 64) {
    char yer[64 + 16];
    char* son = coz(yer);
    tamam = son != nullptr;
    if (tamam) cikti.assign(yer, son);
    return tamam;
  }
  cikti.resize_and_overwrite(ham + 16, [&](char* h, std::size_t) {
    char* son = coz(h);
    tamam = son != nullptr;
    return tamam ? static_cast<std::size_t>(son - h) : 0;
  });
  return tamam;
}

char* Okuyucu::coz(char* h) {
  for (;;) {
    // Copy the plain run: sixteen bytes are stored before they are looked
    // at (the room allows for it), so a run costs no call and no second
    // pass, and the first byte that needs a look stops it.
    unsigned char c = 0;
#if defined(__SSE2__)
    const __m128i tirnak = _mm_set1_epi8('"');
    const __m128i ters = _mm_set1_epi8('\\');
    const __m128i bosluk = _mm_set1_epi8(0x20);
    for (;;) {
      if (son_ - p_ < 16) goto tek_tek;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(h), v);
      // Signed comparison: below 0x20 catches control characters and, as
      // negative values, every byte from 0x80 up.
      const __m128i ozel =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tirnak), _mm_cmpeq_epi8(v, ters)), _mm_cmplt_epi8(v, bosluk));
      const int maske = _mm_movemask_epi8(ozel);
      if (maske != 0) {
        const int n = __builtin_ctz(static_cast<unsigned>(maske));
        p_ += n;
        h += n;
        c = static_cast<unsigned char>(*p_);
        goto bakildi;
      }
      p_ += 16;
      h += 16;
    }
  tek_tek:
#endif
    for (;;) {
      if (p_ == son_) return hata("kapanmamış metin"), nullptr;
      c = static_cast<unsigned char>(*p_);
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
      *h++ = static_cast<char>(c);
      ++p_;
    }
#if defined(__SSE2__)
  bakildi:
#endif
    if (c == '"') {
      ++p_;
      return h;
    }
    if (c < 0x20) return hata("metin içinde denetim karakteri"), nullptr;
    if (c >= 0x80) {
      const std::size_t n =
          utf8_uzunluk(reinterpret_cast<const unsigned char*>(p_), reinterpret_cast<const unsigned char*>(son_));
      if (n == 0) return hata("geçersiz UTF-8"), nullptr;
      std::memcpy(h, p_, n);
      h += n;
      p_ += n;
      continue;
    }
    // Escape sequence.
    const char* kacis_basi = p_;
    ++p_;
    if (p_ == son_) return hata("kapanmamış metin"), nullptr;
    const char e = *p_++;
    switch (e) {
      case '"':
      case '\\':
      case '/':
        *h++ = e;
        break;
      case 'b':
        *h++ = '\b';
        break;
      case 'f':
        *h++ = '\f';
        break;
      case 'n':
        *h++ = '\n';
        break;
      case 'r':
        *h++ = '\r';
        break;
      case 't':
        *h++ = '\t';
        break;
      case 'u': {
        auto dort_hex = [&](std::uint32_t& k) {
          if (son_ - p_ < 4) return false;
          k = 0;
          for (int i = 0; i < 4; ++i) {
            const int d = hex(p_[i]);
            if (d < 0) return false;
            k = k * 16 + static_cast<std::uint32_t>(d);
          }
          p_ += 4;
          return true;
        };
        std::uint32_t k;
        if (!dort_hex(k)) return hata_konumda(kacis_basi, "geçersiz \\u kaçışı"), nullptr;
        if (k >= 0xDC00 && k <= 0xDFFF) return hata_konumda(kacis_basi, "eşi olmayan vekil kod"), nullptr;
        if (k >= 0xD800 && k <= 0xDBFF) {
          std::uint32_t alt;
          if (son_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
            return hata_konumda(kacis_basi, "eşi olmayan vekil kod"), nullptr;
          }
          p_ += 2;
          if (!dort_hex(alt) || alt < 0xDC00 || alt > 0xDFFF) {
            return hata_konumda(kacis_basi, "eşi olmayan vekil kod"), nullptr;
          }
          k = 0x10000 + ((k - 0xD800) << 10) + (alt - 0xDC00);
        }
        // Never longer than its escape: at most four bytes for six or twelve.
        h = utf8_yaz(h, k);
        break;
      }
      default:
        return hata_konumda(kacis_basi, "geçersiz kaçış dizisi"), nullptr;
    }
  }
}

bool Okuyucu::dize(PaylasimliMetin& cikti) {
  if (hatali()) return false;
  bosluk_atla();
  if (p_ == son_ || *p_ != '"') return tur_hatasi("metin");
  ++p_;
  if (p_ < son_ && *p_ == '"') {
    ++p_;
    cikti = PaylasimliMetin();
    return true;
  }
  // The rest of the text bounds this string and every one after it: the
  // first string makes the block, the others fill it.
  const auto kalan = static_cast<std::size_t>(son_ - p_);
  if (!blok_ || blok_->boy() - blok_dolu_ < kalan) {
    blok_.emplace(kalan);
    blok_dolu_ = 0;
  }
  char* bas = blok_->veri() + blok_dolu_;
  char* son = coz(bas);
  if (!son) return false;
  const auto n = static_cast<std::size_t>(son - bas);
  blok_dolu_ += n;
  // Every string but "" decodes to one byte at least.
  cikti = n != 0 ? blok_->parca(bas, n) : PaylasimliMetin();
  return true;
}

bool Okuyucu::mantiksal(bool& cikti) {
  if (hatali()) return false;
  bosluk_atla();
  // What follows the word is not looked at here: in `truex` the x fails at the next check for a
  // comma, a bracket or the end.
  if (son_ - p_ >= 4 && std::memcmp(p_, "true", 4) == 0) {
    p_ += 4;
    cikti = true;
    return true;
  }
  if (son_ - p_ >= 5 && std::memcmp(p_, "false", 5) == 0) {
    p_ += 5;
    cikti = false;
    return true;
  }
  if (siradaki() == Tur::mantiksal) return hata("geçersiz değer");
  return tur_hatasi("mantıksal değer");
}

// Finds where a number ends by the JSON grammar without moving `p_`. Callers move it once they
// accept the value, so a range error points at the number's start. A leading zero ends the whole
// part: `01` yields 0, and the 1 fails at the next separator check.
bool Okuyucu::sayi_tara(bool& kesirli, const char*& bas, const char*& son) {
  bosluk_atla();
  bas = p_;
  const char* q = p_;
  if (q < son_ && *q == '-') ++q;
  if (q == son_ || *q < '0' || *q > '9') return hata("geçersiz sayı");
  if (*q == '0') {
    ++q;
  } else {
    while (q < son_ && *q >= '0' && *q <= '9') ++q;
  }
  kesirli = false;
  if (q < son_ && *q == '.') {
    kesirli = true;
    ++q;
    if (q == son_ || *q < '0' || *q > '9') return hata_konumda(q, "geçersiz sayı");
    while (q < son_ && *q >= '0' && *q <= '9') ++q;
  }
  if (q < son_ && (*q == 'e' || *q == 'E')) {
    // An exponent counts as fractional whatever its value, so 1e3 is refused as an integer.
    kesirli = true;
    ++q;
    if (q < son_ && (*q == '+' || *q == '-')) ++q;
    if (q == son_ || *q < '0' || *q > '9') return hata_konumda(q, "geçersiz sayı");
    while (q < son_ && *q >= '0' && *q <= '9') ++q;
  }
  son = q;
  return true;
}

namespace {

bool rakam_mi(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

// How many of the eight bytes of `v` (the first in its lowest byte) are
// digits before the first that is not. A byte below '0' sets its top bit
// when '0' is subtracted, one above '9' when 0x46 is added; a borrow or a
// carry only reaches the bytes above the first non-digit, which do not count.
int rakam_boyu(std::uint64_t v) {
  const std::uint64_t disi = ((v - 0x3030303030303030ull) | (v + 0x4646464646464646ull)) & 0x8080808080808080ull;
  return disi ? __builtin_ctzll(disi) / 8 : 8;
}

// The value of the first `n` digits (1 to 8) of `v`: moved to the top so
// that the bytes below read as leading zeros, then two digits, four and
// eight joined by three multiplications.
std::uint64_t rakamlar(std::uint64_t v, int n) {
  v = ((v - 0x3030303030303030ull) << (8 * (8 - n))) & 0x0F0F0F0F0F0F0F0Full;
  v = (v * 2561) >> 8 & 0x00FF00FF00FF00FFull;
  v = (v * 6553601) >> 16 & 0x0000FFFF0000FFFFull;
  return (v * 42949672960001ull) >> 32;
}

constexpr std::uint64_t kOnunKuvveti[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// A whole number of at most `en_cok` digits with nothing after it that
// would continue a number (digit, fraction, exponent), read in one pass:
// true with its value and end. Anything else (a sign, a leading zero
// before more digits, more digits, a fraction) goes the general way, which
// words every error.
[[gnu::always_inline]] inline bool kisa_tamsayi(const char* p, const char* son, int en_cok, std::uint64_t& d,
                                                const char*& bitis) {
  if (p == son || !rakam_mi(*p)) return false;
  d = 0;
  if (*p == '0') {
    ++p;
  } else {
    int n = 0;
    if constexpr (std::endian::native == std::endian::little) {
      // Eight digits at a time while the text has eight more bytes.
      while (son - p >= 8 && n + 8 <= en_cok) {
        std::uint64_t v;
        std::memcpy(&v, p, sizeof v);
        const int k = rakam_boyu(v);
        if (k == 0) break;
        d = d * kOnunKuvveti[k] + rakamlar(v, k);
        p += k;
        n += k;
        if (k < 8 || p == son || !rakam_mi(*p)) break;
      }
    }
    for (; p < son && rakam_mi(*p) && n < en_cok; ++n) d = d * 10 + static_cast<std::uint64_t>(*p++ - '0');
  }
  if (p < son && (rakam_mi(*p) || *p == '.' || *p == 'e' || *p == 'E')) return false;
  bitis = p;
  return true;
}

}  // namespace

bool Okuyucu::tamsayi(std::int64_t& cikti, std::int64_t en_kucuk, std::int64_t en_buyuk) {
  if (hatali()) return false;
  bosluk_atla();
  std::uint64_t kisa;
  const char* kisa_son;
  // Eighteen digits always fit the signed range.
  if (kisa_tamsayi(p_, son_, 18, kisa, kisa_son) && static_cast<std::int64_t>(kisa) >= en_kucuk &&
      static_cast<std::int64_t>(kisa) <= en_buyuk) {
    p_ = kisa_son;
    cikti = static_cast<std::int64_t>(kisa);
    return true;
  }
  if (siradaki() != Tur::sayi) return tur_hatasi("tamsayı");
  bool kesirli;
  const char *b, *s;
  if (!sayi_tara(kesirli, b, s)) return false;
  if (kesirli) return hata("tamsayı bekleniyordu, kesirli sayı bulundu");
  std::int64_t d;
  const auto [son, ec] = std::from_chars(b, s, d);
  if (ec != std::errc() || son != s || d < en_kucuk || d > en_buyuk) return hata("sayı aralık dışında");
  p_ = s;
  cikti = d;
  return true;
}

bool Okuyucu::isaretsiz(std::uint64_t& cikti) {
  if (hatali()) return false;
  bosluk_atla();
  std::uint64_t kisa;
  const char* kisa_son;
  // Nineteen digits always fit 64 bits.
  if (kisa_tamsayi(p_, son_, 19, kisa, kisa_son)) {
    p_ = kisa_son;
    cikti = kisa;
    return true;
  }
  if (siradaki() != Tur::sayi) return tur_hatasi("tamsayı");
  bool kesirli;
  const char *b, *s;
  if (!sayi_tara(kesirli, b, s)) return false;
  if (kesirli) return hata("tamsayı bekleniyordu, kesirli sayı bulundu");
  if (*b == '-') return hata("eksi olmayan tamsayı bekleniyordu");
  std::uint64_t d;
  const auto [son, ec] = std::from_chars(b, s, d);
  if (ec != std::errc() || son != s) return hata("sayı aralık dışında");
  p_ = s;
  cikti = d;
  return true;
}

// Passes over one value of any kind while still checking its syntax. It calls itself for nested
// values, and the depth limit of the opening steps bounds that recursion. Repeated names inside a
// skipped object are not noticed.
bool Okuyucu::deger_atla() {
  if (hatali()) return false;
  switch (siradaki()) {
    case Tur::nesne: {
      // Containers are walked with the same steps as records, so the same
      // depth limit and comma rules apply to skipped values.
      if (!nesne_ac()) return false;
      std::string_view anahtar;
      while (sonraki_uye(anahtar)) {
        if (!deger_atla()) return false;
      }
      return !hatali();
    }
    case Tur::dizi: {
      if (!dizi_ac()) return false;
      while (sonraki_eleman()) {
        if (!deger_atla()) return false;
      }
      return !hatali();
    }
    case Tur::dize: {
      // Decoded into a throwaway string so that bad escapes and invalid UTF-8 fail here as well.
      std::string atilan;
      return dize(atilan);
    }
    case Tur::sayi: {
      bool kesirli;
      const char *b, *s;
      if (!sayi_tara(kesirli, b, s)) return false;
      // Only the form is checked, not the range: 1e999 can be skipped.
      p_ = s;
      return true;
    }
    case Tur::mantiksal: {
      bool atilan;
      return mantiksal(atilan);
    }
    case Tur::bos:
      if (son_ - p_ >= 4 && std::memcmp(p_, "null", 4) == 0) {
        p_ += 4;
        return true;
      }
      return hata("geçersiz değer");
    case Tur::yok:
      return hata(p_ == son_ ? "beklenmedik metin sonu" : "geçersiz karakter");
  }
  return hata("geçersiz değer");
}

// Call it after the outermost value: the value readers stop at their own end, so only this step
// notices the x in `{} x`.
bool Okuyucu::bitir() {
  if (hatali()) return false;
  bosluk_atla();
  if (p_ != son_) return hata("değerden sonra fazladan karakter");
  return true;
}

}  // namespace norel::ortak::json
