#include "oyun_kaydi/kayit_dosyasi.hpp"

#include <charconv>
#include <span>

#include "ortak/metin.hpp"
#include "ortak/metin_unicode.hpp"
#include "ortak/metin_utf8.hpp"
#include "platform/klasor.hpp"
#include "platform/sinirli_klasor.hpp"

namespace norel::oyun_kaydi {

namespace {

// Splits a line at runs of Unicode white space, keeping at most `en_fazla`
// fields.
std::vector<std::string_view> alanlara_bol(std::string_view satir, std::size_t en_fazla) {
  std::vector<std::string_view> alanlar;
  constexpr std::size_t kYok = std::string_view::npos;
  std::size_t alan_basi = kYok;
  for (std::size_t i = 0; i < satir.size() && alanlar.size() < en_fazla;) {
    const std::size_t bas = i;
    const bool bosluk = ortak::unicode::bosluk_mu(ortak::utf8::oku(satir, i));
    if (!bosluk && alan_basi == kYok) alan_basi = bas;
    if (bosluk && alan_basi != kYok) {
      alanlar.push_back(satir.substr(alan_basi, bas - alan_basi));
      alan_basi = kYok;
    }
  }
  if (alan_basi != kYok && alanlar.size() < en_fazla) alanlar.push_back(satir.substr(alan_basi));
  return alanlar;
}

// Decimal digits only, with an optional leading "+"; overflow is refused.
template <class T>
bool onluk_oku(std::string_view metin, T& deger) {
  if (metin.starts_with('+')) metin.remove_prefix(1);
  if (metin.empty() || metin.front() < '0' || metin.front() > '9') return false;
  const auto [son, hata] = std::from_chars(metin.data(), metin.data() + metin.size(), deger);
  return hata == std::errc{} && son == metin.data() + metin.size();
}

// Code points that the line format cannot carry as they are: white space
// (the fields' separator), control characters (a line break would start a
// new record) and bytes that are no UTF-8 (they would empty the whole file).
bool tasinamaz(char32_t c) {
  return c == ortak::utf8::kHatali || ortak::unicode::bosluk_mu(c) || ortak::unicode::kontrol_mu(c);
}

int onaltilik_deger(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte of "%XX" at `i`, or -1.
int kacis_bayti(std::string_view alan, std::size_t i) {
  if (alan[i] != '%' || i + 2 >= alan.size()) return -1;
  const int ust = onaltilik_deger(alan[i + 1]);
  const int alt = ust >= 0 ? onaltilik_deger(alan[i + 2]) : -1;
  return alt >= 0 ? ust * 16 + alt : -1;
}

// Reads the escapes for which `kabul(bayt)` holds; "" when there were none.
template <class Kabul>
std::string kacislari_coz(std::string_view alan, Kabul kabul, bool& cozuldu) {
  std::string hesap;
  cozuldu = false;
  for (std::size_t i = 0; i < alan.size(); ++i) {
    const int bayt = kacis_bayti(alan, i);
    if (bayt >= 0 && kabul(bayt)) {
      hesap += static_cast<char>(bayt);
      i += 2;
      cozuldu = true;
    } else {
      hesap += alan[i];
    }
  }
  return hesap;
}

}  // namespace

bool kacis_gerekir(std::string_view hesap) {
  for (std::size_t i = 0; i < hesap.size();) {
    if (tasinamaz(ortak::utf8::oku(hesap, i))) return true;
  }
  return false;
}

std::string anahtar_yaz(std::string_view hesap) {
  static constexpr char onaltilik[] = "0123456789ABCDEF";
  std::string metin;
  for (std::size_t i = 0; i < hesap.size();) {
    const std::size_t bas = i;
    const char32_t c = ortak::utf8::oku(hesap, i);
    const bool kac = c == '%' || tasinamaz(c);
    for (std::size_t j = bas; j < i; ++j) {
      const auto bayt = static_cast<unsigned char>(hesap[j]);
      if (!kac) {
        metin += static_cast<char>(bayt);
        continue;
      }
      metin += '%';
      metin += onaltilik[bayt >> 4];
      metin += onaltilik[bayt & 0xF];
    }
  }
  return metin;
}

std::string anahtar_oku(std::string_view alan) {
  bool cozuldu = false;
  return kacislari_coz(alan, [](int) { return true; }, cozuldu);
}

std::string eski_anahtar_oku(std::string_view alan) {
  bool cozuldu = false;
  // What those launchers escaped: white space, control characters, bytes of
  // other scripts' letters, and "%".
  auto hesap = kacislari_coz(alan, [](int b) { return b <= ' ' || b == '%' || b >= 0x7F; }, cozuldu);
  return cozuldu ? hesap : std::string();
}

std::vector<IstemciKaydi> kayitlari_coz(std::string_view metin) {
  std::vector<IstemciKaydi> kayitlar;
  if (!ortak::gecerli_utf8(metin)) return kayitlar;
  while (!metin.empty()) {
    const auto son = metin.find('\n');
    std::string_view satir = metin.substr(0, son);
    metin.remove_prefix(son == std::string_view::npos ? metin.size() : son + 1);
    if (satir.ends_with('\r')) satir.remove_suffix(1);

    const auto alanlar = alanlara_bol(satir, 4);
    IstemciKaydi k;
    if (alanlar.size() < 3 || !onluk_oku(alanlar[1], k.surec) || !onluk_oku(alanlar[2], k.olusma)) continue;
    if (alanlar.size() == 4 && alanlar[3] == kKacisIsareti) {
      k.hesap = anahtar_oku(alanlar[0]);
    } else {
      k.hesap = std::string(alanlar[0]);
      k.eski_okunus = eski_anahtar_oku(alanlar[0]);
    }
    kayitlar.push_back(std::move(k));
  }
  return kayitlar;
}

std::string kayitlari_yaz(const std::vector<IstemciKaydi>& kayitlar) {
  std::string metin;
  for (const auto& k : kayitlar) {
    // A line read both ways goes back as it was read.
    const bool isaretli = k.eski_okunus.empty() && kacis_gerekir(k.hesap);
    metin += isaretli ? anahtar_yaz(k.hesap) : k.hesap;
    metin += ' ';
    metin += std::to_string(k.surec);
    metin += ' ';
    metin += std::to_string(k.olusma);
    if (isaretli) {
      metin += ' ';
      metin += kKacisIsareti;
    }
    metin += '\n';
  }
  return metin;
}

std::vector<IstemciKaydi> kayit_dosyasini_oku(const std::filesystem::path& yol) {
  // The running check reads this on the window's own thread: a pipe or a
  // device under the name must not hold it, so only a regular file is read.
  auto icerik = platform::duzenli_dosyayi_oku(yol);
  if (!icerik) return {};
  return kayitlari_coz(*icerik);
}

bool kayit_dosyasini_yaz(const std::filesystem::path& yol, const std::vector<IstemciKaydi>& kayitlar) {
  const std::string metin = kayitlari_yaz(kayitlar);
  // Several launchers of one user may rewrite at the same moment: each writes
  // its own temporary file, and the last rename wins with a whole file. The
  // file is readable by its owner only: it is the user's own list of accounts.
  return platform::dosyayi_degistir(yol, std::span(reinterpret_cast<const unsigned char*>(metin.data()), metin.size()))
      .has_value();
}

}  // namespace norel::oyun_kaydi
