// The HTTP client against a bare loopback server that writes exact bytes:
// libcurl's in the Linux build, WinHTTP's in the Windows build under Wine.
#include "platform/http.hpp"

#include <gtest/gtest.h>

#include "ortak/http_kurallari.hpp"
#ifdef _WIN32
#include "destek/ham_sunucu_win.hpp"
#else
#include <curl/curl.h>
#include <sys/socket.h>

#include "destek/ham_sunucu.hpp"
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace {

using destek::HamSunucu;
using norel::platform::http::Bas;
using norel::platform::http::Hata;
using norel::platform::http::Istek;
using norel::platform::http::Istemci;
using norel::platform::http::Yontem;

// `Hata::curl_kodu` of the failures the tests look at: curl's code on Linux,
// WinHTTP's on Windows (0 where the client ends the transfer itself).
struct Kodlar {
  // Both definitions of kKod below fill these by position, so the order timeout, redirect limit,
  // body cap has to stay the same in the two branches.
  int zaman_asimi, cok_yonlendirme, govde_siniri;
};
#ifdef _WIN32
constexpr Kodlar kKod{12002, 12156, 0};  // ERROR_WINHTTP_TIMEOUT, ERROR_WINHTTP_REDIRECT_FAILED
#else
constexpr Kodlar kKod{CURLE_OPERATION_TIMEDOUT, CURLE_TOO_MANY_REDIRECTS, CURLE_FILESIZE_EXCEEDED};
#endif

// Blocks until the client closes its end, so the server says nothing more.
void sessiz_bekle(int soket) {
  // The byte read is thrown away. recv gives 0 once the peer has closed and a negative value on an
  // error, and either ends the loop. While a handler sits here its connection stays open and
  // silent, which is what the timeout tests need: a handler that returns at once gives the client
  // a closed connection instead.
  char c;
  while (::recv(soket, &c, 1, 0) > 0) {
  }
}

// With no argument the client runs under the account preset, so the tests that pass nothing also
// get its same-origin redirect rule and its body cap. Tests about other limits or the update rule
// pass their own settings.
Istemci istemci(norel::platform::http::Ayarlar ayarlar = norel::platform::http::hesap_ayarlari()) {
  auto i = Istemci::kur(ayarlar);
  EXPECT_TRUE(i.has_value());
  return std::move(*i);
}

// std::tolower is undefined for negative values other than EOF, and a byte of "ş" is negative
// where char is signed, hence the detour through unsigned char.
std::string kucuk(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(Http, PostYalnizVerilenBasliklariVeGovdeyiGonderir) {
  HamSunucu sunucu([](int s, const std::string&) {
    // The odd spacing around "iki" and the mixed case of the names are deliberate: the value has
    // to come back trimmed, lookups have to ignore case, and the stored name has to be lower case.
    HamSunucu::yaz(s, "HTTP/1.1 201 Created\r\nETag: \"abc\"\r\nX-Bir:  iki \r\nContent-Length: 5\r\n\r\nmerha");
  });
  Istek istek{sunucu.adres() + "/api/launcher/jeton", Yontem::post, {"content-type: application/json"}, R"({"a":"ş"})"};
  auto y = istemci().gonder(istek);
  ASSERT_TRUE(y.has_value()) << y.error().aciklama;
  EXPECT_EQ(y->bas.durum, 201);
  EXPECT_EQ(y->bas.neden, "Created");
  EXPECT_EQ(y->bas.baslik("etag"), "\"abc\"");
  EXPECT_EQ(y->bas.baslik("X-BIR"), "iki");
  ASSERT_FALSE(y->bas.basliklar.empty());
  EXPECT_EQ(y->bas.basliklar[0].first, "etag");
  EXPECT_EQ(y->govde, "merha");

  const auto istekler = sunucu.istekler();
  ASSERT_EQ(istekler.size(), 1u);
  const std::string& ham = istekler[0];
  EXPECT_TRUE(ham.starts_with("POST /api/launcher/jeton HTTP/1.1\r\n")) << ham;
  // The body is compared as bytes straight after the blank line, so the two UTF-8 bytes of "ş"
  // must arrive unchanged, with nothing added behind the closing brace.
  EXPECT_TRUE(ham.ends_with("\r\n\r\n" + std::string(R"({"a":"ş"})"))) << ham;
  // The + 2 keeps the line break of the last header. Each header can then be searched as a whole
  // line between two breaks, whichever place it has in the head.
  const std::string bas = kucuk(ham.substr(0, ham.find("\r\n\r\n") + 2));
  EXPECT_NE(bas.find("\r\ncontent-type: application/json\r\n"), std::string::npos) << bas;
  EXPECT_NE(bas.find("\r\naccept: */*\r\n"), std::string::npos) << bas;
  // These are headers an HTTP library may add on its own. The leading line break and the trailing
  // colon pin the match to a complete header name, so "accept-encoding" is not confused with the
  // "accept" line that is expected above.
  for (const char* yasak : {"user-agent", "cookie", "authorization", "expect", "accept-encoding"}) {
    EXPECT_EQ(bas.find(std::string("\r\n") + yasak + ":"), std::string::npos) << yasak << " in " << bas;
  }
}

TEST(Http, BuyukPostGovdesiExpectOlmadanGider) {
  HamSunucu sunucu(
      [](int s, const std::string&) { HamSunucu::yaz(s, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"); });
  // libcurl by itself adds "Expect: 100-continue" to a large HTTP/1.1 POST and then waits for an
  // interim answer. The server here sends just the final 200, so the body has to be big enough to
  // provoke that header if the client did not suppress it.
  const std::string govde(2 * 1024 * 1024, 'x');
  auto y = istemci().gonder({sunucu.adres() + "/", Yontem::post, {"content-type: application/json"}, govde});
  ASSERT_TRUE(y.has_value()) << y.error().aciklama;
  ASSERT_EQ(sunucu.istekler().size(), 1u);
  EXPECT_TRUE(sunucu.istekler()[0].ends_with(govde));
  // Searching the whole raw request is enough, since a body made of "x" alone cannot contain the
  // header name.
  EXPECT_EQ(kucuk(sunucu.istekler()[0]).find("expect:"), std::string::npos);
}

// The raw server answers one request per connection, so redirect answers say
// so: otherwise curl may send the next request down a connection the server
// is closing and fail on the reset instead of on what the test is about.
TEST(Http, YonlendirmeleriIzlerVeSonBasiBildirir) {
  // The first answer carries a body and a header of its own, so that the checks below can tell
  // whether anything of the intermediate hop leaks into the result: "abc" must not precede "ok",
  // and X-Ara must be gone from the head.
  HamSunucu sunucu([](int s, const std::string& istek) {
    if (istek.starts_with("GET /ilk ")) {
      HamSunucu::yaz(
          s, "HTTP/1.1 302 Found\r\nLocation: /son\r\nX-Ara: 1\r\nConnection: close\r\nContent-Length: 3\r\n\r\nabc");
    } else {
      HamSunucu::yaz(s, "HTTP/1.1 200 OK\r\nX-Son: 2\r\nContent-Length: 2\r\n\r\nok");
    }
  });
  auto y = istemci().gonder({sunucu.adres() + "/ilk"});
  ASSERT_TRUE(y.has_value()) << y.error().aciklama;
  EXPECT_EQ(y->bas.durum, 200);
  EXPECT_EQ(y->govde, "ok");
  EXPECT_EQ(y->bas.baslik("x-son"), "2");
  EXPECT_FALSE(y->bas.baslik("x-ara").has_value());
  EXPECT_EQ(sunucu.istekler().size(), 2u);
}

TEST(Http, BitmeyenYonlendirmelerBastanOnceBasarisizOlur) {
  HamSunucu sunucu([](int s, const std::string&) {
    // The target is the requested path itself, so the chain can end only through the client's
    // redirect limit.
    HamSunucu::yaz(s, "HTTP/1.1 302 Found\r\nLocation: /yine\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
  });
  auto y = istemci().gonder({sunucu.adres() + "/yine"});
  ASSERT_FALSE(y.has_value());
  // Redirect heads do not count as the answer's head. Running out of redirects is therefore
  // reported as the request stage, not the body stage, and not the stage used for a refused
  // redirect target.
  EXPECT_EQ(y.error().asama, Hata::Asama::istek);
  EXPECT_EQ(y.error().curl_kodu, kKod.cok_yonlendirme) << y.error().aciklama;
  EXPECT_EQ(sunucu.istekler().size(), 11u);  // the first request and ten redirects
}

// The request each hop sends: the method and path of the first line, and the body.
std::string istek_ozeti(const std::string& ham) {
  // "POST /son HTTP/1.1", its headers and the body {"a":1} become "POST /son|{"a":1}". The + 4
  // steps over the blank line, and a request without a body leaves nothing after the bar, as in
  // "GET /son|".
  const std::string ilk = ham.substr(0, ham.find(" HTTP/"));
  const auto bas_sonu = ham.find("\r\n\r\n");
  return ilk + "|" + (bas_sonu == std::string::npos ? "" : ham.substr(bas_sonu + 4));
}

TEST(Http, HesapKuralindaBaskaKokeYonlendirmeOrayaHicbirSeyGondermez) {
  // One target server outlives the whole loop, so its request list gathers what any of the five
  // status codes might have sent, and the single check after the loop covers them together. It
  // shares the host with the first server and differs in port, which is already another origin.
  HamSunucu baska([](int s, const std::string&) {
    HamSunucu::yaz(s, "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n{\"ok\":true}");
  });
  for (int kod : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(kod);
    HamSunucu sunucu([&](int s, const std::string&) {
      HamSunucu::yaz(s, "HTTP/1.1 " + std::to_string(kod) + " Yonlendirme\r\nLocation: " + baska.adres() +
                            "/api/launcher/jeton\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    });
    auto y = istemci().gonder({sunucu.adres() + "/api/launcher/jeton",
                               Yontem::post,
                               {"content-type: application/json"},
                               R"({"sifre":"gizli"})"});
    ASSERT_FALSE(y.has_value());
    EXPECT_EQ(y.error().asama, Hata::Asama::yonlendirme);
    // The status and the reason phrase in the text come from the refused redirect answer, so the
    // message shows which kind of redirect was met.
    EXPECT_EQ(y.error().aciklama,
              "başka bir sunucuya yönlendirme izlenmedi (HTTP " + std::to_string(kod) + " Yonlendirme)");
    EXPECT_EQ(sunucu.istekler().size(), 1u);
  }
  EXPECT_TRUE(baska.istekler().empty());
}

// 307 and 308 repeat the method and the body, while 301, 302 and 303 turn the POST into a GET
// without one. The second recorded request is compared as a summary, so a body left on a GET would
// show up after the bar.
TEST(Http, AyniKokYonlendirmeleriGovdeyiTarayicilarGibiYinelerYaDaBirakir) {
  struct Durum {
    int kod;
    std::string ikinci;  // what the second request is
  };
  const std::vector<Durum> durumlar = {
      {307, "POST /son|{\"a\":1}"}, {308, "POST /son|{\"a\":1}"}, {301, "GET /son|"},
      {302, "GET /son|"},           {303, "GET /son|"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.kod);
    // The handler holds the table row by reference. That works because the server is created and
    // destroyed within one pass of the loop.
    HamSunucu sunucu([&](int s, const std::string& istek) {
      if (istek.starts_with("POST /ilk ")) {
        HamSunucu::yaz(s, "HTTP/1.1 " + std::to_string(d.kod) +
                              " X\r\nLocation: /son\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
      } else {
        HamSunucu::yaz(s, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
      }
    });
    auto y =
        istemci().gonder({sunucu.adres() + "/ilk", Yontem::post, {"content-type: application/json"}, R"({"a":1})"});
    ASSERT_TRUE(y.has_value()) << y.error().aciklama;
    EXPECT_EQ(y->govde, "ok");
    const auto istekler = sunucu.istekler();
    ASSERT_EQ(istekler.size(), 2u);
    EXPECT_EQ(istek_ozeti(istekler[1]), d.ikinci);
  }
}

// The counterpart of the account rule: with the update preset a redirect to another origin is
// followed, and the second server must see a complete GET for the redirected path.
TEST(Http, GuncellemeIstemcisiBaskaSunucularaYonlendirmeyiIzler) {
  HamSunucu baska(
      [](int s, const std::string&) { HamSunucu::yaz(s, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nliste"); });
  HamSunucu sunucu([&](int s, const std::string&) {
    HamSunucu::yaz(s, "HTTP/1.1 302 Found\r\nLocation: " + baska.adres() +
                          "/patch/\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
  });
  auto y = istemci(norel::platform::http::guncelleme_ayarlari({})).gonder({sunucu.adres() + "/patch/"});
  ASSERT_TRUE(y.has_value()) << y.error().aciklama;
  EXPECT_EQ(y->govde, "liste");
  ASSERT_EQ(baska.istekler().size(), 1u);
  EXPECT_TRUE(baska.istekler()[0].starts_with("GET /patch/ HTTP/1.1\r\n"));
}

TEST(Http, YonlendirmeKurallari) {
  using norel::platform::http::Yonlendirme;
  struct Durum {
    const char* nereden;
    const char* nereye;
    bool ayni_koken_izler;  // under the account API's rule
    bool guvenli_izler;     // under the update's rule
  };
  // Rows differ in scheme, host or port to show which part decides. A missing port counts as the
  // scheme's default, so https with :443 is the same origin as https without it. A step from
  // http:8080 to plain https is refused by the account rule, since the ports 8080 and 443 are
  // neither equal nor both defaults. The update rule accepts another host or port, but not a step
  // from https down to http or a target outside the two schemes. No row is allowed by the account
  // rule and refused by the update rule.
  const std::vector<Durum> durumlar = {
      {"https://norelvivoze.com/api/launcher/jeton", "https://norelvivoze.com/api/launcher/jeton2", true, true},
      {"https://norelvivoze.com/a", "https://NorelVivoze.COM:443/b", true, true},
      {"HTTPS://norelvivoze.com/a", "https://norelvivoze.com/b", true, true},
      {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/b?c=d", true, true},
      {"http://norelvivoze.com/a", "http://norelvivoze.com:80/b", true, true},
      {"https://norelvivoze.com/a", "http://norelvivoze.com/a", false, false},
      {"https://norelvivoze.com:8443/a", "http://norelvivoze.com:8443/a", false, false},
      {"https://norelvivoze.com/a", "http://cdn.norelvivoze.com/a", false, false},
      // Up to https on the same host: the default ports, or the same port.
      {"http://norelvivoze.com/a", "https://norelvivoze.com/a", true, true},
      {"http://NorelVivoze.com:80/a", "https://norelvivoze.com:443/b", true, true},
      {"http://127.0.0.1:8443/a", "https://127.0.0.1:8443/a", true, true},
      {"http://norelvivoze.com/a", "https://norelvivoze.com:8443/a", false, true},
      {"http://127.0.0.1:8080/a", "https://127.0.0.1/a", false, true},
      {"http://norelvivoze.com:8080/a", "https://norelvivoze.com/a", false, true},
      {"http://norelvivoze.com/a", "https://cdn.norelvivoze.com/a", false, true},
      {"http://norelvivoze.com/a", "https://norelvivoze.com.evil.test/a", false, true},
      {"https://norelvivoze.com/a", "http://norelvivoze.com:443/a", false, false},
      {"https://norelvivoze.com/a", "https://cdn.norelvivoze.com/a", false, true},
      {"https://norelvivoze.com/a", "https://norelvivoze.com:444/a", false, true},
      {"http://127.0.0.1:8080/a", "http://127.0.0.1:8081/a", false, true},
      {"http://127.0.0.1:8080/a", "http://localhost:8080/a", false, true},
      {"https://norelvivoze.com/a", "ftp://norelvivoze.com/a", false, false},
      {"https://norelvivoze.com/a", "file:///etc/passwd", false, false},
      {"https://norelvivoze.com/a", "bir adres değil", false, false},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::string(d.nereden) + " -> " + d.nereye);
    // The function returns the reason for a refusal and an empty optional when the redirect may be
    // followed, so the columns are compared with the negated has_value. The reason is printed when
    // a row fails.
    const auto ayni = norel::platform::http::yonlendirme_engeli(d.nereden, d.nereye, Yonlendirme::ayni_koken);
    const auto guvenli = norel::platform::http::yonlendirme_engeli(d.nereden, d.nereye, Yonlendirme::guvenli);
    EXPECT_EQ(!ayni.has_value(), d.ayni_koken_izler) << ayni.value_or("");
    EXPECT_EQ(!guvenli.has_value(), d.guvenli_izler) << guvenli.value_or("");
  }
  EXPECT_EQ(norel::platform::http::yonlendirme_engeli("https://a.test/", "http://a.test/", Yonlendirme::guvenli),
            "güvenli bağlantıdan (https) şifresiz bağlantıya (http) yönlendirme izlenmedi");
}

// A body cap at the head (announced length), during the body (no length, or
// a false one) and exactly at the cap.
TEST(Http, GovdeSiniri) {
  norel::platform::http::Ayarlar ayarlar = norel::platform::http::hesap_ayarlari();
  // The small cap keeps the table readable: 1000 bytes pass and byte 1001 fails.
  ayarlar.govde_siniri = 1000;
  struct Durum {
    const char* ad;
    std::string yanit;
    bool sonsuz;  // then keep sending until the client goes
    bool kabul;
  };
  const std::string bin(1000, 'a');
  // The oversized lengths are announced by servers that keep sending, so those transfers end
  // because the client leaves. The length beyond 64 bits has to count as over the cap and not as
  // unknown or zero. In the row with one byte over, no length is announced, so the excess can be
  // noticed only while counting the body.
  const std::vector<Durum> durumlar = {
      {"exactly the cap", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + bin, false, true},
      {"announced over the cap", "HTTP/1.1 200 OK\r\nContent-Length: 1001\r\n\r\n", true, false},
      {"announced beyond 64 bits", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", true, false},
      {"one byte over without a length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + bin + "b", false, false},
      {"endless without a length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", true, false},
      {"endless chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", true, false},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    const bool parcali = d.yanit.find("chunked") != std::string::npos;
    HamSunucu sunucu([&](int s, const std::string&) {
      HamSunucu::yaz(s, d.yanit);
      // Chunk sizes are hexadecimal: "100" announces the 256 bytes that follow. A decimal reading
      // would make the framing invalid, and the transfer would fail for a reason other than the
      // cap.
      const std::string parca = parcali ? "100\r\n" + std::string(256, 'z') + "\r\n" : std::string(4096, 'z');
      // send stops returning a positive count once the client has gone, which ends the handler.
      // MSG_NOSIGNAL keeps a write to the closed connection from raising SIGPIPE, which would end
      // the test process on Linux.
      while (d.sonsuz && ::send(s, parca.data(), static_cast<int>(parca.size()), MSG_NOSIGNAL) > 0) {
      }
    });
    auto y = istemci(ayarlar).gonder({sunucu.adres() + "/"});
    if (d.kabul) {
      ASSERT_TRUE(y.has_value()) << y.error().aciklama;
      EXPECT_EQ(y->govde, bin);
      continue;
    }
    ASSERT_FALSE(y.has_value());
    // Going over the cap is a body-stage failure even when the announced length alone gave it
    // away, so a caller can tell it from an answer that never came.
    EXPECT_EQ(y.error().asama, Hata::Asama::govde);
    EXPECT_EQ(y.error().curl_kodu, kKod.govde_siniri);
    EXPECT_EQ(y.error().aciklama, "yanıt çok büyük (1000 bayt sınırı aşıldı)");
  }
  // The unit follows the limit: 1000 above is written in bytes, while these two constants are
  // written in whole MiB.
  EXPECT_EQ(norel::platform::http::sinir_aciklamasi(norel::platform::http::kHesapGovdeSiniri),
            "yanıt çok büyük (1 MiB sınırı aşıldı)");
  EXPECT_EQ(norel::platform::http::sinir_aciklamasi(norel::platform::http::kYamaListesiSiniri),
            "yanıt çok büyük (256 MiB sınırı aşıldı)");
}

// A refused status goes first: the receiver sees the head of an answer
// announced over the cap and may refuse it for its status.
TEST(Http, AliciSinirUygulanmadanOnceBasiGorur) {
  // 5000000 bytes is above the account cap of 1 MiB. With the cap applied first, the stage below
  // would be the body stage and the callback would not have seen 503.
  HamSunucu sunucu([](int s, const std::string&) {
    HamSunucu::yaz(s, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 5000000\r\n\r\n");
  });
  long gorulen = 0;
  norel::platform::http::Alici alici;
  alici.bas = [&](const norel::platform::http::Bas& b) {
    gorulen = b.durum;
    // Returning false ends the transfer, and the error then names the receiver as the stage that
    // stopped it.
    return false;
  };
  auto b = istemci().akit({sunucu.adres() + "/"}, alici);
  ASSERT_FALSE(b.has_value());
  EXPECT_EQ(b.error().asama, Hata::Asama::alici);
  EXPECT_EQ(gorulen, 503);
}

// An error status with a complete body counts as a successful transfer, so callers have to look at
// the status themselves. The body stays readable for them, and the description is built from the
// code and the server's reason phrase.
TEST(Http, HataDurumuAktarimHatasiDegilYanittir) {
  HamSunucu sunucu([](int s, const std::string&) {
    HamSunucu::yaz(s, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 4\r\n\r\nyok!");
  });
  auto y = istemci().gonder({sunucu.adres() + "/"});
  ASSERT_TRUE(y.has_value()) << y.error().aciklama;
  EXPECT_EQ(y->bas.durum, 503);
  EXPECT_EQ(y->govde, "yok!");
  EXPECT_EQ(norel::platform::http::durum_aciklamasi(y->bas), "HTTP 503 Service Unavailable");
}

struct AsamaDurumu {
  const char* ad;
  // A row that gives an address leaves the handler null, because no server is started for it.
  std::string adres;  // empty: the server's address
  HamSunucu::Cevapci cevapci;
  Hata::Asama asama;
};

TEST(Http, HatalarBasinGelipGelmediginiSoyler) {
  // A port that was free a moment ago: nothing listens there any more.
  std::string kapali;
  {
    HamSunucu gecici([](int, const std::string&) {});
    kapali = gecici.adres() + "/";
  }
  // The stage changes when the final head has arrived. A refused connection, an unusable address
  // or a close without an answer belongs to the request stage. Once a 200 head is in, a body that
  // ends early belongs to the body stage, such as "yarim" with 5 of 100 bytes, or none of 10.
  const std::vector<AsamaDurumu> durumlar = {
      {"refused", kapali, nullptr, Hata::Asama::istek},
      {"not an address", "bu bir adres değil", nullptr, Hata::Asama::istek},
      {"other scheme", "file:///etc/hostname", nullptr, Hata::Asama::istek},
      {"closed without answer", "", [](int, const std::string&) {}, Hata::Asama::istek},
      {"short body", "",
       [](int s, const std::string&) { HamSunucu::yaz(s, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nyarim"); },
       Hata::Asama::govde},
      {"no body at all", "",
       [](int s, const std::string&) { HamSunucu::yaz(s, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n"); },
       Hata::Asama::govde},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // The optional lets the server start just for the rows that need one, while still living until
    // the checks at the end of the pass.
    std::optional<HamSunucu> sunucu;
    std::string adres = d.adres;
    if (adres.empty()) {
      sunucu.emplace(d.cevapci);
      adres = sunucu->adres() + "/";
    }
    auto y = istemci().gonder({adres});
    ASSERT_FALSE(y.has_value());
    EXPECT_EQ(y.error().asama, d.asama);
    EXPECT_FALSE(y.error().aciklama.empty());
  }
}

TEST(Http, ToplamSureSiniriBastanOnceVeSonra) {
  norel::platform::http::Ayarlar kisa;
  // This limits the transfer as a whole. The first block never gets a head and the second stalls
  // after 3 of 10 bytes, so the same limit shows up once as a request failure and once as a body
  // failure.
  kisa.toplam_sure = std::chrono::milliseconds(1500);
  {
    HamSunucu sunucu([](int s, const std::string&) { sessiz_bekle(s); });
    auto y = istemci(kisa).gonder({sunucu.adres() + "/"});
    ASSERT_FALSE(y.has_value());
    EXPECT_EQ(y.error().asama, Hata::Asama::istek);
    EXPECT_EQ(y.error().curl_kodu, kKod.zaman_asimi);
    // The arrow is the separator that zincir puts between causes, so finding it shows that the
    // description carries an underlying reason as well as the outer one.
    EXPECT_NE(y.error().aciklama.find(" <- "), std::string::npos) << y.error().aciklama;
  }
  {
    HamSunucu sunucu([](int s, const std::string&) {
      HamSunucu::yaz(s, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
      sessiz_bekle(s);
    });
    auto y = istemci(kisa).gonder({sunucu.adres() + "/"});
    ASSERT_FALSE(y.has_value());
    EXPECT_EQ(y.error().asama, Hata::Asama::govde);
  }
}

TEST(Http, AliciParcalariSirasiylaAlirVeDurdurabilir) {
  const std::string govde(300000, 'z');
  HamSunucu sunucu([&](int s, const std::string&) {
    HamSunucu::yaz(s, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(govde.size()) + "\r\n\r\n" + govde);
  });
  {
    std::string toplanan;
    long gorulen_durum = 0;
    norel::platform::http::Alici alici;
    alici.bas = [&](const norel::platform::http::Bas& b) {
      gorulen_durum = b.durum;
      // Accepts the head only while nothing has been collected. If a piece of the body were
      // delivered before the head, this would return false and the transfer would fail.
      return toplanan.empty();
    };
    alici.parca = [&](std::string_view p) {
      toplanan.append(p);
      return true;
    };
    auto b = istemci().akit({sunucu.adres() + "/"}, alici);
    ASSERT_TRUE(b.has_value()) << b.error().aciklama;
    EXPECT_EQ(gorulen_durum, 200);
    EXPECT_EQ(toplanan, govde);
  }
  {
    std::size_t alinan = 0;
    norel::platform::http::Alici alici;
    alici.parca = [&](std::string_view p) {
      alinan += p.size();
      // The first piece may already be larger than 1000, so the exact amount received is not
      // fixed. What must hold is that the transfer stops before the full 300000 bytes, which a
      // client that gathered the body before handing it over would not manage.
      return alinan < 1000;
    };
    auto b = istemci().akit({sunucu.adres() + "/"}, alici);
    ASSERT_FALSE(b.has_value());
    EXPECT_EQ(b.error().asama, Hata::Asama::alici);
    EXPECT_LT(alinan, govde.size());
  }
  {
    bool parca_geldi = false;
    norel::platform::http::Alici alici;
    // A refusal at the head must keep body bytes from the receiver even though the server sends
    // them right behind it.
    alici.bas = [](const norel::platform::http::Bas&) { return false; };
    alici.parca = [&](std::string_view) { return parca_geldi = true; };
    auto b = istemci().akit({sunucu.adres() + "/"}, alici);
    ASSERT_FALSE(b.has_value());
    EXPECT_EQ(b.error().asama, Hata::Asama::alici);
    EXPECT_FALSE(parca_geldi);
  }
}

// A Location read against the current address as browsers read it.
TEST(Http, LocationGecerliAdreseGoreOkunur) {
  struct Durum {
    const char* taban;
    const char* konum;
    std::optional<std::string> beklenen;
  };
  // A relative path replaces the part after the last slash: "/x/y" with "../z?k=2#parca" goes
  // through "/x/../z" to "/z?k=2", and the fragment is dropped. Surplus ".." steps stop at the
  // root. An empty Location keeps the address with its query, and "//b.test/y" keeps just the
  // scheme. Characters outside the URL alphabet are escaped as UTF-8 bytes, so "ş" becomes %C5%9F.
  // A base that is not absolute gives no address.
  const std::vector<Durum> durumlar = {
      {"http://a.test:8080/x/y?q=1", "/son", "http://a.test:8080/son"},
      {"http://a.test/x/y?q=1", "z", "http://a.test/x/z"},
      {"http://a.test/x/y", "../z?k=2#parca", "http://a.test/z?k=2"},
      {"http://a.test/x/y/", "./z/../w", "http://a.test/x/y/w"},
      {"http://a.test/x/y?q=1", "?r=2", "http://a.test/x/y?r=2"},
      {"http://a.test/x/y?q=1", "", "http://a.test/x/y?q=1"},
      {"http://a.test", "z", "http://a.test/z"},
      {"https://a.test/x", "//b.test/y", "https://b.test/y"},
      {"https://a.test/x", "http://b.test", "http://b.test/"},
      {"http://a.test/x", "/ş ü", "http://a.test/%C5%9F%20%C3%BC"},
      {"http://a.test/x", "/../../a", "http://a.test/a"},
      {"/goreli", "/son", std::nullopt},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::string(d.taban) + " + " + d.konum);
    EXPECT_EQ(norel::ortak::http::ic::konumu_coz(d.taban, d.konum), d.beklenen);
  }
}

// A redirect out of http and https is refused before anything goes there,
// under the update's rule too.
TEST(Http, BaskaSemayaYonlendirmeReddedilir) {
  for (const char* hedef : {"ftp://127.0.0.1/liste", "file:///etc/passwd"}) {
    SCOPED_TRACE(hedef);
    HamSunucu sunucu([&](int s, const std::string&) {
      HamSunucu::yaz(s, std::string("HTTP/1.1 302 Found\r\nLocation: ") + hedef +
                            "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    });
    auto y = istemci(norel::platform::http::guncelleme_ayarlari({})).gonder({sunucu.adres() + "/patch/"});
    ASSERT_FALSE(y.has_value());
    EXPECT_EQ(y.error().asama, Hata::Asama::yonlendirme);
    // Such a target is reported as an invalid redirect address, not with the text used for a step
    // from https down to http.
    EXPECT_EQ(y.error().aciklama, "yönlendirme adresi geçersiz (HTTP 302 Found)");
  }
}

// No byte for the silence limit fails the transfer, before the head and in
// the body alike; bytes that keep coming slowly do not.
TEST(Http, SessizlikSiniri) {
  norel::platform::http::Ayarlar ayarlar;
  // The clock of this limit restarts with arriving bytes, unlike toplam_sure, which counts the
  // whole transfer.
  ayarlar.sessizlik_suresi = std::chrono::seconds(1);
  {
    HamSunucu sunucu([](int s, const std::string&) { sessiz_bekle(s); });
    auto y = istemci(ayarlar).gonder({sunucu.adres() + "/"});
    ASSERT_FALSE(y.has_value());
    EXPECT_EQ(y.error().asama, Hata::Asama::istek);
    EXPECT_EQ(y.error().curl_kodu, kKod.zaman_asimi) << y.error().aciklama;
  }
  {
    HamSunucu sunucu([](int s, const std::string&) {
      HamSunucu::yaz(s, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
      sessiz_bekle(s);
    });
    auto y = istemci(ayarlar).gonder({sunucu.adres() + "/"});
    ASSERT_FALSE(y.has_value());
    EXPECT_EQ(y.error().asama, Hata::Asama::govde);
    EXPECT_EQ(y.error().curl_kodu, kKod.zaman_asimi) << y.error().aciklama;
  }
  {
    HamSunucu sunucu([](int s, const std::string&) {
      HamSunucu::yaz(s, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n");
      // The loop leaves at "s", so "yava" is sent, the 4 bytes announced. With 400 ms before each
      // byte the body takes about 1.6 seconds, longer than the 1 second limit, while no single gap
      // reaches it.
      for (char c : std::string("yavas")) {
        if (c == 's') break;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        HamSunucu::yaz(s, std::string(1, c));
      }
    });
    auto y = istemci(ayarlar).gonder({sunucu.adres() + "/"});
    ASSERT_TRUE(y.has_value()) << y.error().aciklama;
    EXPECT_EQ(y->govde, "yava");
  }
}

// A large chunked body reaches the receiver in pieces no larger than the
// client's piece size: the client keeps none of it.
TEST(Http, BuyukGovdeSinirliParcalarlaAkar) {
  constexpr std::size_t kParca = 64 * 1024;
  constexpr int kParcaSayisi = 512;  // 32 MiB
  HamSunucu sunucu([&](int s, const std::string&) {
    HamSunucu::yaz(s, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    const std::string govde(kParca, 'q');
    char boyut[32];
    // 65536 is written as "10000" in hexadecimal, the form a chunk header needs.
    std::snprintf(boyut, sizeof boyut, "%zx\r\n", kParca);
    for (int i = 0; i < kParcaSayisi; ++i) HamSunucu::yaz(s, boyut + govde + "\r\n");
    // The zero-sized chunk marks the regular end of the body. Without it the client would have to
    // treat the closed connection as a body cut short.
    HamSunucu::yaz(s, "0\r\n\r\n");
  });
  norel::platform::http::Ayarlar ayarlar = norel::platform::http::indirme_ayarlari({});
  std::uint64_t toplam = 0;
  std::size_t en_buyuk = 0, adet = 0;
  norel::platform::http::Alici alici;
  alici.parca = [&](std::string_view p) {
    toplam += p.size();
    en_buyuk = std::max(en_buyuk, p.size());
    ++adet;
    // A byte other than "q" stops the transfer, so chunk headers or line breaks that leaked into
    // the data would fail the test without the 32 MiB being stored.
    return p.find_first_not_of('q') == std::string_view::npos;
  };
  auto b = istemci(ayarlar).akit({sunucu.adres() + "/"}, alici);
  ASSERT_TRUE(b.has_value()) << b.error().aciklama;
  EXPECT_EQ(toplam, std::uint64_t{kParca} * kParcaSayisi);
  EXPECT_LE(en_buyuk, static_cast<std::size_t>(*ayarlar.parca_boyutu));
  // A client that collected the body first would deliver it in one or a few huge pieces. More than
  // 100 pieces means an average below about 330 KiB.
  EXPECT_GT(adet, 100u);
}

TEST(Http, ZincirNedenleriBirlestirirBoslariAtlar) {
  EXPECT_EQ(norel::platform::http::zincir({"dış", "", "iç"}), "dış <- iç");
  EXPECT_EQ(norel::platform::http::zincir({}), "");
}

// A stop request ends a transfer that has stalled half-way, passed to the
// download preset or through the thread's scope that the account preset
// picks up; a client already stopped sends nothing.
TEST(Http, DurdurmaIstegiTikananAktarimiBitirir) {
  // Declared before the server because its handler reads the flag, so the flag has to outlive it.
  std::atomic<bool> bitir{false};
  HamSunucu sunucu([&](int s, const std::string&) {
    HamSunucu::yaz(s, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nbaslangic");
    // Keeps the connection open and quiet for up to 15 seconds after 9 of the 100000 announced
    // bytes, looking at the flag every 50 ms.
    for (int i = 0; i < 300 && !bitir; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  std::stop_source durdur;
  std::promise<void> ilk_parca;
  std::optional<norel::platform::http::HttpSonuc<Bas>> sonuc;
  std::thread is([&] {
    auto istemci = Istemci::kur(norel::platform::http::indirme_ayarlari(durdur.get_token()));
    ASSERT_TRUE(istemci.has_value());
    norel::platform::http::Alici alici;
    bool ilk = true;
    alici.parca = [&](std::string_view) {
      // A promise can be fulfilled once, and a second set_value would throw, so the exchange lets
      // just the first piece signal. That signal makes the stop request fall in the middle of the
      // body and not before the transfer began.
      if (std::exchange(ilk, false)) ilk_parca.set_value();
      return true;
    };
    sonuc = istemci->akit(Istek{.adres = sunucu.adres()}, alici);
  });
  ilk_parca.get_future().wait();
  const auto once = std::chrono::steady_clock::now();
  durdur.request_stop();
  // The result is written by the other thread, so it may be read only after this join.
  is.join();
  // Five seconds is well below the 15 the handler would hold the connection, so passing shows that
  // the stop request ended the transfer and not the server's close.
  EXPECT_LT(std::chrono::steady_clock::now() - once, std::chrono::seconds(5));
  // Releases the handler, which would otherwise sleep on through the rest of its 15 seconds.
  bitir = true;
  ASSERT_TRUE(sonuc.has_value());
  ASSERT_FALSE(sonuc->has_value());
  EXPECT_EQ(sonuc->error().asama, Hata::Asama::durduruldu);

  // The account preset stops with the scope of its thread, and never
  // outside any.
  {
    const norel::platform::http::DurdurmaKapsami kapsam(durdur.get_token());
    // The token was stopped earlier in the test, so a preset built inside the scope must already
    // report the request. After the scope ends, a new preset holds a token that cannot be stopped,
    // which shows that the scope took its token away again.
    EXPECT_TRUE(norel::platform::http::hesap_ayarlari().durdurma.stop_requested());
  }
  EXPECT_FALSE(norel::platform::http::hesap_ayarlari().durdurma.stop_possible());
  norel::platform::http::Ayarlar ayarlar;
  ayarlar.durdurma = durdur.get_token();
  auto istemci = Istemci::kur(ayarlar);
  ASSERT_TRUE(istemci.has_value());
  // Counted beforehand because the stalled transfer has already left a request. An unchanged count
  // afterwards means the stopped client never reached the server with one.
  const auto istek_sayisi = sunucu.istekler().size();
  auto y = istemci->gonder(Istek{.adres = sunucu.adres()});
  ASSERT_FALSE(y.has_value());
  EXPECT_EQ(y.error().asama, Hata::Asama::durduruldu);
  EXPECT_EQ(sunucu.istekler().size(), istek_sayisi);
}

}  // namespace
