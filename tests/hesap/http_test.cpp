// The HTTP client against a bare loopback server that writes exact bytes.
#include "ortak/http.hpp"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstdlib>

#include "ham_sunucu.hpp"

namespace {

using hesap_test::HamSunucu;
using ortak::http::Hata;
using ortak::http::Istek;
using ortak::http::Istemci;
using ortak::http::Yontem;

// Blocks until the client closes its end, so the server says nothing more.
void sessiz_bekle(int soket) {
  // recv gives 0 once the peer has closed and -1 on an error, and either ends the loop. Bytes that
  // still arrive are read and dropped.
  char c;
  while (::recv(soket, &c, 1, 0) > 0) {
  }
}

// Builds a separate client for each call, with the account settings unless the caller passes its
// own. In istemci().gonder(...) the temporary client lives until the end of the full expression,
// so the request is finished before it is destroyed.
Istemci istemci(ortak::http::Ayarlar ayarlar = ortak::http::hesap_ayarlari()) {
  auto i = Istemci::kur(ayarlar);
  EXPECT_TRUE(i.has_value());
  return std::move(*i);
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// UTF-8 bytes give where char is signed.
std::string kucuk(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(Http, PostSendsOnlyTheGivenHeadersAndTheBody) {
  HamSunucu sunucu([](int s, const std::string&) {
    // The extra blanks around "iki" test that header values are trimmed, while the quotes of the
    // ETag belong to its value and must stay.
    HamSunucu::yaz(s, "HTTP/1.1 201 Created\r\nETag: \"abc\"\r\nX-Bir:  iki \r\nContent-Length: 5\r\n\r\nmerha");
  });
  Istek istek{sunucu.adres() + "/api/launcher/jeton", Yontem::post, {"content-type: application/json"},
              R"({"a":"ş"})"};
  auto y = istemci().gonder(istek);
  ASSERT_TRUE(y.has_value()) << y.error().aciklama;
  EXPECT_EQ(y->bas.durum, 201);
  EXPECT_EQ(y->bas.neden, "Created");
  EXPECT_EQ(y->bas.baslik("etag"), "\"abc\"");
  EXPECT_EQ(y->bas.baslik("X-BIR"), "iki");
  ASSERT_FALSE(y->bas.basliklar.empty());
  // Names are stored in lower case, so "ETag" from the wire is listed as "etag". Lookup ignores
  // case as well, as "X-BIR" finding "X-Bir" shows.
  EXPECT_EQ(y->bas.basliklar[0].first, "etag");
  EXPECT_EQ(y->govde, "merha");

  const auto istekler = sunucu.istekler();
  ASSERT_EQ(istekler.size(), 1u);
  const std::string& ham = istekler[0];
  EXPECT_TRUE(ham.starts_with("POST /api/launcher/jeton HTTP/1.1\r\n")) << ham;
  EXPECT_TRUE(ham.ends_with("\r\n\r\n" + std::string(R"({"a":"ş"})"))) << ham;
  // The +2 keeps the line break after the last header. With the one that ends the request line,
  // each header then has a break on both sides, and the searches below match whole lines.
  const std::string bas = kucuk(ham.substr(0, ham.find("\r\n\r\n") + 2));
  EXPECT_NE(bas.find("\r\ncontent-type: application/json\r\n"), std::string::npos) << bas;
  EXPECT_NE(bas.find("\r\naccept: */*\r\n"), std::string::npos) << bas;
  // Searching for line break, name and colon together keeps a name from matching inside another
  // header's value.
  for (const char* yasak : {"user-agent", "cookie", "authorization", "expect", "accept-encoding"}) {
    EXPECT_EQ(bas.find(std::string("\r\n") + yasak + ":"), std::string::npos) << yasak << " in " << bas;
  }
}

TEST(Http, LargePostBodyIsSentWithoutExpect) {
  HamSunucu sunucu([](int s, const std::string&) { HamSunucu::yaz(s, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"); });
  // At 2 MiB the body is large enough for libcurl to add "Expect: 100-continue" to an HTTP/1.1
  // POST by itself. This server never sends a 100 answer, so such a header would hold the upload
  // back.
  const std::string govde(2 * 1024 * 1024, 'x');
  auto y = istemci().gonder({sunucu.adres() + "/", Yontem::post, {"content-type: application/json"}, govde});
  ASSERT_TRUE(y.has_value()) << y.error().aciklama;
  ASSERT_EQ(sunucu.istekler().size(), 1u);
  EXPECT_TRUE(sunucu.istekler()[0].ends_with(govde));
  EXPECT_EQ(kucuk(sunucu.istekler()[0]).find("expect:"), std::string::npos);
}

// The raw server answers one request per connection, so redirect answers say
// so: otherwise curl may send the next request down a connection the server
// is closing and fail on the reset instead of on what the test is about.
TEST(Http, FollowsRedirectsAndReportsTheFinalHead) {
  // The space after "/ilk" pins the whole path. The redirect answer carries its own header and a
  // three-byte body, so that leaking either into the final result would be noticed.
  HamSunucu sunucu([](int s, const std::string& istek) {
    if (istek.starts_with("GET /ilk ")) {
      HamSunucu::yaz(s, "HTTP/1.1 302 Found\r\nLocation: /son\r\nX-Ara: 1\r\nConnection: close\r\nContent-Length: 3\r\n\r\nabc");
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

// Each answer points back to the path just asked for, so the chain ends when the client's redirect
// limit is reached. Although eleven heads have arrived by then, the failure belongs to the istek
// stage, because a redirect's head does not count as the final one.
TEST(Http, EndlessRedirectsFailBeforeTheHead) {
  HamSunucu sunucu([](int s, const std::string&) {
    HamSunucu::yaz(s, "HTTP/1.1 302 Found\r\nLocation: /yine\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
  });
  auto y = istemci().gonder({sunucu.adres() + "/yine"});
  ASSERT_FALSE(y.has_value());
  EXPECT_EQ(y.error().asama, Hata::Asama::istek);
  EXPECT_EQ(y.error().curl_kodu, CURLE_TOO_MANY_REDIRECTS) << y.error().aciklama;
  EXPECT_EQ(sunucu.istekler().size(), 11u);  // the first request and ten redirects
}

TEST(Http, ErrorStatusIsAnAnswerNotATransportFailure) {
  HamSunucu sunucu([](int s, const std::string&) {
    HamSunucu::yaz(s, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 4\r\n\r\nyok!");
  });
  auto y = istemci().gonder({sunucu.adres() + "/"});
  ASSERT_TRUE(y.has_value()) << y.error().aciklama;
  EXPECT_EQ(y->bas.durum, 503);
  EXPECT_EQ(y->govde, "yok!");
  EXPECT_EQ(ortak::http::durum_aciklamasi(y->bas), "HTTP 503 Service Unavailable");
}

// One row of the failure table. The loop uses cevapci when adres is empty, which is why rows with
// their own address pass nullptr.
struct AsamaDurumu {
  const char* ad;
  std::string adres;  // empty: the server's address
  HamSunucu::Cevapci cevapci;
  Hata::Asama asama;
};

TEST(Http, FailuresSayWhetherTheHeadHadArrived) {
  // A port that was free a moment ago: nothing listens there any more.
  std::string kapali;
  {
    // The address is copied into a string that outlives the server, and leaving the block destroys
    // the server, which frees the port.
    HamSunucu gecici([](int, const std::string&) {});
    kapali = gecici.adres() + "/";
  }
  // The last two rows fix the border between the stages. Five of 100 promised bytes is a govde
  // failure, and so is a complete head followed by none of its 10 bytes; a connection closed
  // before any head stays in istek.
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
    // Holds a server for rows without an address, and keeps it alive until the iteration ends,
    // after the request is over.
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

TEST(Http, TotalTimeLimitBeforeAndAfterTheHead) {
  ortak::http::Ayarlar kisa;
  // The limit covers the whole transfer, waiting included. The handlers below wait until the
  // client hangs up, so it is this timeout that closes the connection and lets them return.
  kisa.toplam_sure = std::chrono::milliseconds(1500);
  {
    HamSunucu sunucu([](int s, const std::string&) { sessiz_bekle(s); });
    auto y = istemci(kisa).gonder({sunucu.adres() + "/"});
    ASSERT_FALSE(y.has_value());
    EXPECT_EQ(y.error().asama, Hata::Asama::istek);
    EXPECT_EQ(y.error().curl_kodu, 28);  // CURLE_OPERATION_TIMEDOUT
    // The separator is the one zincir puts between causes, so finding it shows that the
    // description holds more than one.
    EXPECT_NE(y.error().aciklama.find(" <- "), std::string::npos) << y.error().aciklama;
  }
  {
    HamSunucu sunucu([](int s, const std::string&) {
      // The head and three of the ten promised bytes arrive before the silence, which moves the
      // same timeout to the govde stage.
      HamSunucu::yaz(s, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
      sessiz_bekle(s);
    });
    auto y = istemci(kisa).gonder({sunucu.adres() + "/"});
    ASSERT_FALSE(y.has_value());
    EXPECT_EQ(y.error().asama, Hata::Asama::govde);
  }
}

TEST(Http, ReceiverGetsPiecesInOrderAndCanStop) {
  // Far larger than libcurl's default receive buffer of 16 KiB, so the body is expected in several
  // pieces.
  const std::string govde(300000, 'z');
  HamSunucu sunucu([&](int s, const std::string&) {
    HamSunucu::yaz(s, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(govde.size()) + "\r\n\r\n" + govde);
  });
  {
    std::string toplanan;
    long gorulen_durum = 0;
    ortak::http::Alici alici;
    alici.bas = [&](const ortak::http::Bas& b) {
      gorulen_durum = b.durum;
      // Gives false if a piece was collected before the head, which would stop the transfer and
      // fail the test. This checks the order of the two callbacks.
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
    ortak::http::Alici alici;
    // The bas callback is left unset in this block, so akit has to work without it.
    alici.parca = [&](std::string_view p) {
      alinan += p.size();
      // The piece that brings the total to 1000 or more is refused. If the first piece has 16384
      // bytes, the count stops there, well under 300000.
      return alinan < 1000;
    };
    auto b = istemci().akit({sunucu.adres() + "/"}, alici);
    ASSERT_FALSE(b.has_value());
    EXPECT_EQ(b.error().asama, Hata::Asama::alici);
    EXPECT_LT(alinan, govde.size());
  }
  {
    bool parca_geldi = false;
    ortak::http::Alici alici;
    alici.bas = [](const ortak::http::Bas&) { return false; };
    // The assignment is also the return value: it records the call and lets the transfer go on.
    alici.parca = [&](std::string_view) { return parca_geldi = true; };
    auto b = istemci().akit({sunucu.adres() + "/"}, alici);
    ASSERT_FALSE(b.has_value());
    EXPECT_EQ(b.error().asama, Hata::Asama::alici);
    EXPECT_FALSE(parca_geldi);
  }
}

TEST(Http, ChainJoinsCausesAndSkipsEmptyOnes) {
  // The empty middle text is dropped together with its separator, so no doubled " <- " appears.
  EXPECT_EQ(ortak::http::zincir({"dış", "", "iç"}), "dış <- iç");
  EXPECT_EQ(ortak::http::zincir({}), "");
}

TEST(Http, ServiceBaseAddressFromTheEnvironment) {
  struct Durum {
    const char* deger;  // nullptr: unset
    std::string beklenen;
  };
  const std::string varsayilan(ortak::http::varsayilan_servis_adresi);
  const std::vector<Durum> durumlar = {
      {nullptr, varsayilan},
      {"", varsayilan},
      {"  \t ", varsayilan},
      {"\u3000\u00a0", varsayilan},
      {"\xff\xfe", varsayilan},
      {" http://127.0.0.1:9/ \n", "http://127.0.0.1:9/"},
      {"\u2003http://ornek.test\u3000", "http://ornek.test"},
      {"bu adres değil", "bu adres değil"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.deger ? d.deger : "(unset)");
    if (d.deger) {
      ::setenv("RAZER_IVA", d.deger, 1);
    } else {
      ::unsetenv("RAZER_IVA");
    }
    // The expected value changes from row to row within one process, so servis_tabani must read
    // the environment on each call and not keep an earlier result.
    EXPECT_EQ(ortak::http::servis_tabani(), d.beklenen);
  }
  ::unsetenv("RAZER_IVA");
  // Pins the literal text, since the rows above compare the default with the constant itself.
  EXPECT_EQ(varsayilan, "https://norelvivoze.com");
}

}  // namespace
