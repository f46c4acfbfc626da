/*
 * Turns the bytes of a connected socket into an Istek and builds the memory or disk bodies that
 * answers carry. istek_oku collects the head first, splits it into request line and headers, then
 * continues with whatever arrived past the head as the start of the body, read either in chunks or
 * by content-length. Header names are lowered during parsing, so Istek::baslik can compare exactly
 * but has to be asked in small letters. Path and query stay percent-encoded in the request;
 * yuzde_coz and sorgu_degeri decode them when a caller needs it.
 */
#include "http_mesaj.hpp"

#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace benzetici {

namespace {

// Tested before each further read, so a head may pass it by up to one receive buffer (16384 bytes)
// and still be accepted if that read brings the empty line. The same limit applies to chunk-size
// and trailer lines.
constexpr std::size_t baslik_siniri = 64 * 1024;

// Changes ASCII letters only and ignores the locale, so other bytes, UTF-8 included, pass through
// untouched.
std::string kucuk(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return r;
}

// The result points into the caller's bytes, which must outlive it; a value of blanks only becomes
// empty.
std::string_view kirp_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Reads from the socket into `tampon` until it holds `gereken` bytes.
std::expected<void, std::string> en_az_oku(int soket, std::string& tampon, std::size_t gereken) {
  char parca[16384];
  // One receive may bring more than was asked for. The surplus stays in `tampon` for the next
  // step, and nothing is read when enough is already there.
  while (tampon.size() < gereken) {
    ssize_t n = ::recv(soket, parca, sizeof parca, 0);
    if (n < 0 && errno == EINTR) continue;
    // An orderly close (0) and an error, such as the receive timeout set in baglanti, end the
    // request alike.
    if (n <= 0) return std::unexpected(std::string("bağlantı istek bitmeden kapandı"));
    tampon.append(parca, static_cast<std::size_t>(n));
  }
  return {};
}

// Reads a line ending in CRLF starting at `bas`, fetching more bytes as
// needed. Returns the position after the CRLF.
std::expected<std::size_t, std::string> satir_sonu(int soket, std::string& tampon, std::size_t bas) {
  for (;;) {
    // Searching from `bas` again after each read finds a CRLF whose two bytes came in different
    // reads.
    auto p = tampon.find("\r\n", bas);
    if (p != std::string::npos) return p + 2;
    if (tampon.size() - bas > baslik_siniri) return std::unexpected(std::string("satır çok uzun"));
    // Asking for a single extra byte waits for any data at all, yet takes as much as one receive
    // delivers.
    auto r = en_az_oku(soket, tampon, tampon.size() + 1);
    if (!r) return std::unexpected(r.error());
  }
}

}  // namespace

std::optional<std::string> Istek::baslik(std::string_view ad) const {
  for (const auto& [a, d] : basliklar) {
    if (a == ad) return d;
  }
  return std::nullopt;
}

Govde Govde::metin(std::string baytlar) {
  Govde g;
  // The size has to be taken before the move below empties `baytlar`.
  g.boyut = baytlar.size();
  g.bellek = std::make_shared<const std::string>(std::move(baytlar));
  return g;
}

// Records path and size without opening the file; the bytes are read only while the answer is
// sent. Directories and other non-regular files are refused.
std::expected<Govde, std::string> Govde::disktan(const std::filesystem::path& yol) {
  struct stat st {};
  if (::stat(yol.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::unexpected(yol.string() + ": " + std::strerror(errno ? errno : ENOENT));
  }
  Govde g;
  g.dosya = yol;
  g.boyut = static_cast<std::uint64_t>(st.st_size);
  return g;
}

Yanit Yanit::json(int kod, std::string metin) { return duz(kod, std::move(metin), "application/json"); }

Yanit Yanit::duz(int kod, std::string metin, std::string icerik_turu) {
  Yanit y;
  y.kod = kod;
  y.basliklar.emplace_back("Content-Type", std::move(icerik_turu));
  y.govde = Govde::metin(std::move(metin));
  return y;
}

std::expected<Istek, std::string> istek_oku(int soket) {
  std::string tampon;
  // Head: everything up to the empty line.
  std::size_t bas_sonu = std::string::npos;
  char parca[16384];
  while ((bas_sonu = tampon.find("\r\n\r\n")) == std::string::npos) {
    if (tampon.size() > baslik_siniri) return std::unexpected(std::string("istek başlığı çok büyük"));
    ssize_t n = ::recv(soket, parca, sizeof parca, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Nothing received at all gives the empty error, on which baglanti closes quietly instead of
      // answering 400.
      if (tampon.empty()) return std::unexpected(std::string());
      return std::unexpected(std::string("bağlantı istek başlığı bitmeden kapandı"));
    }
    tampon.append(parca, static_cast<std::size_t>(n));
  }
  // A view into `tampon`, which must not change until every piece has been copied into `istek`.
  std::string_view bas(tampon.data(), bas_sonu);
  Istek istek;

  auto ilk_sonu = bas.find("\r\n");
  std::string_view ilk = bas.substr(0, ilk_sonu);
  auto b1 = ilk.find(' ');
  // The target lies between the first and the last space, so spaces inside it survive. A line with
  // a single space makes both positions equal and is refused.
  auto b2 = ilk.rfind(' ');
  if (b1 == std::string_view::npos || b2 == b1) return std::unexpected(std::string("bozuk istek satırı"));
  istek.yontem = std::string(ilk.substr(0, b1));
  std::string_view hedef = ilk.substr(b1 + 1, b2 - b1 - 1);
  if (auto s = hedef.find("://"); s != std::string_view::npos) {
    // absolute form: drop scheme and authority
    auto yol_bas = hedef.find('/', s + 3);
    hedef = yol_bas == std::string_view::npos ? std::string_view("/") : hedef.substr(yol_bas);
  }
  auto soru = hedef.find('?');
  istek.yol = std::string(hedef.substr(0, soru));
  if (soru != std::string_view::npos) istek.sorgu = std::string(hedef.substr(soru + 1));

  // A head without headers holds no CRLF, so the position starts at the end and the loop is
  // skipped.
  std::size_t konum = ilk_sonu == std::string_view::npos ? bas.size() : ilk_sonu + 2;
  while (konum < bas.size()) {
    auto son = bas.find("\r\n", konum);
    // The last header has no CRLF inside `bas`, because the cut was made before the empty line.
    if (son == std::string_view::npos) son = bas.size();
    std::string_view satir = bas.substr(konum, son - konum);
    konum = son + 2;
    auto iki = satir.find(':');
    if (iki == std::string_view::npos || iki == 0) return std::unexpected(std::string("bozuk başlık satırı"));
    istek.basliklar.emplace_back(kucuk(satir.substr(0, iki)), std::string(kirp_ows(satir.substr(iki + 1))));
  }

  // Body bytes that came along with the head; they are gone from the socket, so body reading must
  // start from here.
  std::string kalan = tampon.substr(bas_sonu + 4);

  // Such a client holds its body back until this interim answer, so it has to go out before the
  // body is awaited.
  if (auto beklenti = istek.baslik("expect"); beklenti && kucuk(*beklenti) == "100-continue") {
    static constexpr std::string_view devam = "HTTP/1.1 100 Continue\r\n\r\n";
    ::send(soket, devam.data(), devam.size(), MSG_NOSIGNAL);
  }

  // Chunked coding wins over content-length when both are present; with neither, the body stays
  // empty.
  auto aktarim = istek.baslik("transfer-encoding");
  if (aktarim && kucuk(*aktarim).find("chunked") != std::string::npos) {
    std::size_t i = 0;
    for (;;) {
      auto s = satir_sonu(soket, kalan, i);
      if (!s) return std::unexpected(s.error());
      // For a chunk of size 5 starting at 0, the line ends at 3, so the size text is 3 - 2 - 0 = 1
      // character. The data begins at 3 and the next size line at 3 + 5 + 2 = 10, past the chunk's
      // closing CRLF.
      std::string boy_metni = kalan.substr(i, *s - 2 - i);
      std::size_t boy = 0;
      try {
        // Conversion stops at the first character that is not a hex digit, so a chunk extension is
        // ignored: 1A;x gives 26.
        boy = std::stoull(boy_metni, nullptr, 16);
      } catch (...) {
        return std::unexpected(std::string("bozuk parça boyu"));
      }
      i = *s;
      if (boy == 0) {
        // trailers up to the empty line
        for (;;) {
          auto t = satir_sonu(soket, kalan, i);
          if (!t) return std::unexpected(t.error());
          // A line of just its CRLF is two bytes long and ends the trailers.
          bool bos = *t - i == 2;
          i = *t;
          if (bos) break;
        }
        break;
      }
      if (auto r = en_az_oku(soket, kalan, i + boy + 2); !r) return std::unexpected(r.error());
      istek.govde.append(kalan, i, boy);
      i += boy + 2;
    }
  } else if (auto uzunluk = istek.baslik("content-length")) {
    std::size_t boy = 0;
    try {
      boy = std::stoull(*uzunluk);
    } catch (...) {
      return std::unexpected(std::string("bozuk content-length"));
    }
    if (auto r = en_az_oku(soket, kalan, boy); !r) return std::unexpected(r.error());
    istek.govde = kalan.substr(0, boy);
  }
  return istek;
}

std::string durum_metni(int kod) {
  switch (kod) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    // Unlisted codes still get a phrase, which keeps the status line complete.
    default:
      return "Status";
  }
}

std::string yuzde_coz(std::string_view metin) {
  auto onaltilik = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string r;
  for (std::size_t i = 0; i < metin.size(); ++i) {
    // %41 becomes 4 * 16 + 1 = 65, the letter A. A percent sign without two hex digits after it,
    // as in %4 or %zz, is copied as it stands.
    if (metin[i] == '%' && i + 2 < metin.size()) {
      int a = onaltilik(metin[i + 1]), b = onaltilik(metin[i + 2]);
      if (a >= 0 && b >= 0) {
        r.push_back(static_cast<char>(a * 16 + b));
        i += 2;
        continue;
      }
    }
    r.push_back(metin[i]);
  }
  return r;
}

std::optional<std::string> sorgu_degeri(std::string_view sorgu, std::string_view ad) {
  while (!sorgu.empty()) {
    auto ve = sorgu.find('&');
    std::string_view parca = sorgu.substr(0, ve);
    auto esit = parca.find('=');
    // Names are decoded before comparing and the first match wins. In a=1&b, a gives 1, b gives an
    // empty text and c gives nullopt.
    if (yuzde_coz(parca.substr(0, esit)) == ad) {
      return esit == std::string_view::npos ? std::string() : yuzde_coz(parca.substr(esit + 1));
    }
    if (ve == std::string_view::npos) break;
    sorgu.remove_prefix(ve + 1);
  }
  return std::nullopt;
}

}  // namespace benzetici
