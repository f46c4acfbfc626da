/*
 * Produces the reply to each request of the simulated game service. Paths under the control prefix
 * change or read the simulator's state and are neither logged nor subject to faults. Other
 * requests are logged, matched against the scripted faults and then answered by a fault, the
 * account API or the patch server; the reply goes back to the caller together with the chosen
 * fault, which may still have to be acted out on the connection. Accounts, files, faults and the
 * log share one lock, which the setters take themselves, so callers inside the class invoke them
 * without holding it.
 */
#include "hizmet.hpp"

#include <chrono>

#include "yardimci.hpp"

namespace benzetici {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr std::string_view yonetim_oneki = "/_yonetim/";
// Reply bodies above 65536 bytes are left out of the request log, so large downloads do not fill
// it.
constexpr std::uint64_t kayitli_yanit_siniri = 64 * 1024;

// The names must match the table in ariza_oku, so that a logged fault reads the same as the one
// that was posted.
const char* tur_adi(ArizaTuru t) {
  switch (t) {
    case ArizaTuru::durum:
      return "durum";
    case ArizaTuru::govde:
      return "govde";
    case ArizaTuru::yavas:
      return "yavas";
    case ArizaTuru::kes:
      return "kes";
    case ArizaTuru::kes_ortasinda:
      return "kes_ortasinda";
    case ArizaTuru::eksik:
      return "eksik";
    case ArizaTuru::fazla:
      return "fazla";
    case ArizaTuru::yanlis:
      return "yanlis";
    case ArizaTuru::hiz:
      return "hiz";
    case ArizaTuru::sonsuz:
      return "sonsuz";
    case ArizaTuru::yonlendir:
      return "yonlendir";
    case ArizaTuru::aralik_yok:
      return "aralik_yok";
  }
  return "";
}

// Members of ek follow ok in their own order; one named ok would overwrite the first.
Yanit tamam(ordered_json ek = ordered_json::object()) {
  ordered_json j;
  j["ok"] = true;
  for (auto& [k, v] : ek.items()) j[k] = v;
  return Yanit::json(200, j.dump());
}

Yanit hatali(int kod, const std::string& hata) {
  ordered_json j;
  j["ok"] = false;
  j["hata"] = hata;
  // Error texts can include bytes from the request, such as its path. Replacing invalid UTF-8
  // keeps dump from throwing.
  return Yanit::json(kod, j.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::optional<json> json_coz(const std::string& metin) {
  // The false turns parse exceptions off; bad input comes back as a discarded value instead.
  json j = json::parse(metin, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

// A text member that may be missing (empty) but must be a string when given.
bool metin_al(const json& j, const char* ad, std::string& hedef) {
  if (!j.contains(ad)) return true;
  if (!j[ad].is_string()) return false;
  hedef = j[ad].get<std::string>();
  return true;
}

// A uid names one file of the patch folder: one path segment, no climbing.
bool guvenli_uid(const std::string& uid) {
  return !uid.empty() && uid != "." && uid != ".." && uid.find('/') == std::string::npos &&
         uid.find('\\') == std::string::npos && uid.find('\0') == std::string::npos;
}

}  // namespace

// Only kullanici is required. Missing members keep the defaults of Hesap, so an account without
// anahtar_ver still gets device keys. The first member of a wrong type ends the reading with an
// error.
std::expected<Hesap, std::string> hesap_oku(const json& j) {
  if (!j.is_object()) return std::unexpected(std::string("hesap bir JSON nesnesi olmalı"));
  Hesap h;
  if (!metin_al(j, "kullanici", h.kullanici) || h.kullanici.empty()) {
    return std::unexpected(std::string("kullanici gerekli"));
  }
  if (!metin_al(j, "eposta", h.eposta) || !metin_al(j, "sifre", h.sifre) || !metin_al(j, "kod", h.kod)) {
    return std::unexpected(std::string("eposta, sifre ve kod metin olmalı"));
  }
  if (j.contains("kurtarma")) {
    if (!j["kurtarma"].is_array()) return std::unexpected(std::string("kurtarma bir dizi olmalı"));
    for (const auto& k : j["kurtarma"]) {
      if (!k.is_string()) return std::unexpected(std::string("kurtarma kodları metin olmalı"));
      h.kurtarma.push_back(k.get<std::string>());
    }
  }
  // Each name is paired with a pointer into h, so the loop body writes straight to the matching
  // field.
  for (auto [ad, hedef] : {std::pair{"dondur", &h.dondur}, std::pair{"anahtar_ver", &h.anahtar_ver}}) {
    if (!j.contains(ad)) continue;
    if (!j[ad].is_boolean()) return std::unexpected(std::string(ad) + " bir boolean olmalı");
    *hedef = j[ad].get<bool>();
  }
  return h;
}

Hizmet::Hizmet(std::string yama_tabani) : yama_tabani_(std::move(yama_tabani)) {}

void Hizmet::hesap_ekle(Hesap hesap) {
  std::lock_guard kilit(kilit_);
  hesaplar_.ekle(std::move(hesap));
}

void Hizmet::cihaz_ekle(std::string anahtar, Cihaz cihaz) {
  std::lock_guard kilit(kilit_);
  hesaplar_.cihaz_ekle(std::move(anahtar), std::move(cihaz));
}

void Hizmet::yama_listesi(std::string govde, std::optional<std::string> etag) {
  std::lock_guard kilit(kilit_);
  // Three cases: no etag given means the quoted MD5 of the body, an empty one means that no ETag
  // is sent, and anything else is used as it stands. The hash has to be taken before govde is
  // moved away.
  if (!etag) etag = "\"" + md5_onaltilik(govde) + "\"";
  if (etag->empty()) etag.reset();
  liste_ = std::move(govde);
  etag_ = std::move(etag);
}

void Hizmet::dosya(std::string uid, Govde govde) {
  std::lock_guard kilit(kilit_);
  dosyalar_[std::move(uid)] = std::move(govde);
}

// The folder is a fallback: dosya_bul looks at the files held in memory first.
void Hizmet::dosya_klasoru(std::filesystem::path klasor) {
  std::lock_guard kilit(kilit_);
  dosya_klasoru_ = std::move(klasor);
}

void Hizmet::durum(std::string govde) {
  std::lock_guard kilit(kilit_);
  durum_ = std::move(govde);
}

void Hizmet::haberler(std::string govde) {
  std::lock_guard kilit(kilit_);
  haberler_ = std::move(govde);
}

void Hizmet::ariza_ekle(Ariza ariza) {
  std::lock_guard kilit(kilit_);
  arizalar_.push_back(std::move(ariza));
}

Karar Hizmet::isle(const Istek& istek) {
  if (istek.yol.starts_with(yonetim_oneki)) return Karar{yonetim(istek), std::nullopt};

  std::size_t sira;
  std::optional<Ariza> ariza;
  {
    std::lock_guard kilit(kilit_);
    ordered_json kayit;
    kayit["yontem"] = istek.yontem;
    kayit["yol"] = istek.yol;
    kayit["sorgu"] = istek.sorgu;
    ordered_json basliklar = ordered_json::array();
    for (const auto& [ad, deger] : istek.basliklar) basliklar.push_back(ordered_json::array({ad, deger}));
    kayit["basliklar"] = std::move(basliklar);
    kayit["govde"] = istek.govde;
    // The monotonic clock (CLOCK_MONOTONIC) when the request was read, in
    // nanoseconds: a benchmark on the same machine measures from its own
    // reading of that clock to the arrival of a request.
    kayit["varis_ns"] =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    // The first match in order of insertion wins, and used-up faults are passed over, so faults on
    // one path can form a sequence. With durum at kez 2 followed by kes at kez 1, requests one and
    // two get the status, the third is cut off and the fourth is answered normally. Counting under
    // the lock keeps two parallel requests from both taking the last use.
    for (auto& a : arizalar_) {
      if (!a.uyar(istek.yontem, istek.yol)) continue;
      if (a.kez) --*a.kez;
      ariza = a;
      kayit["ariza"] = tur_adi(a.tur);
      break;
    }
    sira = istekler_.size();
    istekler_.push_back(std::move(kayit));
  }

  Yanit yanit;
  // Faults that supply their own reply skip the normal handlers, so a sign-in request hit by one
  // spends no recovery code and registers no device. Kinds such as yavas, eksik or hiz do run the
  // handler, and the caller receives the real reply along with the fault.
  if (ariza && ariza->tur == ArizaTuru::durum) {
    yanit = Yanit::duz(ariza->kod, ariza->govde, ariza->icerik_turu);
  } else if (ariza && (ariza->tur == ArizaTuru::govde || ariza->tur == ArizaTuru::sonsuz)) {
    // For an endless body `govde` is the pattern repeated on the wire.
    yanit = Yanit::duz(200, ariza->govde, ariza->icerik_turu);
  } else if (ariza && ariza->tur == ArizaTuru::yonlendir) {
    yanit = Yanit::duz(ariza->kod, ariza->govde, ariza->icerik_turu);
    yanit.basliklar.emplace_back("Location", ariza->konum);
  } else if (ariza && ariza->tur == ArizaTuru::kes) {
    // Returns before the reply is logged, so the record of such a request has no yanit_kodu.
    return Karar{Yanit{}, ariza};
  } else if (istek.yol.starts_with("/api/")) {
    yanit = api(istek);
  } else {
    // The aralik_yok fault works by switching range support off; the rest of the patch handling
    // stays the same.
    yanit = yama(istek, !(ariza && ariza->tur == ArizaTuru::aralik_yok));
  }

  {
    std::lock_guard kilit(kilit_);
    auto& kayit = istekler_[sira];
    kayit["yanit_kodu"] = yanit.kod;
    // Bodies read from disk are not logged. The offset and size matter for partial replies: just
    // the bytes of the requested part are recorded.
    if (yanit.govde.bellekte() && yanit.govde.bellek && yanit.govde.boyut <= kayitli_yanit_siniri) {
      kayit["yanit_govdesi"] = yanit.govde.bellek->substr(yanit.govde.ofset, yanit.govde.boyut);
    }
  }
  return Karar{std::move(yanit), std::move(ariza)};
}

// Malformed requests get 400 and a wrong method 405, but a refused sign-in is still a 200 whose
// body says ok false. The lock is held while Hesaplar works, since that class does no locking of
// its own.
Yanit Hizmet::api(const Istek& istek) {
  const std::string& yol = istek.yol;
  const bool giris = yol == "/api/launcher/jeton" || yol == "/api/launcher/cihaz";
  if (giris || yol == "/api/launcher/cihaz/giris") {
    if (istek.yontem != "POST") return hatali(405, "Bu adres yalnızca POST kabul eder.");
    auto j = json_coz(istek.govde);
    if (!j || !j->is_object()) return hatali(400, "İstek çözülemedi.");
    std::lock_guard kilit(kilit_);
    if (!giris) {
      std::string anahtar;
      // A missing anahtar passes as empty text here and is then refused by cihaz_giris as an
      // unknown device.
      if (!metin_al(*j, "anahtar", anahtar)) return hatali(400, "İstek çözülemedi.");
      return Yanit::json(200, hesaplar_.cihaz_giris(anahtar).dump());
    }
    GirisIstegi g;
    if (!metin_al(*j, "kullanici", g.kullanici) || !metin_al(*j, "sifre", g.sifre) || !metin_al(*j, "kod", g.kod) ||
        !metin_al(*j, "cihaz_adi", g.cihaz_adi)) {
      return hatali(400, "İstek çözülemedi.");
    }
    auto cevap = yol == "/api/launcher/jeton" ? hesaplar_.jeton(g) : hesaplar_.cihaz(g);
    return Yanit::json(200, cevap.dump(-1, ' ', false, json::error_handler_t::replace));
  }
  if (yol == "/api/launcher/durum" || yol == "/api/launcher/haberler") {
    if (istek.yontem != "GET") return hatali(405, "Bu adres yalnızca GET kabul eder.");
    std::lock_guard kilit(kilit_);
    return Yanit::json(200, yol == "/api/launcher/durum" ? durum_ : haberler_);
  }
  return hatali(404, "Bulunamadı.");
}

// Looks for the uid as it came in the path, then percent-decoded, then as a file in the folder.
// For "a%2Bb" the memory lookups are "a%2Bb" and "a+b". The folder path is copied under the lock
// so that the disk is read after its release.
std::optional<Govde> Hizmet::dosya_bul(const std::string& ham_uid) {
  std::filesystem::path klasor;
  std::string uid = yuzde_coz(ham_uid);
  {
    std::lock_guard kilit(kilit_);
    if (auto it = dosyalar_.find(ham_uid); it != dosyalar_.end()) return it->second;
    if (auto it = dosyalar_.find(uid); it != dosyalar_.end()) return it->second;
    klasor = dosya_klasoru_;
  }
  // The check sees the decoded uid, so "%2F" counts as a slash.
  if (klasor.empty() || !guvenli_uid(uid)) return std::nullopt;
  auto g = Govde::disktan(klasor / uid);
  if (!g) return std::nullopt;
  return *g;
}

Yanit Hizmet::yama(const Istek& istek, bool aralik_destegi) {
  // With a base of "/yama", the list is at exactly "/yama/" and the files are below
  // "/yama/client/".
  const std::string liste_yolu = yama_tabani_ + "/";
  const std::string dosya_oneki = yama_tabani_ + "/client/";
  if (istek.yol == liste_yolu) {
    if (istek.yontem != "GET") return Yanit::duz(405, "yalnızca GET\n", "text/plain; charset=utf-8");
    std::lock_guard kilit(kilit_);
    if (!liste_) return Yanit::duz(404, "yama listesi yok\n", "text/plain; charset=utf-8");
    auto kosul = istek.baslik("if-none-match");
    // The whole header is compared as text, quotes included, so a list of tags or one with a W/
    // prefix does not match and gets the full list.
    if (etag_ && kosul && *kosul == *etag_) {
      Yanit y;
      y.kod = 304;
      y.govdesiz = true;
      y.basliklar.emplace_back("ETag", *etag_);
      return y;
    }
    Yanit y = Yanit::json(200, *liste_);
    if (etag_) y.basliklar.emplace_back("ETag", *etag_);
    return y;
  }
  if (istek.yol.starts_with(dosya_oneki)) {
    if (istek.yontem != "GET") return Yanit::duz(405, "yalnızca GET\n", "text/plain; charset=utf-8");
    auto g = dosya_bul(istek.yol.substr(dosya_oneki.size()));
    if (!g) return Yanit::duz(404, "dosya yok\n", "text/plain; charset=utf-8");
    Yanit y;
    y.basliklar.emplace_back("Content-Type", "application/octet-stream");
    // "Range: bytes=N-" continues a file from byte N (206), as patch servers
    // and CDNs do; any other range form is answered with the whole file.
    if (auto aralik = istek.baslik("range"); aralik_destegi && aralik && aralik->starts_with("bytes=") &&
                                             aralik->ends_with("-") && aralik->size() > 7) {
      // For "bytes=100-" the length is 10, so three characters from position 6 give "100". The
      // size test above rules out "bytes=-", which is 7 long and would leave no digits.
      const std::string sayi = aralik->substr(6, aralik->size() - 7);
      std::uint64_t bas = 0;
      // Eighteen digits fit in 64 bits, so stoull cannot run out of range; digits alone also keep
      // it from throwing on other text.
      bool gecerli = sayi.find_first_not_of("0123456789") == std::string::npos && sayi.size() <= 18;
      if (gecerli) bas = std::stoull(sayi);
      // A start at or past the end falls through to the whole file with the default status. For
      // 1000 bytes and a start of 100, the header reads "bytes 100-999/1000" and the body becomes
      // 900 bytes from offset 100; the header has to be built before boyut is reduced.
      if (gecerli && bas < g->boyut) {
        y.kod = 206;
        y.basliklar.emplace_back("Content-Range", "bytes " + sayi + "-" + std::to_string(g->boyut - 1) + "/" +
                                                      std::to_string(g->boyut));
        g->ofset = bas;
        g->boyut -= bas;
      }
    }
    y.govde = std::move(*g);
    return y;
  }
  return Yanit::duz(404, "bulunamadı\n", "text/plain; charset=utf-8");
}

// Each block handles the methods it knows; a known path with another method falls through to the
// 404 at the end.
Yanit Hizmet::yonetim(const Istek& istek) {
  const std::string yol = istek.yol.substr(yonetim_oneki.size());
  const std::string& y = istek.yontem;

  if (yol == "saglik" && y == "GET") return tamam();

  if (yol == "istekler") {
    std::lock_guard kilit(kilit_);
    if (y == "DELETE") {
      istekler_.clear();
      return tamam();
    }
    if (y == "GET") {
      ordered_json liste = ordered_json::array();
      for (const auto& k : istekler_) liste.push_back(k);
      return Yanit::json(200, liste.dump(-1, ' ', false, json::error_handler_t::replace));
    }
  }

  if (yol == "ariza") {
    if (y == "DELETE") {
      std::lock_guard kilit(kilit_);
      arizalar_.clear();
      return tamam();
    }
    if (y == "POST") {
      auto j = json_coz(istek.govde);
      if (!j) return hatali(400, "arıza JSON olarak çözülemedi");
      std::vector<Ariza> yeni;
      // A single object is wrapped in an array so that both forms share the loop. Faults are added
      // after all of them have been read, so one bad entry refuses the whole request and leaves
      // the list unchanged.
      for (const auto& tek : j->is_array() ? *j : json::array({*j})) {
        auto a = ariza_oku(tek);
        if (!a) return hatali(400, a.error());
        yeni.push_back(std::move(*a));
      }
      for (auto& a : yeni) ariza_ekle(std::move(a));
      return tamam();
    }
  }

  if (yol == "hesap" && y == "POST") {
    auto j = json_coz(istek.govde);
    if (!j) return hatali(400, "hesap JSON olarak çözülemedi");
    auto h = hesap_oku(*j);
    if (!h) return hatali(400, h.error());
    hesap_ekle(std::move(*h));
    return tamam();
  }

  if (yol == "cihaz" && y == "POST") {
    auto j = json_coz(istek.govde);
    std::string anahtar, kullanici, cihaz_adi;
    if (!j || !j->is_object() || !metin_al(*j, "anahtar", anahtar) || !metin_al(*j, "kullanici", kullanici) ||
        !metin_al(*j, "cihaz_adi", cihaz_adi) || anahtar.empty() || kullanici.empty()) {
      return hatali(400, "cihaz için anahtar ve kullanici metinleri gerekli");
    }
    // The account need not exist: a key without one is refused and removed when cihaz_giris first
    // meets it.
    cihaz_ekle(anahtar, Cihaz{kullanici, cihaz_adi});
    return tamam();
  }

  if (yol == "cihazlar") {
    std::lock_guard kilit(kilit_);
    if (y == "GET") return Yanit::json(200, hesaplar_.cihaz_listesi().dump());
    if (y == "DELETE") {
      hesaplar_.cihazlari_sil();
      return tamam();
    }
  }

  if (yol == "yama" && y == "POST") {
    // The body is stored as it is, without parsing, so a test can also serve a malformed list. The
    // call comes before the lock below because yama_listesi locks for itself.
    yama_listesi(istek.govde, sorgu_degeri(istek.sorgu, "etag"));
    std::lock_guard kilit(kilit_);
    ordered_json ek;
    ek["etag"] = etag_.value_or("");
    return tamam(ek);
  }

  if (yol.starts_with("dosya/") && (y == "PUT" || y == "DELETE")) {
    // Skips the six characters of "dosya/". The decoded uid becomes the key, which dosya_bul finds
    // through its second lookup.
    std::string uid = yuzde_coz(std::string_view(yol).substr(6));
    if (uid.empty()) return hatali(400, "uid gerekli");
    if (y == "DELETE") {
      std::lock_guard kilit(kilit_);
      // Erasing an unknown uid does nothing and is still answered with ok.
      dosyalar_.erase(uid);
      return tamam();
    }
    dosya(uid, Govde::metin(istek.govde));
    return tamam();
  }

  if (yol == "dosya_yolu" && y == "POST") {
    auto j = json_coz(istek.govde);
    std::string uid, dosya_yolu;
    if (!j || !j->is_object() || !metin_al(*j, "uid", uid) || !metin_al(*j, "yol", dosya_yolu) || uid.empty() ||
        dosya_yolu.empty()) {
      return hatali(400, "uid ve yol metinleri gerekli");
    }
    // The file is opened before it is registered, so a bad path is reported here and an existing
    // entry for the uid stays in place.
    auto g = Govde::disktan(dosya_yolu);
    if (!g) return hatali(400, g.error());
    dosya(uid, std::move(*g));
    return tamam();
  }

  if (yol == "durum" && y == "POST") {
    // Stored unparsed like the patch list, so the status path can be made to return any text.
    durum(istek.govde);
    return tamam();
  }
  if (yol == "haberler" && y == "POST") {
    haberler(istek.govde);
    return tamam();
  }
  return hatali(404, "bilinmeyen yönetim isteği: " + y + " " + istek.yol);
}

}  // namespace benzetici
