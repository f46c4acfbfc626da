// The HTTP client over libcurl (the Linux build). One `Istemci` owns one
// fresh curl easy handle; redirects are followed here, one request per hop.
#include <curl/curl.h>

#include <mutex>

#include "ortak/http_kurallari.hpp"
#include "ortak/metin.hpp"
#include "platform/http.hpp"
#include "platform/http_metni.hpp"

namespace norel::platform::http {

namespace ic = ortak::http::ic;

namespace {

using ic::bosluk_kirp;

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

// curl's progress callback: called often during a transfer and about once a
// second while nothing moves, so a stop request is seen within a second.
int ilerleme_al(void* kullanici, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& a = *static_cast<Aktarim*>(kullanici);
  if (!a.durdurma.stop_requested()) return 0;
  a.durdurma_istendi = true;
  return 1;
}

Hata durdurma_hatasi() {
  return Hata{Hata::Asama::durduruldu, CURLE_ABORTED_BY_CALLBACK, std::string(ic::kDurdurulduAciklamasi)};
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
  if (bosluk_kirp(satir).empty()) {
    const long kod = a.bas.durum;
    if (kod >= 100 && kod < 200) return n;
    if (ic::izlenen_durum(kod) && a.bas.baslik("location").has_value()) {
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
      if (auto uzunluk = a.bas.baslik("content-length"); uzunluk && ic::uzunluk_asar(*uzunluk, *a.sinir)) {
        a.sinir_asildi = true;
        return 0;
      }
    }
    return n;
  }
  ic::bas_satiri_oku(a.bas, satir);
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

std::optional<std::string> parca_oku(CURLU* u, CURLUPart parca, unsigned bayraklar = 0) {
  char* deger = nullptr;
  if (curl_url_get(u, parca, &deger, bayraklar) != CURLUE_OK || !deger) return std::nullopt;
  std::string s(deger);
  curl_free(deger);
  return s;
}

// Scheme, host and port (the scheme's default when none is written) of an
// absolute http or https address.
std::optional<ic::Koken> koken(std::string_view adres) {
  Url u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, std::string(adres).c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto sema = parca_oku(u.get(), CURLUPART_SCHEME);
  auto ana_makine = parca_oku(u.get(), CURLUPART_HOST);
  auto port = parca_oku(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!sema || !ana_makine || !port) return std::nullopt;
  ic::Koken k{ortak::ascii_kucuk_harf(*sema), ortak::ascii_kucuk_harf(*ana_makine), *port};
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
  char hata_tamponu[CURL_ERROR_SIZE] = {};
};

Istemci::Istemci(Ayarlar ayarlar, std::unique_ptr<Tutamac> t) : ayarlar_(std::move(ayarlar)), t_(std::move(t)) {}
Istemci::Istemci(Istemci&&) noexcept = default;
Istemci& Istemci::operator=(Istemci&&) noexcept = default;
Istemci::~Istemci() = default;

ortak::Sonuc<Istemci> Istemci::kur(const Ayarlar& ayarlar) {
  if (!kuresel_kurulum()) return ortak::hata("libcurl başlatılamadı");
  auto t = std::make_unique<Tutamac>();
  t->curl.reset(curl_easy_init());
  if (!t->curl) return ortak::hata("curl tutamacı oluşturulamadı");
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
  if (kod != CURLE_OK) return ortak::hata(curl_aciklamasi(kod, t->hata_tamponu));
  return Istemci(ayarlar, std::move(t));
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
  const Ayarlar& ayarlar = ayarlar_;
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
        return std::unexpected(Hata{Hata::Asama::istek, CURLE_TOO_MANY_REDIRECTS,
                                    zincir({curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS),
                                            ic::yonlendirme_siniri_aciklamasi(ayarlar.en_fazla_yonlendirme)})});
      }
      const char* simdiki = nullptr;
      curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &simdiki);
      const std::string nereden = simdiki ? simdiki : adres;
      auto sonraki = adres_coz(nereden, *a.bas.baslik("location"));
      auto engel = sonraki ? yonlendirme_engeli(nereden, *sonraki, ayarlar.yonlendirme)
                           : std::optional<std::string>(ic::kGecersizYonlendirme);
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

AgHatasi hata_turu(const Hata& h) {
  switch (static_cast<CURLcode>(h.curl_kodu)) {
    case CURLE_COULDNT_CONNECT:
      return AgHatasi::baglanamadi;
    case CURLE_COULDNT_RESOLVE_HOST:
      return AgHatasi::ad_cozulemedi;
    case CURLE_OPERATION_TIMEDOUT:
      return AgHatasi::zaman_asimi;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
      return AgHatasi::guvenli_baglanti;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return AgHatasi::baglanti_koptu;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_PROXY:
      return AgHatasi::vekil;
    case CURLE_TOO_MANY_REDIRECTS:
      return AgHatasi::cok_yonlendirme;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return AgHatasi::adres_gecersiz;
    case CURLE_FILESIZE_EXCEEDED:
      return AgHatasi::kendi;
    default:
      return h.curl_kodu == 0 ? AgHatasi::kendi : AgHatasi::diger;
  }
}

std::optional<std::string> yonlendirme_engeli(std::string_view nereden, std::string_view nereye, Yonlendirme kural) {
  return ic::koken_engeli(koken(nereden), koken(nereye), kural);
}

}  // namespace norel::platform::http
