#pragma once
// Records read from and written to JSON by one declaration of their fields.
//
//   struct ApiYanit { bool ok = false; std::string kullanici; ... };
//   template <> struct norel::ortak::json::Tanim<ApiYanit> {
//     static constexpr auto alanlar = std::tuple{
//         alan("ok", &ApiYanit::ok), alan("kullanici", &ApiYanit::kullanici), ...};
//   };
//
//   norel::ortak::json::oku<ApiYanit>(metin)  -> Sonuc<ApiYanit>
//   norel::ortak::json::yaz(yanit)             -> compact text, members in declaration order
//
// Reading rules: unknown members are skipped (their values must still be
// valid JSON); a member given twice, a value of another JSON type (null
// included) or any text after the document makes it unreadable. A record may
// also come as an array of its values in declaration order: missing trailing
// values keep their defaults, surplus values fail, required fields stay
// required. Integers must be whole numbers within their type's range.
// Fields marked `zorunlu` must be present; the others keep the value they had
// before reading (their default).
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "ortak/json_okuyucu.hpp"
#include "ortak/sonuc.hpp"

namespace norel::ortak::json {

template <class T, class M>
struct Alan {
  std::string_view ad;
  M T::*uye;
  bool zorunlu;
};

template <class T, class M>
constexpr Alan<T, M> alan(std::string_view ad, M T::*uye) {
  return {ad, uye, false};
}

template <class T, class M>
constexpr Alan<T, M> zorunlu(std::string_view ad, M T::*uye) {
  return {ad, uye, true};
}

// Specialise with `static constexpr auto alanlar = std::tuple{...};`.
// Add `static constexpr bool yalniz_nesne = true;` for records that must come
// as an object (command arguments).
template <class T>
struct Tanim;

template <class T>
concept KayitTipi = requires {
  Tanim<T>::alanlar;
};

template <class T>
concept YalnizNesne = KayitTipi<T> && requires {
  requires Tanim<T>::yalniz_nesne;
};

// ---------------------------------------------------------------- reading

// `dize` and `isaretsiz` look at the type themselves, with the words a
// check of their own would use.
inline bool deger_oku(Okuyucu& o, bool& d) { return o.mantiksal(d); }
inline bool deger_oku(Okuyucu& o, std::string& d) { return o.dize(d); }
inline bool deger_oku(Okuyucu& o, PaylasimliMetin& d) { return o.dize(d); }
bool deger_oku(Okuyucu& o, std::int32_t& d);
bool deger_oku(Okuyucu& o, std::int64_t& d);
inline bool deger_oku(Okuyucu& o, std::uint64_t& d) { return o.isaretsiz(d); }

template <class T>
bool deger_oku(Okuyucu& o, std::vector<T>& d);
template <class T>
bool deger_oku(Okuyucu& o, std::map<std::string, T>& d);
template <KayitTipi T>
bool deger_oku(Okuyucu& o, T& d);

namespace ayrinti {

// Room for the elements of a long array, guessed from the bytes its first
// element took and the bytes left. Growing a vector of a hundred thousand
// records step by step costs more than reading them: every step is a fresh
// block whose pages the system must hand out again. The guess is capped at
// twice the bytes left, so a short first element can never reserve more
// memory than the text itself could justify.
template <class T>
void yer_ayir(std::vector<T>& d, std::size_t ilk_bayt, std::size_t kalan) {
  constexpr std::size_t kEnAzEleman = 256;
  const std::size_t tahmin = kalan / std::max<std::size_t>(ilk_bayt, 1) + 2;
  const std::size_t tavan = 2 * kalan / sizeof(T);
  if (tahmin >= kEnAzEleman) d.reserve(std::min(tahmin, tavan));
}

}  // namespace ayrinti

template <class T>
bool deger_oku(Okuyucu& o, std::vector<T>& d) {
  if (o.siradaki() != Tur::dizi) return o.tur_hatasi("dizi");
  if (!o.dizi_ac()) return false;
  d.clear();
  const char* ilk_bas = o.konum();
  while (o.sonraki_eleman()) {
    d.emplace_back();
    if (!deger_oku(o, d.back())) return false;
    if (d.size() == 1) ayrinti::yer_ayir(d, static_cast<std::size_t>(o.konum() - ilk_bas), o.kalan());
  }
  return !o.hatali();
}

// A key given twice keeps its last value. Keys in byte order, as this
// program writes them, each go to the end of the map without a search: the
// hint at the end costs one compare with the last key, and a key that does
// not sort after it is looked up as without a hint.
template <class T>
bool deger_oku(Okuyucu& o, std::map<std::string, T>& d) {
  if (o.siradaki() != Tur::nesne) return o.tur_hatasi("nesne");
  if (!o.nesne_ac()) return false;
  d.clear();
  std::string anahtar;
  while (o.sonraki_uye(anahtar)) {
    T deger{};
    if (!deger_oku(o, deger)) return false;
    d.insert_or_assign(d.end(), std::move(anahtar), std::move(deger));
  }
  return !o.hatali();
}

namespace ayrinti {

template <class T>
constexpr std::size_t alan_sayisi = std::tuple_size_v<std::remove_cvref_t<decltype(Tanim<T>::alanlar)>>;

// Reads field `sira` of `d`; false for an unknown index.
template <class T, std::size_t... I>
bool alan_oku(Okuyucu& o, T& d, std::size_t sira, std::index_sequence<I...>) {
  bool sonuc = false;
  (void)((sira == I ? (sonuc = deger_oku(o, d.*(std::get<I>(Tanim<T>::alanlar).uye)), true) : false) || ...);
  return sonuc;
}

template <class T, std::size_t... I>
std::size_t alan_bul(std::string_view ad, std::index_sequence<I...>) {
  std::size_t sira = sizeof...(I);
  (void)((std::get<I>(Tanim<T>::alanlar).ad == ad ? (sira = I, true) : false) || ...);
  return sira;
}

template <class T, std::size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> alan_adlari(std::index_sequence<I...>) {
  return {std::get<I>(Tanim<T>::alanlar).ad...};
}

// A member name as a compact writer puts it, `"ad":`, in two little-endian
// words with their masks; `boy` is 0 when it does not fit in sixteen bytes.
struct UyeKalibi {
  std::uint64_t kalip[2] = {0, 0};
  std::uint64_t maske[2] = {0, 0};
  std::size_t boy = 0;
};

constexpr UyeKalibi uye_kalibi(std::string_view ad) {
  UyeKalibi k;
  if (std::endian::native != std::endian::little || ad.size() > 13) return k;
  const std::size_t boy = ad.size() + 3;
  for (std::size_t i = 0; i < boy; ++i) {
    const char c = i == 0 || i == ad.size() + 1 ? '"' : i == ad.size() + 2 ? ':' : ad[i - 1];
    k.kalip[i / 8] |= std::uint64_t{static_cast<unsigned char>(c)} << (8 * (i % 8));
    k.maske[i / 8] |= std::uint64_t{0xFF} << (8 * (i % 8));
  }
  k.boy = boy;
  return k;
}

template <class T, std::size_t... I>
constexpr std::array<UyeKalibi, sizeof...(I)> uye_kaliplari(std::index_sequence<I...>) {
  return {uye_kalibi(std::get<I>(Tanim<T>::alanlar).ad)...};
}

// Whether field `I` of `T` comes next, written as a compact writer writes it.
template <class T, std::size_t I>
bool uye_geldi(Okuyucu& o) {
  static constexpr UyeKalibi k = uye_kalibi(std::get<I>(Tanim<T>::alanlar).ad);
  if constexpr (k.boy != 0) {
    return o.uye_adi_bu(k.kalip[0], k.maske[0], k.kalip[1], k.maske[1], k.boy);
  } else {
    return o.uye_adi_bu(std::get<I>(Tanim<T>::alanlar).ad);
  }
}

// Reads the members that come in declaration order from the first on, each
// field known when the code is made: no search, no duplicate to look for;
// it stops before field `Dur`. The number read; `tamam` false when a value
// could not be read.
template <class T, std::size_t Dur, std::size_t... I>
std::size_t sirayla_oku(Okuyucu& o, T& d, bool& tamam, std::index_sequence<I...>) {
  std::size_t okunan = 0;
  (void)((I < Dur && uye_geldi<T, I>(o) &&
          (okunan = I + 1, tamam = deger_oku(o, d.*(std::get<I>(Tanim<T>::alanlar).uye)))) &&
         ...);
  return okunan;
}

template <class T, std::size_t... I>
bool zorunlular_tamam(Okuyucu& o, std::uint64_t gorulen, std::index_sequence<I...>) {
  bool tamam = true;
  (void)((std::get<I>(Tanim<T>::alanlar).zorunlu && !(gorulen & (std::uint64_t{1} << I))
              ? (tamam = false, o.hata("eksik alan `" + std::string(std::get<I>(Tanim<T>::alanlar).ad) + "`"), true)
              : false) ||
         ...);
  return tamam;
}

}  // namespace ayrinti

namespace ayrinti {

// Where reading an object's members stopped.
enum class UyeSonu { bitti, durdu, hata };

// The members of an object already opened, the fields below `beklenen`
// already read (as `gorulen` records), up to the object's end or, with
// `Dur` below the number of fields, up to the value of field `Dur`, which
// is then marked seen and left unread.
// Inline, as the reading of a record around it: every record of a long list
// pays for a call.
template <class T, std::size_t Dur>
[[gnu::always_inline]] inline UyeSonu uyeleri_oku(Okuyucu& o, T& d, std::uint64_t& gorulen, std::size_t beklenen) {
  constexpr std::size_t n = alan_sayisi<T>;
  using Siralar = std::make_index_sequence<n>;
  static constexpr auto adlar = alan_adlari<T>(Siralar{});
  static constexpr auto kaliplar = uye_kaliplari<T>(Siralar{});
  const auto beklenen_geldi = [&o](std::size_t i) {
    const UyeKalibi& k = kaliplar[i];
    return k.boy ? o.uye_adi_bu(k.kalip[0], k.maske[0], k.kalip[1], k.maske[1], k.boy) : o.uye_adi_bu(adlar[i]);
  };
  std::string_view anahtar;
  // The field after the last one read is tried first by its name.
  for (;;) {
    std::size_t sira = beklenen;
    if (beklenen >= n || !beklenen_geldi(beklenen)) {
      if (!o.sonraki_uye(anahtar)) break;
      sira = alan_bul<T>(anahtar, Siralar{});
      if (sira == n) {
        if (!o.deger_atla()) return UyeSonu::hata;
        continue;
      }
    }
    if (gorulen & (std::uint64_t{1} << sira)) {
      o.hata_konumda(o.anahtar_konumu(), "yinelenen alan `" + std::string(adlar[sira]) + "`");
      return UyeSonu::hata;
    }
    gorulen |= std::uint64_t{1} << sira;
    if constexpr (Dur < n) {
      if (sira == Dur) return UyeSonu::durdu;
    }
    if (!alan_oku(o, d, sira, Siralar{})) return UyeSonu::hata;
    beklenen = sira + 1;
  }
  return o.hatali() ? UyeSonu::hata : UyeSonu::bitti;
}

// Opens the object and reads its members as `uyeleri_oku` does.
template <class T, std::size_t Dur>
[[gnu::always_inline]] inline UyeSonu nesne_oku(Okuyucu& o, T& d, std::uint64_t& gorulen) {
  if (!o.nesne_ac()) return UyeSonu::hata;
  bool tamam = true;
  // Nearly every record comes with its members in order; the loop takes
  // over from the first one that does not.
  const std::size_t beklenen = sirayla_oku<T, Dur>(o, d, tamam, std::make_index_sequence<alan_sayisi<T>>{});
  if (!tamam) return UyeSonu::hata;
  gorulen = beklenen == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << beklenen) - 1;
  return uyeleri_oku<T, Dur>(o, d, gorulen, beklenen);
}

}  // namespace ayrinti

template <KayitTipi T>
bool deger_oku(Okuyucu& o, T& d) {
  constexpr std::size_t n = ayrinti::alan_sayisi<T>;
  static_assert(n <= 64, "a record has at most 64 fields");
  using Siralar = std::make_index_sequence<n>;
  std::uint64_t gorulen = 0;
  const Tur tur = o.siradaki();
  if (tur == Tur::nesne) {
    if (ayrinti::nesne_oku<T, n>(o, d, gorulen) != ayrinti::UyeSonu::bitti) return false;
  } else if (tur == Tur::dizi && !YalnizNesne<T>) {
    if (!o.dizi_ac()) return false;
    std::size_t sira = 0;
    while (o.sonraki_eleman()) {
      if (sira == n) return o.hata("kayıt için fazla değer");
      if (!ayrinti::alan_oku(o, d, sira, Siralar{})) return false;
      gorulen |= std::uint64_t{1} << sira;
      ++sira;
    }
    if (o.hatali()) return false;
  } else {
    return o.tur_hatasi("nesne");
  }
  return ayrinti::zorunlular_tamam<T>(o, gorulen, Siralar{});
}

// Reads one whole document; only white space may follow the value.
template <class T>
Sonuc<T> oku(std::string_view metin) {
  T deger{};
  Okuyucu o(metin);
  if (!deger_oku(o, deger) || !o.bitir()) return hata(o.hata_metni());
  return deger;
}

// One document holding a record read in two goes: `ilk_adim` up to the
// value of field `Dur` of the record, which must come as an object,
// `ikinci_adim` on from there, on another thread if the caller likes, to
// the end. What comes out, value or error, is what `oku` gives for the
// same text; the fields read in the first go are `ara_deger`'s until the
// second, which writes only the fields after them (a field given again
// is an error, as for `oku`). The text must outlive the reading.
template <KayitTipi T, std::size_t Dur>
  requires(Dur < ayrinti::alan_sayisi<T>)
class IkiAdimdaOkuma {
 public:
  explicit IkiAdimdaOkuma(std::string_view metin) : o_(metin) {}

  // True when reading stopped at field `Dur`'s value; false when the
  // document ended without it, or is not a record in an object, or fails
  // before it (the second go then gives what `oku` gives).
  bool ilk_adim() {
    if (o_.siradaki() != Tur::nesne) {
      sonuc_ = deger_oku(o_, d_) && o_.bitir() ? ayrinti::UyeSonu::bitti : ayrinti::UyeSonu::hata;
      return false;
    }
    sonuc_ = sonu_denetle(ayrinti::nesne_oku<T, Dur>(o_, d_, gorulen_));
    return sonuc_ == ayrinti::UyeSonu::durdu;
  }

  // The fields read so far, and whether the first go stopped at field `Dur`
  // with field `sira` among them.
  const T& ara_deger() const { return d_; }
  bool okundu(std::size_t sira) const {
    return sonuc_ == ayrinti::UyeSonu::durdu && sira != Dur && sira < 64 && (gorulen_ >> sira & 1) != 0;
  }

  // The whole value, or the error `oku` reports.
  Sonuc<T> ikinci_adim() {
    if (sonuc_ == ayrinti::UyeSonu::durdu) {
      sonuc_ = sonu_denetle(ayrinti::alan_oku(o_, d_, Dur, Siralar{})
                                ? ayrinti::uyeleri_oku<T, ayrinti::alan_sayisi<T>>(o_, d_, gorulen_, Dur + 1)
                                : ayrinti::UyeSonu::hata);
    }
    if (sonuc_ != ayrinti::UyeSonu::bitti) return hata(o_.hata_metni());
    return std::move(d_);
  }

 private:
  using Siralar = std::make_index_sequence<ayrinti::alan_sayisi<T>>;

  // At the record's end, what `oku` looks at after the members: the
  // required fields, and nothing but white space after the document.
  ayrinti::UyeSonu sonu_denetle(ayrinti::UyeSonu s) {
    if (s == ayrinti::UyeSonu::bitti && !(ayrinti::zorunlular_tamam<T>(o_, gorulen_, Siralar{}) && o_.bitir())) {
      return ayrinti::UyeSonu::hata;
    }
    return s;
  }

  Okuyucu o_;
  T d_{};
  std::uint64_t gorulen_ = 0;
  ayrinti::UyeSonu sonuc_ = ayrinti::UyeSonu::hata;
};

// ---------------------------------------------------------------- writing

// Appends `s` as a JSON string: quotation mark, backslash and control
// characters escaped, everything else as it is.
void dize_yaz(std::string& cikti, std::string_view s);

inline void deger_yaz(std::string& c, bool d) { c += d ? "true" : "false"; }
inline void deger_yaz(std::string& c, std::nullptr_t) { c += "null"; }
inline void deger_yaz(std::string& c, const std::string& d) { dize_yaz(c, d); }
inline void deger_yaz(std::string& c, std::string_view d) { dize_yaz(c, d); }
inline void deger_yaz(std::string& c, const PaylasimliMetin& d) { dize_yaz(c, d.gorunum()); }
inline void deger_yaz(std::string& c, const char* d) { dize_yaz(c, d); }
inline void deger_yaz(std::string& c, std::int32_t d) { c += std::to_string(d); }
inline void deger_yaz(std::string& c, std::int64_t d) { c += std::to_string(d); }
inline void deger_yaz(std::string& c, std::uint64_t d) { c += std::to_string(d); }

template <class T>
void deger_yaz(std::string& c, const std::vector<T>& d);
template <class T>
void deger_yaz(std::string& c, const std::map<std::string, T>& d);
template <KayitTipi T>
void deger_yaz(std::string& c, const T& d);

template <class T>
void deger_yaz(std::string& c, const std::vector<T>& d) {
  c.push_back('[');
  bool ilk = true;
  for (const auto& e : d) {
    if (!ilk) c.push_back(',');
    ilk = false;
    deger_yaz(c, e);
  }
  c.push_back(']');
}

// std::map orders its keys byte by byte, which is the order written.
template <class T>
void deger_yaz(std::string& c, const std::map<std::string, T>& d) {
  c.push_back('{');
  bool ilk = true;
  for (const auto& [k, v] : d) {
    if (!ilk) c.push_back(',');
    ilk = false;
    dize_yaz(c, k);
    c.push_back(':');
    deger_yaz(c, v);
  }
  c.push_back('}');
}

template <KayitTipi T>
void deger_yaz(std::string& c, const T& d) {
  c.push_back('{');
  bool ilk = true;
  std::apply(
      [&](const auto&... alanlar) {
        ((c += ilk ? "" : ",", ilk = false, dize_yaz(c, alanlar.ad), c.push_back(':'), deger_yaz(c, d.*(alanlar.uye))),
         ...);
      },
      Tanim<T>::alanlar);
  c.push_back('}');
}

template <class T>
std::string yaz(const T& deger) {
  std::string c;
  deger_yaz(c, deger);
  return c;
}

}  // namespace norel::ortak::json
