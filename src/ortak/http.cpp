#include "ortak/http.hpp"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>

#include "ortak/metin.hpp"

namespace ortak::http {

namespace {

// curl's global set-up is not thread-safe and must run before the first
// handle; it runs once for the life of the process and is never undone,
// because threads of abandoned commands may still hold handles at exit.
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
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// What one transfer collects while curl runs its callbacks.
struct Aktarim {
  const Alici* alici = nullptr;
  Bas bas;             // head being read (reset at every status line)
  bool bas_geldi = false;
  bool durduruldu = false;  // the receiver said stop
};

// Splits the answer heads: every status line starts a new head (1xx
// interim answers and redirects each have their own). The head counts as
// the final one when its blank line arrives and it is neither an interim
// answer nor a redirect that curl is about to follow.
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
    const bool ara = kod >= 100 && kod < 200;
    const bool yonlendirme = kod >= 300 && kod < 400 && a.bas.baslik("location").has_value();
    if (ara || yonlendirme) return n;
    a.bas_geldi = true;
    if (a.alici && a.alici->bas && !a.alici->bas(a.bas)) {
      a.durduruldu = true;
      return 0;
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

}  // namespace

struct Istemci::Tutamac {
  std::unique_ptr<CURL, CurlSil> curl;
  char hata_tamponu[CURL_ERROR_SIZE] = {};
};

Ayarlar hesap_ayarlari() {
  Ayarlar a;
  a.toplam_sure = std::chrono::seconds(20);
  return a;
}

Ayarlar guncelleme_ayarlari() {
  Ayarlar a;
  a.toplam_sure = std::chrono::seconds(30);
  return a;
}

Ayarlar indirme_ayarlari() {
  Ayarlar a;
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
  // Only the web's own schemes, also after a redirect: an address from the
  // environment or a Location header can never read a local file or reach
  // another protocol.
  ayarla(CURLOPT_PROTOCOLS_STR, "http,https");
  ayarla(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  ayarla(CURLOPT_FOLLOWLOCATION, 1L);
  ayarla(CURLOPT_MAXREDIRS, ayarlar.en_fazla_yonlendirme);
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

HttpSonuc<Bas> Istemci::akit(const Istek& istek, const Alici& alici) {
  CURL* c = t_->curl.get();
  t_->hata_tamponu[0] = '\0';
  Aktarim a;
  a.alici = &alici;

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
  if (istek.yontem == Yontem::post) liste_tamam = liste_tamam && ekle("Expect:");
  if (!liste_tamam) {
    return std::unexpected(Hata{Hata::Asama::istek, CURLE_OUT_OF_MEMORY, curl_aciklamasi(CURLE_OUT_OF_MEMORY, nullptr)});
  }

  CURLcode kod = CURLE_OK;
  auto ayarla = [&](CURLoption secenek, auto deger) {
    if (kod == CURLE_OK) kod = curl_easy_setopt(c, secenek, deger);
  };
  ayarla(CURLOPT_URL, istek.adres.c_str());
  ayarla(CURLOPT_HTTPHEADER, liste.get());
  if (istek.yontem == Yontem::post) {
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
  if (kod == CURLE_OK) kod = curl_easy_perform(c);

  // The handle keeps pointers to the list and the body only until here.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));

  if (kod != CURLE_OK) {
    Hata h;
    h.curl_kodu = kod;
    h.aciklama = curl_aciklamasi(kod, t_->hata_tamponu);
    if (a.durduruldu) {
      h.asama = Hata::Asama::alici;
    } else if (a.bas_geldi && kod != CURLE_TOO_MANY_REDIRECTS) {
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

HttpSonuc<Yanit> Istemci::gonder(const Istek& istek) {
  Yanit yanit;
  Alici alici;
  alici.parca = [&](std::string_view parca) {
    yanit.govde.append(parca);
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

std::string servis_tabani() {
  const char* deger = std::getenv("RAZER_IVA");
  if (deger && gecerli_utf8(deger)) {
    std::string kirpilmis = kirp(deger);
    if (!kirpilmis.empty()) return kirpilmis;
  }
  return std::string(varsayilan_servis_adresi);
}

}  // namespace ortak::http
