#include "ortak/http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "ortak/metin.hpp"

namespace norel::ortak::http {

namespace {

// curl's global set-up is not thread-safe and must run before the first
// handle; it runs once for the life of the process and is never undone:
// nothing is gained by tearing it down just before the process ends.
bool kuresel_kurulum() {
  static std::once_flag bayrak;
  static CURLcode sonuc = CURLE_OK;
  std::call_once(bayrak, [] { sonuc = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return sonuc == CURLE_OK;
}

struct CurlSil {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListeSil {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Liste = std::unique_ptr<curl_slist, ListeSil>;

std::string_view bosluk_kirp(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// What one transfer collects while curl runs its callbacks.
struct Aktarim {
  const Alici* alici = nullptr;
  std::optional<std::uint64_t> sinir;  // body cap, when the client has one
  Bas bas;                             // head being read (reset at every status line)
  bool bas_geldi = false;
  bool durduruldu = false;    // the receiver said stop
  bool sinir_asildi = false;  // the body is (or says it will be) over the cap
  bool yonlendirme = false;   // the head is a redirect: the transfer ends with it
  std::uint64_t alinan = 0;   // body bytes so far
  std::stop_token durdurma;
  bool durdurma_istendi = false;
};

thread_local std::stop_token is_parcacigi_durdurmasi;

// curl's progress callback: called often during a transfer and about once a
// second while nothing moves, so a stop request is seen within a second.
int ilerleme_al(void* kullanici, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& a = *static_cast<Aktarim*>(kullanici);
  if (!a.durdurma.stop_requested()) return 0;
  a.durdurma_istendi = true;
  return 1;
}

constexpr std::string_view kDurdurulduAciklamasi = "aktarım durduruldu";

Hata durdurma_hatasi() {
  return Hata{Hata::Asama::durduruldu, CURLE_ABORTED_BY_CALLBACK, std::string(kDurdurulduAciklamasi)};
}

// Redirects the client follows itself; any other status is an answer.
bool izlenen_durum(long kod) { return kod == 301 || kod == 302 || kod == 303 || kod == 307 || kod == 308; }

// True when a content-length value says more bytes than `sinir`. A value
// that is not a number is left to curl.
bool uzunluk_asar(std::string_view deger, std::uint64_t sinir) {
  if (deger.empty()) return false;
  std::uint64_t toplam = 0;
  for (char c : deger) {
    if (c < '0' || c > '9') return false;
    if (toplam > sinir / 10) return true;
    toplam = toplam * 10 + static_cast<std::uint64_t>(c - '0');
    if (toplam > sinir) return true;
  }
  return false;
}

// Splits the answer heads: every status line starts a new head (1xx
// interim answers and redirects each have their own). A redirect ends the
// transfer at its blank line, before any of its body: the client decides
// itself whether and where to go next. Any other head, once its blank line
// arrives, is the final one.
std::size_t baslik_al(char* veri, std::size_t boyut, std::size_t adet, void* kullanici) {
  auto& a = *static_cast<Aktarim*>(kullanici);
  const std::size_t n = boyut * adet;
  const std::string_view satir(veri, n);
  if (a.bas_geldi) return n;  // trailers after the body: not part of the head
  if (satir.starts_with("HTTP/")) {
    a.bas = Bas{};
    // "HTTP/1.1 200 OK" or "HTTP/2 200"
    std::string_view kalan = bosluk_kirp(satir);
    const auto bosluk = kalan.find(' ');
    if (bosluk != std::string_view::npos) {
      kalan.remove_prefix(bosluk + 1);
      const auto ikinci = kalan.find(' ');
      const std::string_view kod = kalan.substr(0, ikinci);
      long deger = 0;
      for (char c : kod) {
        if (c < '0' || c > '9') break;
        deger = deger * 10 + (c - '0');
      }
      a.bas.durum = deger;
      if (ikinci != std::string_view::npos) a.bas.neden = std::string(bosluk_kirp(kalan.substr(ikinci + 1)));
    }
    return n;
  }
  if (bosluk_kirp(satir).empty()) {
    const long kod = a.bas.durum;
    if (kod >= 100 && kod < 200) return n;
    if (izlenen_durum(kod) && a.bas.baslik("location").has_value()) {
      a.yonlendirme = true;
      return 0;
    }
    a.bas_geldi = true;
    if (a.alici && a.alici->bas && !a.alici->bas(a.bas)) {
      a.durduruldu = true;
      return 0;
    }
    // An announced length over the cap: not one byte of it is worth reading.
    if (a.sinir) {
      if (auto uzunluk = a.bas.baslik("content-length"); uzunluk && uzunluk_asar(*uzunluk, *a.sinir)) {
        a.sinir_asildi = true;
        return 0;
      }
    }
    return n;
  }
  const auto iki_nokta = satir.find(':');
  if (iki_nokta == std::string_view::npos) return n;
  a.bas.basliklar.emplace_back(ascii_kucuk_harf(bosluk_kirp(satir.substr(0, iki_nokta))),
                               std::string(bosluk_kirp(satir.substr(iki_nokta + 1))));
  return n;
}

std::size_t parca_al(char* veri, std::size_t boyut, std::size_t adet, void* kullanici) {
  auto& a = *static_cast<Aktarim*>(kullanici);
  const std::size_t n = boyut * adet;
  a.bas_geldi = true;  // a body implies a head, whatever the callbacks saw
  // Stop as soon as the body passes the cap, whatever the head said: an
  // answer without a length, or with a false one, may never end.
  if (a.sinir && n > *a.sinir - a.alinan) {
    a.sinir_asildi = true;
    return 0;
  }
  a.alinan += n;
  if (a.alici && a.alici->parca && !a.alici->parca(std::string_view(veri, n))) {
    a.durduruldu = true;
    return 0;  // curl stops with a write error
  }
  return n;
}

constexpr std::string_view kGecersizYonlendirme = "yönlendirme adresi geçersiz";

std::string curl_aciklamasi(CURLcode kod, const char* ayrinti) {
  std::string ana = curl_easy_strerror(kod);
  std::string ek = ayrinti ? std::string(bosluk_kirp(ayrinti)) : std::string();
  if (ek == ana) ek.clear();
  return zincir({ana, ek});
}

struct UrlSil {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using Url = std::unique_ptr<CURLU, UrlSil>;

struct Koken {
  std::string sema, ana_makine, port;
  bool operator==(const Koken&) const = default;
};

std::optional<std::string> parca_oku(CURLU* u, CURLUPart parca, unsigned bayraklar = 0) {
  char* deger = nullptr;
  if (curl_url_get(u, parca, &deger, bayraklar) != CURLUE_OK || !deger) return std::nullopt;
  std::string s(deger);
  curl_free(deger);
  return s;
}

// Scheme, host and port (the scheme's default when none is written) of an
// absolute http or https address.
std::optional<Koken> koken(std::string_view adres) {
  Url u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, std::string(adres).c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto sema = parca_oku(u.get(), CURLUPART_SCHEME);
  auto ana_makine = parca_oku(u.get(), CURLUPART_HOST);
  auto port = parca_oku(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!sema || !ana_makine || !port) return std::nullopt;
  Koken k{ascii_kucuk_harf(*sema), ascii_kucuk_harf(*ana_makine), *port};
  if (k.sema != "http" && k.sema != "https") return std::nullopt;
  return k;
}

// The absolute address a Location names, read against the current address.
std::optional<std::string> adres_coz(std::string_view taban, std::string_view konum) {
  Url u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, std::string(taban).c_str(), 0) != CURLUE_OK) return std::nullopt;
  // The flags curl itself uses when it follows a Location.
  if (curl_url_set(u.get(), CURLUPART_URL, std::string(konum).c_str(), CURLU_URLENCODE | CURLU_ALLOW_SPACE) !=
      CURLUE_OK) {
    return std::nullopt;
  }
  return parca_oku(u.get(), CURLUPART_URL);
}

}  // namespace

struct Istemci::Tutamac {
  std::unique_ptr<CURL, CurlSil> curl;
  Ayarlar ayarlar;
  char hata_tamponu[CURL_ERROR_SIZE] = {};
};

DurdurmaKapsami::DurdurmaKapsami(std::stop_token durdurma)
    : onceki_(std::exchange(is_parcacigi_durdurmasi, std::move(durdurma))) {}

DurdurmaKapsami::~DurdurmaKapsami() { is_parcacigi_durdurmasi = std::move(onceki_); }

std::stop_token gecerli_durdurma() { return is_parcacigi_durdurmasi; }

Ayarlar hesap_ayarlari() {
  Ayarlar a;
  a.durdurma = gecerli_durdurma();
  a.toplam_sure = std::chrono::seconds(20);
  a.yonlendirme = Yonlendirme::ayni_koken;
  a.govde_siniri = kHesapGovdeSiniri;
  return a;
}

Ayarlar guncelleme_ayarlari() {
  Ayarlar a;
  a.durdurma = gecerli_durdurma();
  a.toplam_sure = std::chrono::seconds(30);
  a.govde_siniri = kYamaListesiSiniri;
  return a;
}

Ayarlar indirme_ayarlari() {
  Ayarlar a;
  a.durdurma = gecerli_durdurma();
  a.baglanti_suresi = std::chrono::seconds(30);
  a.sessizlik_suresi = std::chrono::seconds(60);
  // Larger pieces on a fast link: fewer calls, writes and progress events
  // per gigabyte, with the same byte-exact totals.
  a.parca_boyutu = 256 * 1024;
  return a;
}

std::optional<std::string> Bas::baslik(std::string_view ad) const {
  const std::string aranan = ascii_kucuk_harf(ad);
  for (const auto& [ad_, deger] : basliklar) {
    if (ad_ == aranan) return deger;
  }
  return std::nullopt;
}

Istemci::Istemci(std::unique_ptr<Tutamac> t) : t_(std::move(t)) {}
Istemci::Istemci(Istemci&&) noexcept = default;
Istemci& Istemci::operator=(Istemci&&) noexcept = default;
Istemci::~Istemci() = default;

Sonuc<Istemci> Istemci::kur(const Ayarlar& ayarlar) {
  if (!kuresel_kurulum()) return hata("libcurl başlatılamadı");
  auto t = std::make_unique<Tutamac>();
  t->ayarlar = ayarlar;
  t->curl.reset(curl_easy_init());
  if (!t->curl) return hata("curl tutamacı oluşturulamadı");
  CURL* c = t->curl.get();

  CURLcode kod = CURLE_OK;
  auto ayarla = [&](CURLoption secenek, auto deger) {
    if (kod == CURLE_OK) kod = curl_easy_setopt(c, secenek, deger);
  };
  ayarla(CURLOPT_ERRORBUFFER, t->hata_tamponu);
  // Worker threads must never receive signals from name resolution.
  ayarla(CURLOPT_NOSIGNAL, 1L);
  // Only the web's own schemes: an address from the environment or a
  // Location header can never read a local file or reach another protocol.
  ayarla(CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed by `akit` itself, one request per hop, so that
  // every next address is checked against the client's rule before anything
  // (a body with a password above all) is sent there.
  ayarla(CURLOPT_FOLLOWLOCATION, 0L);
  // TLS trust: the system's CA bundle (curl's built-in default path), with
  // peer and host verification on (curl's defaults, stated for the reader).
  ayarla(CURLOPT_SSL_VERIFYPEER, 1L);
  ayarla(CURLOPT_SSL_VERIFYHOST, 2L);
  if (ayarlar.toplam_sure) ayarla(CURLOPT_TIMEOUT_MS, static_cast<long>(ayarlar.toplam_sure->count()));
  if (ayarlar.baglanti_suresi) {
    ayarla(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ayarlar.baglanti_suresi->count()));
  }
  if (ayarlar.sessizlik_suresi) {
    ayarla(CURLOPT_LOW_SPEED_LIMIT, 1L);
    ayarla(CURLOPT_LOW_SPEED_TIME, static_cast<long>(ayarlar.sessizlik_suresi->count()));
  }
  if (ayarlar.parca_boyutu) ayarla(CURLOPT_BUFFERSIZE, *ayarlar.parca_boyutu);
  if (kod != CURLE_OK) return hata(curl_aciklamasi(kod, t->hata_tamponu));
  return Istemci(std::move(t));
}

namespace {

// One request and its answer, without following a redirect.
CURLcode tek_aktarim(CURL* c, char* hata_tamponu, const std::string& adres, const Istek& istek, bool post, Aktarim& a) {
  hata_tamponu[0] = '\0';

  Liste liste;
  auto ekle = [&](const std::string& satir) -> bool {
    curl_slist* yeni = curl_slist_append(liste.get(), satir.c_str());
    if (!yeni) return false;
    (void)liste.release();
    liste.reset(yeni);
    return true;
  };
  bool liste_tamam = true;
  for (const auto& b : istek.basliklar) liste_tamam = liste_tamam && ekle(b);
  // curl would add "Expect: 100-continue" to large bodies; the launcher
  // sends only the headers it names.
  if (post) liste_tamam = liste_tamam && ekle("Expect:");
  if (!liste_tamam) return CURLE_OUT_OF_MEMORY;

  CURLcode kod = CURLE_OK;
  auto ayarla = [&](CURLoption secenek, auto deger) {
    if (kod == CURLE_OK) kod = curl_easy_setopt(c, secenek, deger);
  };
  ayarla(CURLOPT_URL, adres.c_str());
  ayarla(CURLOPT_HTTPHEADER, liste.get());
  if (post) {
    ayarla(CURLOPT_POST, 1L);
    ayarla(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(istek.govde.size()));
    ayarla(CURLOPT_POSTFIELDS, istek.govde.data());
  } else {
    ayarla(CURLOPT_HTTPGET, 1L);
  }
  ayarla(CURLOPT_HEADERFUNCTION, &baslik_al);
  ayarla(CURLOPT_HEADERDATA, static_cast<void*>(&a));
  ayarla(CURLOPT_WRITEFUNCTION, &parca_al);
  ayarla(CURLOPT_WRITEDATA, static_cast<void*>(&a));
  if (a.durdurma.stop_possible()) {
    ayarla(CURLOPT_XFERINFOFUNCTION, &ilerleme_al);
    ayarla(CURLOPT_XFERINFODATA, static_cast<void*>(&a));
    ayarla(CURLOPT_NOPROGRESS, 0L);
  }
  if (kod == CURLE_OK) kod = curl_easy_perform(c);

  // The handle keeps pointers to the list and the body only until here.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
  return kod;
}

}  // namespace

HttpSonuc<Bas> Istemci::akit(const Istek& istek, const Alici& alici) {
  CURL* c = t_->curl.get();
  const Ayarlar& ayarlar = t_->ayarlar;
  std::string adres = istek.adres;
  bool post = istek.yontem == Yontem::post;
  // The total limit covers every hop together, as it would within one transfer.
  const auto baslangic = std::chrono::steady_clock::now();
  for (long izlenen = 0;; ++izlenen) {
    if (ayarlar.durdurma.stop_requested()) return std::unexpected(durdurma_hatasi());
    if (ayarlar.toplam_sure) {
      const auto kalan = std::chrono::duration_cast<std::chrono::milliseconds>(
          *ayarlar.toplam_sure - (std::chrono::steady_clock::now() - baslangic));
      if (kalan.count() <= 0) {
        return std::unexpected(
            Hata{Hata::Asama::istek, CURLE_OPERATION_TIMEDOUT, curl_aciklamasi(CURLE_OPERATION_TIMEDOUT, nullptr)});
      }
      curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(kalan.count()));
    }
    Aktarim a;
    a.alici = &alici;
    a.sinir = ayarlar.govde_siniri;
    a.durdurma = ayarlar.durdurma;
    const CURLcode kod = tek_aktarim(c, t_->hata_tamponu, adres, istek, post, a);

    if (a.yonlendirme) {
      if (izlenen >= ayarlar.en_fazla_yonlendirme) {
        return std::unexpected(
            Hata{Hata::Asama::istek, CURLE_TOO_MANY_REDIRECTS,
                 zincir({curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS),
                         "en fazla " + std::to_string(ayarlar.en_fazla_yonlendirme) + " yönlendirme izlenir"})});
      }
      const char* simdiki = nullptr;
      curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &simdiki);
      const std::string nereden = simdiki ? simdiki : adres;
      auto sonraki = adres_coz(nereden, *a.bas.baslik("location"));
      auto engel = sonraki ? yonlendirme_engeli(nereden, *sonraki, ayarlar.yonlendirme)
                           : std::optional<std::string>(kGecersizYonlendirme);
      if (engel) {
        return std::unexpected(Hata{Hata::Asama::yonlendirme, 0, *engel + " (" + durum_aciklamasi(a.bas) + ")"});
      }
      // As browsers do: 307 and 308 repeat the request as it was, the
      // others continue with a GET without the body.
      if (a.bas.durum != 307 && a.bas.durum != 308) post = false;
      adres = std::move(*sonraki);
      continue;
    }

    if (kod != CURLE_OK && a.durdurma_istendi) return std::unexpected(durdurma_hatasi());
    if (kod != CURLE_OK) {
      Hata h;
      h.curl_kodu = kod;
      if (a.sinir_asildi) {
        h.asama = Hata::Asama::govde;
        h.curl_kodu = CURLE_FILESIZE_EXCEEDED;
        h.aciklama = sinir_aciklamasi(*a.sinir);
        return std::unexpected(std::move(h));
      }
      h.aciklama = curl_aciklamasi(kod, t_->hata_tamponu);
      if (a.durduruldu) {
        h.asama = Hata::Asama::alici;
      } else if (a.bas_geldi) {
        h.asama = Hata::Asama::govde;
      } else {
        h.asama = Hata::Asama::istek;
      }
      return std::unexpected(std::move(h));
    }
    if (!a.bas_geldi) {
      // A transfer that ended well always brought a head; if curl's callbacks
      // said otherwise, take the status from curl itself.
      long durum = 0;
      curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &durum);
      a.bas.durum = durum;
    }
    return std::move(a.bas);
  }
}

HttpSonuc<Yanit> Istemci::gonder(const Istek& istek) {
  Yanit yanit;
  Alici alici;
  const auto sinir = t_->ayarlar.govde_siniri;
  alici.parca = [&](std::string_view parca) {
    std::string& g = yanit.govde;
    // Grow through powers of two from 64 KiB, never past the cap (the
    // transfer stops before a piece would take the body over it). With a
    // cap that is a power of two the last step lands on it exactly, so a
    // body near the cap costs the cap and the half before it, not twice
    // the cap that the string's own doubling could reach.
    if (sinir && g.size() + parca.size() > g.capacity()) {
      std::uint64_t yeni = std::max<std::uint64_t>(2 * g.capacity(), 64 * 1024);
      while (yeni < g.size() + parca.size()) yeni *= 2;
      g.reserve(static_cast<std::size_t>(std::min(yeni, *sinir)));
    }
    g.append(parca);
    return true;
  };
  auto bas = akit(istek, alici);
  if (!bas) return std::unexpected(std::move(bas.error()));
  yanit.bas = std::move(*bas);
  return yanit;
}

std::string durum_aciklamasi(const Bas& bas) {
  std::string s = "HTTP " + std::to_string(bas.durum);
  if (!bas.neden.empty()) s += " " + bas.neden;
  return s;
}

std::optional<std::string> yonlendirme_engeli(std::string_view nereden, std::string_view nereye, Yonlendirme kural) {
  const auto once = koken(nereden);
  const auto sonra = koken(nereye);
  if (!once || !sonra) return std::string(kGecersizYonlendirme);
  if (once->sema == "https" && sonra->sema == "http") {
    return std::string("güvenli bağlantıdan (https) şifresiz bağlantıya (http) yönlendirme izlenmedi");
  }
  if (kural == Yonlendirme::ayni_koken && *once != *sonra) {
    return std::string("başka bir sunucuya yönlendirme izlenmedi");
  }
  return std::nullopt;
}

std::string sinir_aciklamasi(std::uint64_t sinir) {
  constexpr std::uint64_t mib = 1024 * 1024;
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

std::string yolu_kodla(std::string_view adres) {
  static constexpr char onaltilik[] = "0123456789ABCDEF";
  std::string sonuc;
  sonuc.reserve(adres.size());
  for (const char c : adres) {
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
