#pragma once
// A strict, position-aware JSON reader. It reads straight into the caller's
// values, so there is no intermediate document; the first error wins and is
// reported with its line and column.
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ortak/json_metin.hpp"

namespace norel::ortak::json {

enum class Tur { nesne, dizi, dize, sayi, mantiksal, bos, yok };

class Okuyucu {
 public:
  explicit Okuyucu(std::string_view metin) : bas_(metin.data()), p_(metin.data()), son_(metin.data() + metin.size()) {}

  // The type of the next value, after white space; Tur::yok at the end or on
  // a character that starts no value.
  Tur siradaki();

  // Structural steps. Each returns false once an error has been recorded.
  bool nesne_ac();  // '{'
  bool dizi_ac();   // '['
  // Inside an object: true and the key in `anahtar` when a member follows,
  // false at '}' (check `hatali()` to tell the two apart).
  bool sonraki_uye(std::string& anahtar);
  // The same with the key as a view, valid until the next call: into the
  // text itself when the key holds no escape, so reading a record's members
  // copies no key.
  bool sonraki_uye(std::string_view& anahtar);
  // Inside an object: true, with the member taken as `sonraki_uye` takes
  // it, when the next member is named `ad` and written the way a compact
  // writer writes it (`"ad":`, no white space, no escape); otherwise false
  // with nothing read. Records written by a program name their members in
  // the same order every time, so a reader that guesses the next name skips
  // the general key scan for nearly every member.
  bool uye_adi_bu(std::string_view ad);
  // The same for a name whose bytes `"ad":` (`boy` of them, at most sixteen)
  // are given as two little-endian words with their masks: one compare per
  // word, the second only for names longer than five letters.
  bool uye_adi_bu(std::uint64_t kalip, std::uint64_t maske, std::uint64_t kalip2, std::uint64_t maske2,
                  std::size_t boy) {
    const char* q = uye_basi();
    std::uint64_t sozcuk;
    if (q == nullptr || son_ - q < (boy > 8 ? 16 : 8)) return false;
    std::memcpy(&sozcuk, q, sizeof sozcuk);
    if ((sozcuk & maske) != kalip) return false;
    if (boy > 8) {
      std::memcpy(&sozcuk, q + 8, sizeof sozcuk);
      if ((sozcuk & maske2) != kalip2) return false;
    }
    if (hatali()) return false;
    uye_al(q, boy);
    return true;
  }
  // Inside an array: true when a value follows, false at ']'.
  bool sonraki_eleman();

  bool dize(std::string& cikti);
  // The same string as a piece of one block that all such strings of this
  // document share: made once, the size of the text still to read (decoding
  // never lengthens a string), so reading a long list allocates no string.
  bool dize(PaylasimliMetin& cikti);
  bool mantiksal(bool& cikti);
  bool tamsayi(std::int64_t& cikti, std::int64_t en_kucuk, std::int64_t en_buyuk);
  bool isaretsiz(std::uint64_t& cikti);
  bool deger_atla();
  // Only white space may follow the value.
  bool bitir();

  // Records an error at the current position (the first error is kept).
  bool hata(std::string_view aciklama);
  // Records an error at a position remembered with `konum()`.
  bool hata_konumda(const char* konum, std::string_view aciklama);
  // An error that names the type found where another was expected.
  bool tur_hatasi(std::string_view beklenen);
  const char* konum() const { return p_; }
  // Bytes left after the current position.
  std::size_t kalan() const { return static_cast<std::size_t>(son_ - p_); }
  // Where the key last read by `sonraki_uye` starts.
  const char* anahtar_konumu() const { return anahtar_konumu_; }

  bool hatali() const { return !hata_.empty(); }
  const std::string& hata_metni() const { return hata_; }

 private:
  // Where the next member's name would start, past the comma every member
  // but an object's first needs; null when that comma is not there.
  const char* uye_basi() const {
    if (ilk_bitleri_ & (std::uint64_t{1} << (derinlik_ - 1))) return p_;
    return p_ < son_ && *p_ == ',' ? p_ + 1 : nullptr;
  }
  // Takes the member whose name starts at `bas`, `"name":` being `boy` bytes.
  void uye_al(const char* bas, std::size_t boy) {
    ilk_bitleri_ &= ~(std::uint64_t{1} << (derinlik_ - 1));
    anahtar_konumu_ = bas;
    p_ = bas + boy;
  }
  // Nearly every value follows its comma or colon directly: one compare.
  void bosluk_atla() {
    if (p_ < son_ && static_cast<unsigned char>(*p_) > ' ') return;
    bosluk_atla_yavas();
  }
  void bosluk_atla_yavas();
  bool sayi_tara(bool& kesirli, const char*& bas, const char*& son);
  bool beklenen(char c, std::string_view aciklama);
  // Decodes the string whose text runs on at the current position into `h`;
  // past the closing quotation mark afterwards. The end of the decoded text,
  // or null on error. `h` must have room for the raw text up to the closing
  // quotation mark and sixteen bytes more, or for the raw text up to the end
  // of the document: sixteen bytes are copied at a time before they are
  // looked at, and decoding never lengthens a string.
  char* coz(char* h);

  const char* bas_;
  const char* p_;
  const char* son_;
  // Per container: whether at least one member or element has been read, so
  // that commas are checked. Nesting is bounded by the reader's depth limit.
  std::uint64_t ilk_bitleri_ = 0;
  int derinlik_ = 0;
  const char* anahtar_konumu_ = nullptr;
  std::string hata_;
  // A key with escapes, decoded.
  std::string anahtar_tamponu_;
  // The block behind `dize(PaylasimliMetin&)` and the bytes of it in use.
  std::optional<MetinBlogu> blok_;
  std::size_t blok_dolu_ = 0;
};

std::string_view tur_adi(Tur tur);

}  // namespace norel::ortak::json
