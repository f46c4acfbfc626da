/*
 * Runs the service simulator as a separate process and controls it over HTTP on behalf of the
 * tests. baslat launches it, learns its port from a file in a temporary folder and confirms that
 * it answers before handing out the object. The other calls turn their arguments into JSON or raw
 * bytes and send them through yonetim, which reports a failed connection or a status outside 2xx
 * as an error text. yama_kur builds on these to upload file contents and then publish the matching
 * patch list. The object owns the process and the folder; a move passes them on, and destruction
 * stops the process.
 */
#include "destek/benzetici.hpp"

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "destek/benzetici_sureci.hpp"
#include "destek/gecici_klasor.hpp"
#include "destek/ham_http.hpp"
#include "platform/md5.hpp"

namespace destek {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Keeps letters, digits and "-_.~" and writes every other byte as % and two hex digits. A space
// (0x20) becomes %20 and "/" becomes %2F, so an encoded uid stays a single path segment.
std::string yuzde_kodla(std::string_view s) {
  static constexpr char rakam[] = "0123456789ABCDEF";
  std::string r;
  // Unsigned, so that bytes from 0x80 up give table indexes 0 to 15: 0xC3 becomes %C3. A signed
  // char could shift to a negative index.
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      r.push_back(static_cast<char>(c));
    } else {
      r.push_back('%');
      r.push_back(rakam[c >> 4]);
      r.push_back(rakam[c & 0xF]);
    }
  }
  return r;
}

Sonuc<json> json_coz(const std::string& metin) {
  // With exceptions switched off, bad input yields a discarded value, which becomes an ordinary
  // error carrying the received text.
  json j = json::parse(metin, nullptr, false);
  if (j.is_discarded()) return std::unexpected("benzeticiden JSON olmayan yanıt: " + metin);
  return j;
}

// A missing field and one that is not a string both read as empty, so callers cannot tell these
// cases from a field sent empty.
std::string metin(const json& j, const char* ad) {
  return j.contains(ad) && j[ad].is_string() ? j[ad].get<std::string>() : std::string();
}

}  // namespace

// Returns the first header with exactly this name; the comparison is case-sensitive. baslik_sayisi
// shows whether the header was repeated.
std::optional<std::string> KayitliIstek::baslik(std::string_view ad) const {
  for (const auto& [a, d] : basliklar) {
    if (a == ad) return d;
  }
  return std::nullopt;
}

std::size_t KayitliIstek::baslik_sayisi(std::string_view ad) const {
  std::size_t n = 0;
  for (const auto& [a, d] : basliklar) n += a == ad;
  return n;
}

std::filesystem::path benzetici_yolu() { return NOREL_BENZETICI_YOLU; }

Sonuc<Benzetici> Benzetici::baslat(const BenzeticiAyari& ayar) {
  Benzetici b;
  b.klasor_ = std::make_unique<GeciciKlasor>("norel_benzetici");
  const auto port_dosyasi = b.klasor_->yol() / "port";

  // Port 0 leaves the choice of a free port to the system; the number actually used comes back
  // through the port file.
  std::vector<std::string> arg = {"--port", "0", "--port-dosyasi", ayrinti::benzetici_icin_yol(port_dosyasi)};
  if (ayar.demo) arg.push_back("--demo");
  if (!ayar.senaryo.empty()) {
    arg.push_back("--senaryo");
    arg.push_back(ayrinti::benzetici_icin_yol(ayar.senaryo));
  }
  if (!ayar.yama_klasoru.empty()) {
    arg.push_back("--yama-klasoru");
    arg.push_back(ayrinti::benzetici_icin_yol(ayar.yama_klasoru));
  }
  // Extra arguments go last, after the options built from the settings.
  arg.insert(arg.end(), ayar.ek_argumanlar.begin(), ayar.ek_argumanlar.end());
  auto surec = ayrinti::sureci_baslat(std::move(arg));
  if (!surec) return std::unexpected(surec.error());
  b.surec_ = std::move(*surec);

  // Waits for the port file; the simulator writes it only once it listens.
  // The limit is far beyond any start-up time and only stops a hung test.
  const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (b.port_ == 0) {
    // Checked on each round before the file, so a simulator that dies at start-up is reported at
    // once with how it ended, not after the 60 second limit.
    if (auto nasil = ayrinti::surec_bitti(*b.surec_)) {
      b.surec_.reset();
      return std::unexpected("hizmet_benzetici açılırken bitti (" + *nasil + ")");
    }
    // An empty result means that there is no port to read yet, and the loop tries again after 10
    // ms.
    std::string yazi = dosya_oku(port_dosyasi);
    if (!yazi.empty()) {
      b.port_ = static_cast<std::uint16_t>(std::stoul(yazi));
      break;
    }
    if (std::chrono::steady_clock::now() > son)
      return std::unexpected(std::string("hizmet_benzetici dinlemeye başlamadı"));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One real request proves that the port answers. If it fails, returning destroys b, and its
  // destructor stops the process.
  if (auto s = b.yonetim("GET", "/_yonetim/saglik"); !s) return std::unexpected(s.error());
  return b;
}

// The source is left with port 0, which makes the port wait in durdur end at once for it.
Benzetici::Benzetici(Benzetici&& d) noexcept
    : klasor_(std::move(d.klasor_)), port_(std::exchange(d.port_, 0)), surec_(std::move(d.surec_)) {}

Benzetici& Benzetici::operator=(Benzetici&& d) noexcept {
  if (this != &d) {
    // Stops this object's own process while port_ still holds its port, because durdur polls that
    // port. The old folder is replaced last, after the process that used it has been stopped.
    durdur();
    surec_ = std::move(d.surec_);
    port_ = std::exchange(d.port_, 0);
    klasor_ = std::move(d.klasor_);
  }
  return *this;
}

Benzetici::~Benzetici() { durdur(); }

void Benzetici::durdur() {
  // Makes a repeated stop harmless: without a process there is nothing to end or wait for. port_
  // is not cleared, so taban() keeps giving the old address after a stop.
  if (!surec_) return;
  surec_.reset();
  // Under Wine the simulator ends on its own once its input has closed; it
  // has ended when its port takes no connection any more (on Linux at once:
  // the process has been reaped). A test that stops one expects the port
  // closed, and the limit only stops a hung test.
  const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (port_ != 0 && baglanti_kabul_eder(port_) && std::chrono::steady_clock::now() < son)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::int64_t Benzetici::pid() const { return surec_ ? ayrinti::surec_kimligi(*surec_) : -1; }

std::string Benzetici::taban() const { return "http://127.0.0.1:" + std::to_string(port_); }
std::string Benzetici::yama_tabani() const { return taban() + "/patch"; }

// The environment variables that point the launcher at this simulator: the service base and the
// patch base below it.
std::vector<std::pair<std::string, std::string>> Benzetici::ortam() const {
  return {{"RAZER_IVA", taban()}, {"VADEZ_IRAZ", yama_tabani()}};
}

// Every control request passes through here. The request is written by hand and sent to the
// simulator's port; the result is the response body for a 2xx status, otherwise an error with
// method, path, status and body.
Sonuc<std::string> Benzetici::yonetim(std::string_view yontem, std::string_view yol, std::string_view govde,
                                      std::string_view icerik_turu) {
  std::string istek = std::string(yontem) + " " + std::string(yol) +
                      " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                      "\r\nContent-Type: " + std::string(icerik_turu) +
                      "\r\nContent-Length: " + std::to_string(govde.size()) + "\r\nConnection: close\r\n\r\n";
  // Appended as a view with its own length, so file contents with zero bytes go out whole and
  // agree with Content-Length.
  istek.append(govde);
  auto y = ham_istek(port_, istek);
  if (!y) return std::unexpected("benzeticiye ulaşılamadı: " + y.error());
  int kod = y->kod();
  if (kod < 200 || kod > 299) {
    return std::unexpected(std::string(yontem) + " " + std::string(yol) + ": " + std::to_string(kod) + " " +
                           y->govde());
  }
  return y->govde();
}

Sonuc<void> Benzetici::hesap_ekle(const TestHesabi& h) {
  ordered_json j{{"kullanici", h.kullanici},
                 {"eposta", h.eposta},
                 {"sifre", h.sifre},
                 {"kod", h.kod},
                 {"kurtarma", h.kurtarma},
                 {"dondur", h.dondur},
                 {"anahtar_ver", h.anahtar_ver}};
  auto r = yonetim("POST", "/_yonetim/hesap", j.dump());
  if (!r) return std::unexpected(r.error());
  return {};
}

Sonuc<void> Benzetici::cihaz_ekle(const KayitliCihaz& c) {
  ordered_json j{{"anahtar", c.anahtar}, {"kullanici", c.kullanici}, {"cihaz_adi", c.cihaz_adi}};
  auto r = yonetim("POST", "/_yonetim/cihaz", j.dump());
  if (!r) return std::unexpected(r.error());
  return {};
}

Sonuc<std::vector<KayitliCihaz>> Benzetici::cihazlar() {
  auto r = yonetim("GET", "/_yonetim/cihazlar");
  if (!r) return std::unexpected(r.error());
  auto j = json_coz(*r);
  if (!j) return std::unexpected(j.error());
  std::vector<KayitliCihaz> liste;
  for (const auto& c : *j) liste.push_back({metin(c, "anahtar"), metin(c, "kullanici"), metin(c, "cihaz_adi")});
  return liste;
}

Sonuc<void> Benzetici::cihazlari_sil() {
  auto r = yonetim("DELETE", "/_yonetim/cihazlar");
  if (!r) return std::unexpected(r.error());
  return {};
}

// Publishes the list text exactly as given, so a test can also serve a malformed one. The result
// is the etag the simulator reports; without an etag argument the query is left out.
Sonuc<std::string> Benzetici::yama_listesi(std::string_view govde, std::optional<std::string> etag) {
  std::string yol = "/_yonetim/yama";
  // An etag usually contains quotes, which cannot stand raw in a query: "a" with its quotes
  // becomes %22a%22.
  if (etag) yol += "?etag=" + yuzde_kodla(*etag);
  auto r = yonetim("POST", yol, govde, "application/octet-stream");
  if (!r) return std::unexpected(r.error());
  auto j = json_coz(*r);
  if (!j) return std::unexpected(j.error());
  return metin(*j, "etag");
}

Sonuc<void> Benzetici::dosya(std::string_view uid, std::string_view baytlar) {
  auto r = yonetim("PUT", "/_yonetim/dosya/" + yuzde_kodla(uid), baytlar, "application/octet-stream");
  if (!r) return std::unexpected(r.error());
  return {};
}

Sonuc<void> Benzetici::dosya_yolu(std::string_view uid, const std::filesystem::path& yol) {
  // Made absolute first, so the path does not depend on the simulator's working folder.
  ordered_json j{{"uid", uid}, {"yol", ayrinti::benzetici_icin_yol(std::filesystem::absolute(yol))}};
  auto r = yonetim("POST", "/_yonetim/dosya_yolu", j.dump());
  if (!r) return std::unexpected(r.error());
  return {};
}

Sonuc<void> Benzetici::dosya_sil(std::string_view uid) {
  auto r = yonetim("DELETE", "/_yonetim/dosya/" + yuzde_kodla(uid));
  if (!r) return std::unexpected(r.error());
  return {};
}

// Uploads the content of each entry that is not a deletion, then publishes the list, and returns
// its text so a test can compare it with what the launcher reads. The first failing step ends the
// call; files uploaded before it stay on the simulator.
Sonuc<std::string> Benzetici::yama_kur(const std::vector<YamaDosyasi>& dosyalar) {
  std::vector<YamaDosyasi> tam = dosyalar;
  for (auto& d : tam) {
    // Without a given uid the content's MD5 serves as one, so entries with equal content share a
    // single upload address. Deletions keep their uid as given and upload nothing.
    if (d.uid.empty() && d.silme != 1) d.uid = md5_onaltilik(d.icerik);
    if (d.silme == 1) continue;
    if (auto r = dosya(d.uid, d.icerik); !r) return std::unexpected(r.error());
  }
  std::string liste = yama_listesi_metni(tam);
  // Published only after all uploads, so the list does not name a file that failed to arrive.
  if (auto r = yama_listesi(liste); !r) return std::unexpected(r.error());
  return liste;
}

Sonuc<void> Benzetici::durum(std::string_view govde) {
  auto r = yonetim("POST", "/_yonetim/durum", govde);
  if (!r) return std::unexpected(r.error());
  return {};
}

Sonuc<void> Benzetici::haberler(std::string_view govde) {
  auto r = yonetim("POST", "/_yonetim/haberler", govde);
  if (!r) return std::unexpected(r.error());
  return {};
}

Sonuc<void> Benzetici::ariza(const TestArizasi& a) {
  ordered_json j{{"yol", a.yol}, {"tur", a.tur}, {"onek", a.onek}, {"kod", a.kod}, {"govde", a.govde}};
  // Optional settings are sent only when set. kez and bayt are optionals, so an explicit 0 is
  // still sent, while a gecikme_ms or bayt_saniye of 0 means that the field is left out.
  if (!a.icerik_turu.empty()) j["icerik_turu"] = a.icerik_turu;
  if (a.kez) j["kez"] = *a.kez;
  if (a.gecikme_ms > 0) j["gecikme_ms"] = a.gecikme_ms;
  if (a.bayt) j["bayt"] = *a.bayt;
  if (a.bayt_saniye > 0) j["bayt_saniye"] = a.bayt_saniye;
  if (a.yontem) j["yontem"] = *a.yontem;
  if (!a.konum.empty()) j["konum"] = a.konum;
  auto r = yonetim("POST", "/_yonetim/ariza", j.dump());
  if (!r) return std::unexpected(r.error());
  return {};
}

Sonuc<void> Benzetici::arizalari_temizle() {
  auto r = yonetim("DELETE", "/_yonetim/ariza");
  if (!r) return std::unexpected(r.error());
  return {};
}

Sonuc<std::vector<KayitliIstek>> Benzetici::istekler() {
  auto r = yonetim("GET", "/_yonetim/istekler");
  if (!r) return std::unexpected(r.error());
  auto j = json_coz(*r);
  if (!j) return std::unexpected(j.error());
  std::vector<KayitliIstek> liste;
  for (const auto& k : *j) {
    KayitliIstek i;
    i.yontem = metin(k, "yontem");
    i.yol = metin(k, "yol");
    i.sorgu = metin(k, "sorgu");
    // Each header arrives as a [name, value] pair and is kept in order, repeats included, which
    // baslik_sayisi needs to count them.
    for (const auto& b : k["basliklar"]) i.basliklar.emplace_back(b[0].get<std::string>(), b[1].get<std::string>());
    i.govde = metin(k, "govde");
    // Without a recorded response code the field keeps its default.
    if (k.contains("yanit_kodu")) i.yanit_kodu = k["yanit_kodu"].get<int>();
    i.yanit_govdesi = metin(k, "yanit_govdesi");
    i.ariza = metin(k, "ariza");
    liste.push_back(std::move(i));
  }
  return liste;
}

Sonuc<void> Benzetici::istekleri_temizle() {
  auto r = yonetim("DELETE", "/_yonetim/istekler");
  if (!r) return std::unexpected(r.error());
  return {};
}

// Gives the digest as lowercase hex, two digits a byte, so 0x0A becomes "0a". If hashing fails,
// the returned text is the error message instead.
std::string md5_onaltilik(std::string_view baytlar) {
  norel::platform::Md5 md5;
  md5.ekle({reinterpret_cast<const unsigned char*>(baytlar.data()), baytlar.size()});
  auto ozet = md5.bitir();
  if (!ozet) return "md5 hatası: " + ozet.error();
  static constexpr char rakam[] = "0123456789abcdef";
  std::string s;
  for (unsigned char b : *ozet) {
    s.push_back(rakam[b >> 4]);
    s.push_back(rakam[b & 0xF]);
  }
  return s;
}

std::string yama_listesi_metni(const std::vector<YamaDosyasi>& dosyalar) {
  ordered_json liste = ordered_json::array();
  for (const auto& d : dosyalar) {
    const bool sil = d.silme == 1;
    // Follows the same rule as yama_kur, so a list made directly from entries without a uid names
    // the addresses that yama_kur would upload to.
    std::string uid = d.uid.empty() && !sil ? md5_onaltilik(d.icerik) : d.uid;
    // A deletion is written with size 0 and an empty md5, whatever content the entry holds. Size
    // and md5 otherwise come from the content itself, so they always agree with it.
    liste.push_back({{"delete", d.silme},
                     {"name", d.ad},
                     {"size", sil ? 0 : d.icerik.size()},
                     {"md5", sil ? std::string() : md5_onaltilik(d.icerik)},
                     {"uid", uid}});
  }
  return liste.dump();
}

}  // namespace destek
