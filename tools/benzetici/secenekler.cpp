/*
 * Turns the argument list into one Secenekler, reading left to right and stopping at the first
 * unknown option, missing value or bad number, so the caller gets either a complete set or one
 * message. Flags are set directly, while options with a value fetch it through a lambda that
 * advances the loop. A repeated option overwrites the earlier value, and paths are stored without
 * being opened or checked.
 */
#include "secenekler.hpp"

#include <charconv>

namespace benzetici {

const char* const kullanim_metni =
    "Kullanım: hizmet_benzetici [seçenekler]\n"
    "  --port N              dinlenecek port (0: boş bir port seçilir; varsayılan 0)\n"
    "  --port-dosyasi DOSYA  dinlemeye başlayınca portu bu dosyaya yazar\n"
    "  --senaryo DOSYA       hesaplar, yama listesi ve dosyalar (JSON)\n"
    "  --yama-klasoru KLASOR KLASOR/liste.json yama listesi, KLASOR/client/<uid> dosyalar\n"
    "  --yama-tabani YOL     yama sunucusunun yolu (varsayılan /patch)\n"
    "  --demo                demo hesapları, durum, duyurular ve küçük bir yama\n"
    "  --indirme-hizi B      oyun dosyalarını saniyede en çok B baytla gönderir\n"
    "  --ebeveyni-izle       başlatan süreç bitince kendisi de biter\n"
    "  --girdi-kapaninca-bit standart girdisi kapanınca biter\n";

namespace {

template <class T>
std::expected<T, std::string> sayi(const std::string& ad, const std::string& metin) {
  T deger{};
  auto [son, hata] = std::from_chars(metin.data(), metin.data() + metin.size(), deger);
  // The end pointer must reach the end of the text, so "80a" fails although from_chars reads 80.
  // Empty text, a sign and values too large for T fail as well, such as 65536 for the 16-bit port.
  if (hata != std::errc() || son != metin.data() + metin.size()) {
    return std::unexpected(ad + " için geçersiz sayı: " + metin);
  }
  return deger;
}

}  // namespace

std::expected<Secenekler, std::string> secenekleri_oku(const std::vector<std::string>& argumanlar) {
  Secenekler s;
  for (std::size_t i = 0; i < argumanlar.size(); ++i) {
    const std::string& a = argumanlar[i];
    // The ++i moves the loop's own index, so the value is not parsed again as an option. Whatever
    // follows is taken, even text starting with dashes.
    auto deger = [&]() -> std::expected<std::string, std::string> {
      if (i + 1 >= argumanlar.size()) return std::unexpected(a + " bir değer bekliyor");
      return argumanlar[++i];
    };
    if (a == "--demo") {
      s.demo = true;
    } else if (a == "--ebeveyni-izle") {
      s.ebeveyni_izle = true;
    } else if (a == "--girdi-kapaninca-bit") {
      s.girdi_kapaninca_bit = true;
    } else if (a == "--yardim" || a == "--help" || a == "-h") {
      // Parsing continues, so a bad argument after this one still returns an error.
      s.yardim = true;
    } else if (a == "--port" || a == "--indirme-hizi") {
      auto d = deger();
      if (!d) return std::unexpected(d.error());
      if (a == "--port") {
        auto p = sayi<std::uint16_t>(a, *d);
        if (!p) return std::unexpected(p.error());
        s.port = *p;
      } else {
        auto h = sayi<std::uint64_t>(a, *d);
        if (!h) return std::unexpected(h.error());
        s.indirme_hizi = *h;
      }
    } else if (a == "--port-dosyasi" || a == "--senaryo" || a == "--yama-klasoru" || a == "--yama-tabani") {
      auto d = deger();
      if (!d) return std::unexpected(d.error());
      if (a == "--port-dosyasi") s.port_dosyasi = *d;
      if (a == "--senaryo") s.senaryo = *d;
      if (a == "--yama-klasoru") s.yama_klasoru = *d;
      if (a == "--yama-tabani") {
        // Leaves the base either empty or with a leading slash and no trailing one: "patch/"
        // becomes "/patch" and "/" becomes empty.
        s.yama_tabani = *d;
        while (s.yama_tabani.ends_with('/')) s.yama_tabani.pop_back();
        if (!s.yama_tabani.empty() && !s.yama_tabani.starts_with('/')) s.yama_tabani = "/" + s.yama_tabani;
      }
    } else {
      return std::unexpected("bilinmeyen seçenek: " + a);
    }
  }
  return s;
}

}  // namespace benzetici
