#include "butunluk/kayit.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "ortak/metin.hpp"
#include "ortak/yol.hpp"
#include "platform/kisa_ad.hpp"

namespace norel::butunluk {

namespace {

// Where a walk over a path's parts ended, as a walk on disk would: empty
// parts and "." stay in place, ".." goes back one part.
struct YolSonu {
  std::size_t derinlik = 0;   // parts below the start
  std::string_view ilk;       // the part at depth one, when there is one
  bool disari_cikti = false;  // a ".." went above the start (and was ignored)
};

// Walks `yol` split where `ayirici` says, calling `islem` with every part
// entered (not "..", not "." nor empty).
template <class Ayirici, class Islem>
YolSonu yolu_gez(std::string_view yol, Ayirici ayirici, Islem&& islem) {
  YolSonu son;
  for (std::size_t bas = 0; bas <= yol.size();) {
    std::size_t bitis = bas;
    while (bitis < yol.size() && !ayirici(yol[bitis])) ++bitis;
    const std::string_view parca = yol.substr(bas, bitis - bas);
    bas = bitis + 1;
    if (parca.empty() || parca == ".") continue;
    if (parca == "..") {
      if (son.derinlik == 0)
        son.disari_cikti = true;
      else
        --son.derinlik;
      continue;
    }
    if (son.derinlik++ == 0) son.ilk = parca;
    islem(parca);
  }
  return son;
}

}  // namespace

ortak::Sonuc<std::vector<Kayit>> yama_listesi_oku(std::string_view metin, std::size_t en_cok) {
  // The array's own loop (json.hpp reads vectors the same way), with the
  // count checked before each entry is made.
  ortak::json::Okuyucu o(metin);
  std::vector<Kayit> liste;
  if (o.siradaki() != ortak::json::Tur::dizi) {
    o.tur_hatasi("dizi");
    return ortak::hata(o.hata_metni());
  }
  if (o.dizi_ac()) {
    const char* ilk_bas = o.konum();
    while (o.sonraki_eleman()) {
      if (liste.size() == en_cok) {
        o.hata("liste çok fazla dosya içeriyor (en çok " + std::to_string(en_cok) + " kayıt olabilir)");
        break;
      }
      liste.emplace_back();
      if (!ortak::json::deger_oku(o, liste.back())) break;
      if (liste.size() == 1) {
        // Room guessed as json.hpp's reader does, never beyond the limit.
        const auto ilk = std::max<std::size_t>(static_cast<std::size_t>(o.konum() - ilk_bas), 1);
        const std::size_t tahmin = std::min({o.kalan() / ilk + 2, 2 * o.kalan() / sizeof(Kayit), en_cok});
        if (tahmin >= 256) liste.reserve(tahmin);
      }
    }
  }
  if (o.hatali() || !o.bitir()) return ortak::hata(o.hata_metni());
  return liste;
}

std::string goreli_yol(std::string_view name) {
  std::string yol(name);
  std::ranges::replace(yol, '\\', '/');
  return yol;
}

std::filesystem::path hedef_yol(const std::filesystem::path& oyun_klasoru, std::string_view goreli) {
  return oyun_klasoru / ortak::utf8_yol(goreli);
}

std::string onbellek_anahtari(std::string_view ad) {
  std::string anahtar;
  onbellek_anahtari_yaz(ad, anahtar);
  return anahtar;
}

void onbellek_anahtari_yaz(std::string_view ad, std::string& anahtar) {
  const std::size_t n = ad.size();
  anahtar.resize(n);
  char* const a = anahtar.data();
  const char* const d = ad.data();
  // Branch-free steps over the bytes, so the compiler can take many at once.
  unsigned char ust_bitler = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = d[i] == '\\' ? '/' : d[i];
    a[i] = ortak::ascii_kucuk(c);
    ust_bitler |= static_cast<unsigned char>(c);
  }
  if (ust_bitler >= 0x80) anahtar = ortak::kucuk_harf(goreli_yol(ad));
}

bool oyuncu_dosyasi(std::string_view anahtar) {
  static constexpr std::array<std::string_view, 8> tam_adlar{
      "mouse.cfg",   "dravik.cfg",        "locale.cfg",           "syserr.txt",
      "channel.inf", "patcher_md5.cache", "norel_dogrulama.json", "shop/search_history.json"};
  static constexpr std::array<std::string_view, 6> onekler{"userdata/",   "log/",    "logs/",
                                                           "screenshot/", "upload/", "syserr"};
  if (std::ranges::find(tam_adlar, anahtar) != tam_adlar.end()) return true;
  if (std::ranges::any_of(onekler, [&](std::string_view o) { return anahtar.starts_with(o); })) return true;
  return anahtar.ends_with("_environment.cfg");
}

bool guvenli_yol(std::string_view ad) {
  if (ad.find('\0') != std::string_view::npos) return false;
  if (!ad.empty() && (ad.front() == '/' || ad.front() == '\\')) return false;
  // "C:file" and "C:\file" name another drive (or its current folder) on Windows.
  if (ad.size() >= 2 && ad[1] == ':' && ((ad[0] >= 'A' && ad[0] <= 'Z') || (ad[0] >= 'a' && ad[0] <= 'z'))) {
    return false;
  }
  // Only a part that starts with a dot can be "." or "..": a name without
  // one (nearly every name) stays inside and, not starting with a
  // separator, names at least one part.
  bool nokta_parcasi = false;
  for (std::size_t i = ad.find('.'); i != std::string_view::npos && !nokta_parcasi; i = ad.find('.', i + 1)) {
    nokta_parcasi = i == 0 || ad[i - 1] == '/' || ad[i - 1] == '\\';
  }
  if (!nokta_parcasi) return !ad.empty();
  const YolSonu son = yolu_gez(
      ad, [](char c) { return c == '/' || c == '\\'; }, [](std::string_view) {});
  return !son.disari_cikti && son.derinlik > 0;
}

// Every name of the launcher's own starts with this, so a key without it
// (nearly every key) names none of them.
constexpr std::string_view kBaslaticiOneki = "norel_";
static_assert(kOnbellekDosyaAdi.starts_with(kBaslaticiOneki) && kOnbellekGeciciAdi.starts_with(kBaslaticiOneki) &&
              kKilitDosyaAdi.starts_with(kBaslaticiOneki) && kGeciciUzanti.starts_with(kBaslaticiOneki) &&
              kKenarUzanti.starts_with(kBaslaticiOneki));

bool baslatici_dosyasi(std::string_view anahtar) {
  static constexpr std::array<std::string_view, 2> kok_adlari{kOnbellekDosyaAdi, kKilitDosyaAdi};
  if (anahtar.find(kBaslaticiOneki) == std::string_view::npos) return false;
  bool gecici = false;
  const YolSonu son = yolu_gez(
      anahtar, [](char c) { return c == '/'; },
      [&](std::string_view parca) {
        if (parca.ends_with(kGeciciNotEki)) parca.remove_suffix(kGeciciNotEki.size());
        gecici = gecici || parca.ends_with(kGeciciUzanti) || parca.ends_with(kKenarUzanti);
      });
  if (gecici) return true;
  if (son.derinlik == 0) return false;
  // Each save of the cache writes a temporary file of its own whose name
  // starts with the twin's.
  return std::ranges::find(kok_adlari, son.ilk) != kok_adlari.end() || son.ilk.starts_with(kOnbellekGeciciAdi);
}

std::string guvensiz_yol_metni(std::string_view ad) {
  return "Güvensiz dosya yolu reddedildi (oyun klasörünün dışını gösteriyor): " + std::string(ad);
}

bool baslatici_dosyasi_diskte(const std::filesystem::path& oyun_klasoru, std::string_view ad) {
  if (baslatici_dosyasi(onbellek_anahtari(ad))) return true;
  const std::string uzun = platform::kisa_adlari_coz(oyun_klasoru, ad);
  return uzun != ad && baslatici_dosyasi(onbellek_anahtari(uzun));
}

namespace {

// Whether the cache key of `ad` may hold the launcher's prefix: an ASCII
// name's key is the name in small letters with `/` for `\`, and the prefix
// has neither letter case nor separator, so the name itself is searched
// without making its key. A name with any other byte is left to its key.
bool oneki_olabilir(std::string_view ad) {
  const std::size_t n = ad.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(ad[i]);
    if (c >= 0x80) return true;
    if ((c | 0x20) != kBaslaticiOneki[0] || n - i < kBaslaticiOneki.size()) continue;
    bool ayni = true;
    for (std::size_t j = 1; j < kBaslaticiOneki.size() && ayni; ++j) ayni = ortak::ascii_kucuk(ad[i + j]) == kBaslaticiOneki[j];
    if (ayni) return true;
  }
  return false;
}

}  // namespace

ortak::Sonuc<std::optional<AyiklananYollar>> yollari_ayikla(const std::vector<Kayit>& kayitlar,
                                                            const std::vector<std::string>& silinecek,
                                                            const std::filesystem::path& oyun_klasoru) {
  std::string anahtar;
  const auto baslaticinin = [&anahtar, &oyun_klasoru](std::string_view ad) {
    if (oneki_olabilir(ad)) {
      onbellek_anahtari_yaz(ad, anahtar);
      if (baslatici_dosyasi(anahtar)) return true;
    }
    // Only a name with a tilde can be a short-name alias.
    return !oyun_klasoru.empty() && ad.find('~') != std::string_view::npos &&
           baslatici_dosyasi_diskte(oyun_klasoru, ad);
  };
  std::vector<bool> kayit_gecilir(kayitlar.size());
  std::vector<bool> silinecek_gecilir(silinecek.size());
  bool gecilen_var = false;
  for (std::size_t i = 0; i < kayitlar.size(); ++i) {
    if (!guvenli_yol(kayitlar[i].name)) return ortak::hata(guvensiz_yol_metni(kayitlar[i].name));
    gecilen_var |= kayit_gecilir[i] = baslaticinin(kayitlar[i].name);
  }
  for (std::size_t i = 0; i < silinecek.size(); ++i) {
    if (!guvenli_yol(silinecek[i])) return ortak::hata(guvensiz_yol_metni(silinecek[i]));
    gecilen_var |= silinecek_gecilir[i] = baslaticinin(silinecek[i]);
  }
  if (!gecilen_var) return std::optional<AyiklananYollar>();

  AyiklananYollar kalan;
  const auto gec = [&kalan](const std::string& ad) { kalan.gecilenler.push_back(ad); };
  for (std::size_t i = 0; i < kayitlar.size(); ++i) {
    if (kayit_gecilir[i])
      gec(std::string(kayitlar[i].name));
    else
      kalan.kayitlar.push_back(kayitlar[i]);
  }
  for (std::size_t i = 0; i < silinecek.size(); ++i) {
    if (silinecek_gecilir[i])
      gec(silinecek[i]);
    else
      kalan.silinecek.push_back(silinecek[i]);
  }
  return std::optional<AyiklananYollar>(std::move(kalan));
}

void gecilenleri_bildir(const AyiklananYollar& yollar) {
  for (const auto& ad : yollar.gecilenler) {
    std::fprintf(stderr, "Başlatıcının kendi dosyasını adlandıran yol geçildi: %s\n", ad.c_str());
  }
}

ortak::Sonuc<std::optional<AyiklananYollar>> yollari_denetle(const std::vector<Kayit>& kayitlar,
                                                             const std::vector<std::string>& silinecek,
                                                             const std::filesystem::path& oyun_klasoru) {
  auto sonuc = yollari_ayikla(kayitlar, silinecek, oyun_klasoru);
  if (sonuc && *sonuc) gecilenleri_bildir(**sonuc);
  return sonuc;
}

bool ozet_esit(std::string_view a, std::string_view b) {
  // Both sides are nearly always written in small letters.
  if (a == b) return true;
  return std::ranges::equal(a, b, [](char x, char y) { return ortak::ascii_kucuk(x) == ortak::ascii_kucuk(y); });
}

}  // namespace norel::butunluk
