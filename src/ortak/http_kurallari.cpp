// The HTTP rules that need no system: reading a head, the redirect rule, the
// texts.
#include "ortak/http_kurallari.hpp"

#include "ortak/metin.hpp"

namespace norel::ortak::http {

namespace ic {

std::string_view bosluk_kirp(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // Line ends are stripped only at the back, so a raw header line can be passed in with its CR LF
  // still on.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Feeds one line of an answer head into `bas`. "HTTP/1.1 404 Not Found" gives status 404 and
// reason "Not Found"; "HTTP/2 200" gives 200 and leaves the reason empty.
void bas_satiri_oku(Bas& bas, std::string_view satir) {
  if (satir.starts_with("HTTP/")) {
    // A new status line discards what was gathered before it, so headers of an earlier head never
    // mix with those of the next.
    bas = Bas{};
    std::string_view kalan = bosluk_kirp(satir);
    const auto bosluk = kalan.find(' ');
    if (bosluk == std::string_view::npos) return;
    kalan.remove_prefix(bosluk + 1);
    const auto ikinci = kalan.find(' ');
    long deger = 0;
    for (char c : kalan.substr(0, ikinci)) {
      if (c < '0' || c > '9') break;
      deger = deger * 10 + (c - '0');
    }
    bas.durum = deger;
    if (ikinci != std::string_view::npos) bas.neden = std::string(bosluk_kirp(kalan.substr(ikinci + 1)));
    return;
  }
  const auto iki_nokta = satir.find(':');
  if (iki_nokta == std::string_view::npos) return;
  bas.basliklar.emplace_back(ascii_kucuk_harf(bosluk_kirp(satir.substr(0, iki_nokta))),
                             std::string(bosluk_kirp(satir.substr(iki_nokta + 1))));
}

bool izlenen_durum(long kod) { return kod == 301 || kod == 302 || kod == 303 || kod == 307 || kod == 308; }

bool uzunluk_asar(std::string_view deger, std::uint64_t sinir) {
  if (deger.empty()) return false;
  std::uint64_t toplam = 0;
  for (char c : deger) {
    if (c < '0' || c > '9') return false;
    // Checked before multiplying, so `toplam * 10` cannot exceed the cap or wrap on a very long
    // number. With a cap of 1000, "10000" stops here at its fifth digit, since 1000 > 100.
    if (toplam > sinir / 10) return true;
    toplam = toplam * 10 + static_cast<std::uint64_t>(c - '0');
    if (toplam > sinir) return true;
  }
  return false;
}

// Returns the refusal text, or nullopt when the redirect may be followed. The https to http
// refusal comes before `kural` is looked at, so it holds under every rule.
std::optional<std::string> koken_engeli(const std::optional<Koken>& nereden, const std::optional<Koken>& nereye,
                                        Yonlendirme kural) {
  if (!nereden || !nereye) return std::string(kGecersizYonlendirme);
  if (nereden->sema == "https" && nereye->sema == "http") {
    return std::string("güvenli bağlantıdan (https) şifresiz bağlantıya (http) yönlendirme izlenmedi");
  }
  // The one change of origin the account API allows: the same host moving
  // up to https, on the same port or from http's default port to https's.
  const bool https_e_gecis = nereden->sema == "http" && nereye->sema == "https" &&
                             nereden->ana_makine == nereye->ana_makine &&
                             (nereden->port == nereye->port || (nereden->port == "80" && nereye->port == "443"));
  // Under `ayni_koken`, http on port 80 to https on 443 of the same host passes, while http on
  // 8080 to https on 443 is refused.
  if (kural == Yonlendirme::ayni_koken && *nereden != *nereye && !https_e_gecis) {
    return std::string("başka bir sunucuya yönlendirme izlenmedi");
  }
  return std::nullopt;
}

std::string yonlendirme_siniri_aciklamasi(long en_fazla) {
  return "en fazla " + std::to_string(en_fazla) + " yönlendirme izlenir";
}

}  // namespace ic

std::optional<std::string> Bas::baslik(std::string_view ad) const {
  const std::string aranan = ascii_kucuk_harf(ad);
  for (const auto& [ad_, deger] : basliklar) {
    // The first match wins when a header was repeated.
    if (ad_ == aranan) return deger;
  }
  return std::nullopt;
}

std::string durum_aciklamasi(const Bas& bas) {
  std::string s = "HTTP " + std::to_string(bas.durum);
  if (!bas.neden.empty()) s += " " + bas.neden;
  return s;
}

std::string sinir_aciklamasi(std::uint64_t sinir) {
  constexpr std::uint64_t mib = 1024 * 1024;
  // Whole multiples read as MiB, the rest as plain bytes: 2097152 gives "2 MiB", 1000 gives "1000
  // bayt".
  const std::string miktar = sinir % mib == 0 ? std::to_string(sinir / mib) + " MiB" : std::to_string(sinir) + " bayt";
  return "yanıt çok büyük (" + miktar + " sınırı aşıldı)";
}

std::string zincir(const std::vector<std::string>& halkalar) {
  std::string s;
  for (const auto& h : halkalar) {
    if (h.empty()) continue;
    if (!s.empty()) s += " <- ";
    s += h;
  }
  return s;
}

// Escapes only spaces, control bytes and non-ASCII bytes. '%' passes through, so an address
// already holding "%20" is not encoded twice.
std::string yolu_kodla(std::string_view adres) {
  static constexpr char onaltilik[] = "0123456789ABCDEF";
  std::string sonuc;
  sonuc.reserve(adres.size());
  for (const char c : adres) {
    // Where `char` is signed, a byte above 0x7F would be negative and the shift below would index
    // outside the digit table.
    const auto bayt = static_cast<unsigned char>(c);
    if (bayt > ' ' && bayt < 0x7F) {
      sonuc += c;
      continue;
    }
    sonuc += '%';
    sonuc += onaltilik[bayt >> 4];
    sonuc += onaltilik[bayt & 0xF];
  }
  return sonuc;
}

}  // namespace norel::ortak::http
