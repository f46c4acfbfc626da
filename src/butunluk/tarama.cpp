#include "butunluk/tarama.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <type_traits>

#include "butunluk/ozet.hpp"
#include "ortak/metin.hpp"

namespace norel::butunluk {

namespace {

using Kayitlar = std::map<std::string, Giris>;

// The cache key of a relative path (already with `/`), written into a buffer
// the scan reuses; the same text `onbellek_anahtari` gives.
void anahtar_yaz(std::string& anahtar, std::string_view goreli) {
  if (std::ranges::any_of(goreli, [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    anahtar = ortak::kucuk_harf(goreli);
    return;
  }
  anahtar.assign(goreli);
  for (char& c : anahtar) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

using norel::platform::GirdiTuru;
using norel::platform::SinirliKlasor;
using norel::platform::YolHatasi;
using norel::platform::YolSonucu;

// The folders the scan looks into, each opened below the game folder
// without following links and kept open for the entries that follow: a list
// may name its files in any order of folders, and opening the folder anew
// for every file would cost more than the file's own metadata query. At most
// `sinir` stay open; past that they are all closed and opened again as met.
class Klasorler {
 public:
  explicit Klasorler(const std::filesystem::path& kok) : kok_(SinirliKlasor::ac(kok)) {}

  const YolSonucu<SinirliKlasor>& al(std::string_view ust) {
    if (!kok_ || ust.empty()) return kok_;
    auto it = acik_.find(ust);
    if (it == acik_.end()) {
      if (acik_.size() >= sinir) acik_.clear();
      it = acik_.emplace(std::string(ust), kok_->alt_klasor(ust, false)).first;
    }
    return it->second;
  }

 private:
  static constexpr std::size_t sinir = 256;
  struct Ozet {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  YolSonucu<SinirliKlasor> kok_;
  std::unordered_map<std::string, YolSonucu<SinirliKlasor>, Ozet, std::equal_to<>> acik_;
};

// A file the scan accepted: by the old record at `eski`, or by the digest
// just computed, `hesaplanan` (an index into the scan's own list of those).
template <class Yineleyici>
struct Kabul {
  std::string_view anahtar;
  Yineleyici eski;
  std::size_t hesaplanan = npos;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};

// Walks the list; `Harita` is const when the caller keeps the old records,
// in which case the accepted ones are copied instead of moved across.
template <class Harita>
ortak::Sonuc<TaramaSonucu> tara_ic(const std::filesystem::path& oyun_klasoru, const std::vector<Kayit>& liste, Harita& eski_kayitlar,
                     bool tam) {
  using Yineleyici = decltype(eski_kayitlar.begin());
  using KabulT = Kabul<Yineleyici>;
  constexpr bool tasinir = !std::is_const_v<Harita>;

  TaramaSonucu s;
  Rapor& r = s.rapor;
  auto eksik = [&r](const Kayit& k) {
    r.eksik.push_back(k);
    r.toplam_bayt += k.size;
  };

  // One buffer holds "<folder>/<relative path>" for every entry in turn,
  // joined the way the filesystem library joins them.
  std::string yol = oyun_klasoru.native();
  if (!yol.empty() && yol.back() != '/') yol.push_back('/');
  const std::size_t kok = yol.size();
  std::string anahtar;
  Klasorler klasorler(oyun_klasoru);

  std::vector<KabulT> kabuller;
  std::vector<std::pair<std::string, Giris>> hesaplananlar;
  kabuller.reserve(liste.size());

  for (const Kayit& k : liste) {
    yol.resize(kok);
    yol.append(k.name);
    std::replace(yol.begin() + static_cast<std::ptrdiff_t>(kok), yol.end(), '\\', '/');
    const std::string_view goreli(yol.data() + kok, yol.size() - kok);

    // The entry's folder and its own metadata, never through a link: a link
    // on the way refuses the entry (and the check), a link, pipe or folder
    // under the name itself is not the game's file and so is missing.
    const auto [ust, ad] = norel::platform::yolu_bol(goreli);
    const auto& klasor = klasorler.al(ust);
    YolSonucu<norel::platform::GirdiBilgisi> girdi =
        klasor ? klasor->bilgi(ad) : std::unexpected(klasor.error());
    if (!girdi && girdi.error().tur == YolHatasi::Tur::reddedildi) return ortak::hata(guvensiz_yol_metni(k.name));

    if (k.silinecek_mi()) {
      if (girdi) r.silinecek.emplace_back(goreli);
      continue;
    }
    // One metadata query serves both the player-file test and the checks below.
    std::optional<norel::platform::DosyaBilgisi> bilgi;
    if (girdi) {
      anahtar_yaz(anahtar, goreli);
      if (oyuncu_dosyasi(anahtar)) continue;
      if (girdi->tur == GirdiTuru::dosya) bilgi = *girdi;
    }

    ++r.kontrol_edilen;
    if (!bilgi || bilgi->boyut != k.size) {
      eksik(k);
      continue;
    }
    if (!tam) {
      const auto it = eski_kayitlar.find(anahtar);
      // A valid record already holds this file's size and time: it is kept as it is.
      if (it != eski_kayitlar.end() && giris_gecerli(it->second, k, *bilgi)) {
        r.atlanan_bayt += bilgi->boyut;
        kabuller.push_back(KabulT{{}, it});
        continue;
      }
    }
    ++r.hash_edilen;
    auto ozet = dosya_ozeti(*klasor, ad, yol);
    if (ozet && ozet_esit(*ozet, k.md5)) {
      kabuller.push_back(KabulT{{}, eski_kayitlar.end(), hesaplananlar.size()});
      hesaplananlar.emplace_back(anahtar, Giris{bilgi->boyut, bilgi->zaman_ms, std::move(*ozet)});
    } else {
      eksik(k);
    }
  }

  // The new records are built in key order, each placed at the end without
  // a search. A name listed twice keeps what its last acceptance gave.
  for (KabulT& a : kabuller) {
    a.anahtar = a.hesaplanan == KabulT::npos ? std::string_view(a.eski->first)
                                             : std::string_view(hesaplananlar[a.hesaplanan].first);
  }
  const auto once = [](const KabulT& a, const KabulT& b) { return a.anahtar < b.anahtar; };
  if (!std::ranges::is_sorted(kabuller, once)) std::ranges::stable_sort(kabuller, once);
  for (std::size_t i = 0; i < kabuller.size(); ++i) {
    if (i + 1 < kabuller.size() && kabuller[i + 1].anahtar == kabuller[i].anahtar) continue;
    const KabulT& a = kabuller[i];
    if (a.hesaplanan != KabulT::npos) {
      auto& [ad, giris] = hesaplananlar[a.hesaplanan];
      s.yeni_kayitlar.emplace_hint(s.yeni_kayitlar.end(), std::move(ad), std::move(giris));
    } else if constexpr (tasinir) {
      s.yeni_kayitlar.insert(s.yeni_kayitlar.end(), eski_kayitlar.extract(a.eski));
    } else {
      s.yeni_kayitlar.emplace_hint(s.yeni_kayitlar.end(), a.eski->first, a.eski->second);
    }
  }
  return s;
}

}  // namespace

ortak::Sonuc<TaramaSonucu> tara(const std::filesystem::path& oyun_klasoru, const std::vector<Kayit>& liste,
                                const std::map<std::string, Giris>& eski_kayitlar, bool tam) {
  return tara_ic(oyun_klasoru, liste, eski_kayitlar, tam);
}

ortak::Sonuc<TaramaSonucu> tara(const std::filesystem::path& oyun_klasoru, const std::vector<Kayit>& liste,
                                std::map<std::string, Giris>&& eski_kayitlar, bool tam) {
  return tara_ic(oyun_klasoru, liste, eski_kayitlar, tam);
}

}  // namespace norel::butunluk
