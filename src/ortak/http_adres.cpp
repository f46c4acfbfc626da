// Reading a Location header against the current address, for a client that
// follows redirects itself and has no URL reader of its own for it.
#include <string>
#include <string_view>

#include "ortak/http_kurallari.hpp"

namespace norel::ortak::http::ic {

namespace {

struct Parcalar {
  std::string_view sema;   // without ':'; empty when there is none
  std::string_view yetki;  // with the leading "//"; empty when there is none
  std::string_view yol;    // up to '?' or '#'
  std::string_view sorgu;  // with the leading '?'; empty when there is none
};

bool sema_karakteri(char c, bool ilk) {
  const bool harf = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return harf || (!ilk && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// Splits a URI reference; the fragment is dropped: it is never sent.
Parcalar ayir(std::string_view s) {
  Parcalar p;
  s = s.substr(0, s.find('#'));
  if (const auto iki_nokta = s.find(':'); iki_nokta != std::string_view::npos && iki_nokta > 0) {
    bool sema = true;
    for (std::size_t i = 0; i < iki_nokta; ++i) sema = sema && sema_karakteri(s[i], i == 0);
    if (sema) {
      p.sema = s.substr(0, iki_nokta);
      s.remove_prefix(iki_nokta + 1);
    }
  }
  if (s.starts_with("//")) {
    const auto son = s.find_first_of("/?", 2);
    p.yetki = s.substr(0, son);
    s.remove_prefix(p.yetki.size());
  }
  const auto soru = s.find('?');
  p.yol = s.substr(0, soru);
  if (soru != std::string_view::npos) p.sorgu = s.substr(soru);
  return p;
}

// RFC 3986, 5.2.4: "." and ".." segments removed.
std::string nokta_sil(std::string_view giris) {
  static constexpr std::string_view kKok = "/";
  std::string cikis;
  const auto son_parcayi_sil = [&] {
    const auto egik = cikis.rfind('/');
    cikis.erase(egik == std::string::npos ? 0 : egik);
  };
  while (!giris.empty()) {
    if (giris.starts_with("../")) {
      giris.remove_prefix(3);
    } else if (giris.starts_with("./")) {
      giris.remove_prefix(2);
    } else if (giris.starts_with("/./")) {
      giris.remove_prefix(2);
    } else if (giris == "/.") {
      giris = kKok;
    } else if (giris.starts_with("/../")) {
      giris.remove_prefix(3);
      son_parcayi_sil();
    } else if (giris == "/..") {
      giris = kKok;
      son_parcayi_sil();
    } else if (giris == "." || giris == "..") {
      giris = {};
    } else {
      const auto son = giris.find('/', 1);
      cikis += giris.substr(0, son);
      giris.remove_prefix(son == std::string_view::npos ? giris.size() : son);
    }
  }
  return cikis;
}

}  // namespace

std::optional<std::string> konumu_coz(std::string_view taban, std::string_view konum) {
  const Parcalar t = ayir(taban);
  if (t.sema.empty() || t.yetki.empty()) return std::nullopt;
  const std::string kodlu = yolu_kodla(bosluk_kirp(konum));
  const Parcalar r = ayir(kodlu);

  std::string_view sema = t.sema, yetki = t.yetki, sorgu = r.sorgu;
  std::string yol;
  if (!r.sema.empty()) {
    sema = r.sema;
    yetki = r.yetki;
    yol = nokta_sil(r.yol);
  } else if (!r.yetki.empty()) {
    yetki = r.yetki;
    yol = nokta_sil(r.yol);
  } else if (r.yol.empty()) {
    yol = t.yol;
    if (r.sorgu.empty()) sorgu = t.sorgu;
  } else if (r.yol.starts_with('/')) {
    yol = nokta_sil(r.yol);
  } else {
    const auto egik = t.yol.rfind('/');
    const std::string birlesik = egik == std::string_view::npos
                                     ? "/" + std::string(r.yol)
                                     : std::string(t.yol.substr(0, egik + 1)) + std::string(r.yol);
    yol = nokta_sil(birlesik);
  }
  if (yol.empty()) yol = "/";
  return std::string(sema) + ":" + std::string(yetki) + yol + std::string(sorgu);
}

}  // namespace norel::ortak::http::ic
