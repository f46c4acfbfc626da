// The WebView2 window backend (kabuk/pencere.hpp on Windows) against the
// stand-in runtime, found through WEBVIEW2_BROWSER_EXECUTABLE_FOLDER by the
// launcher's own loader. Each case runs one application with the launcher's
// own settings and page files: the window's event loop on this thread, the
// page's actions from a driver thread, and the checks here once the window
// has closed (GoogleTest's assertions belong to this thread).
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include "kabuk/pencere.hpp"
#include "kabuk/sayfa.hpp"
#include "lib/baslangic.hpp"
#include "ortak/json.hpp"
#include "sahte_yardimci.hpp"

using namespace sahte_test;
namespace kabuk = norel::kabuk;

namespace {

constexpr std::string_view kKoken = "https://uygulama.norel.invalid";
constexpr std::string_view kRed = "Bu sayfa köprüyü kullanamaz.";

std::wstring windows_yolu(std::string_view yol) {
  std::wstring w = genis(yol);
  for (wchar_t& c : w)
    if (c == L'/') c = L'\\';
  return w;
}

kabuk::PencereAyari ayar() { return *norel::yapilandirma_kur(); }

// What a case's run left: the stand-in's record from the application's
// creation on, and the thread the application ran on.
struct Oturum {
  std::vector<Satir> kayit;
  unsigned long ui = 0;
  bool ilk_sayfa = false;  // the first page load finished before the driver ran
  std::string hata;

  // The scripts the shell ran in the main frame, in order.
  std::vector<std::string> betikler() const {
    std::vector<std::string> b;
    for (const Satir& s : kayit)
      if (s.alanlar.size() >= 4 && s.alanlar[0] == "Gorunum" && s.alanlar[1] == "ExecuteScript") b.push_back(s.alanlar[3]);
    return b;
  }
  std::size_t say(std::initializer_list<std::string_view> alanlar) const {
    std::size_t n = 0;
    for (const Satir& s : kayit) {
      bool esit = s.alanlar.size() >= alanlar.size();
      std::size_t i = 0;
      for (std::string_view a : alanlar) esit = esit && s.alanlar[i++] == a;
      n += esit;
    }
    return n;
  }
};

// Runs an application until the driver is done; the driver gets the
// application's event emitter.
Oturum calistir(const std::function<void(kabuk::OlayYayici)>& surucu, kabuk::Dagitim dagitim = {},
                bool url_acici = false) {
  Oturum o;
  SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", windows_yolu(NOREL_SAHTE_KOK).c_str());
  const std::size_t bas = denetim() ? denetim()->satir_sayisi() : 0;
  auto uyg = kabuk::uygulama_olustur(ayar(), kabuk::sayfa::dosyalar(),
                                     kabuk::Simge{kabuk::sayfa::simge_png(), kabuk::sayfa::simge_32_mi()});
  if (!uyg) {
    o.hata = uyg.error();
    return o;
  }
  o.ui = GetCurrentThreadId();
  // Only the case that watches the opener turns it on: Wine hands web
  // addresses to the desktop's browser.
  if (url_acici) kabuk::url_acici_kaydet(**uyg);
  if (dagitim) kabuk::dagitici_kaydet(**uyg, std::move(dagitim));
  auto yayici = kabuk::olay_yayici(**uyg);
  std::thread t([&] {
    o.ilk_sayfa = denetim()->bekle("\tgezinme bitti\t200", bas, 60000) >= 0;
    if (o.ilk_sayfa) surucu(yayici);
    eylem("kapat");
  });
  auto s = kabuk::calistir(**uyg);
  t.join();
  if (!s) o.hata = s.error();
  uyg->reset();
  o.kayit = kayit(bas);
  return o;
}

// An answer script of the bridge: __norelKopruYanit(no, ok, "text").
struct Cevap {
  long long no = 0;
  bool tamam = false;
  std::string metin;
};
std::optional<Cevap> cevap_oku(const std::string& betik) {
  static const std::regex kalip(R"(__norelKopruYanit\((\d+), (true|false), (".*")\);\s*$)");
  std::smatch m;
  if (!std::regex_search(betik, m, kalip)) return std::nullopt;
  auto metin = norel::ortak::json::oku<std::string>(m[3].str());
  if (!metin) return std::nullopt;
  return Cevap{std::stoll(m[1].str()), m[2].str() == "true", *metin};
}

std::vector<Cevap> cevaplar(const Oturum& o) {
  std::vector<Cevap> c;
  for (const std::string& b : o.betikler())
    if (auto x = cevap_oku(b)) c.push_back(*x);
  return c;
}

std::string ileti(long long no, std::string_view anahtar, std::string_view ad, std::string_view argumanlar) {
  std::string m = "[" + std::to_string(no) + ",";
  norel::ortak::json::dize_yaz(m, anahtar);
  m += ",\"cagir\",";
  norel::ortak::json::dize_yaz(m, ad);
  m += ",";
  norel::ortak::json::dize_yaz(m, argumanlar);
  return m + "]";
}

// ------------------------------------------------------------ window, settings

TEST(Pencere, AyarlarPencereVeIsParcacigi) {
  Oturum o = calistir([](kabuk::OlayYayici) { eylem("birak C:\\users\\oyuncu\\belge.txt"); });
  ASSERT_EQ(o.hata, "");
  ASSERT_TRUE(o.ilk_sayfa);
  struct Ayar {
    const char* nesne;
    const char* yontem;
    const char* deger;
  };
  const Ayar beklenen[] = {
      {"Ayarlar", "put_AreDevToolsEnabled", "0"},
      {"Ayarlar", "put_AreDefaultContextMenusEnabled", "0"},
      {"Ayarlar", "put_IsZoomControlEnabled", "0"},
      {"Ayarlar", "put_IsStatusBarEnabled", "0"},
      {"Ayarlar", "put_AreBrowserAcceleratorKeysEnabled", "0"},
      {"Ayarlar", "put_IsGeneralAutofillEnabled", "0"},
      {"Ayarlar", "put_IsPasswordAutosaveEnabled", "0"},
      {"Ayarlar", "put_AreHostObjectsAllowed", "0"},
      {"Ayarlar", "put_IsWebMessageEnabled", "1"},
      {"Denetleyici", "put_AllowExternalDrop", "0"},
      {"Denetleyici", "put_IsVisible", "1"},
  };
  for (const Ayar& a : beklenen) {
    // The last value set is the one that holds.
    std::string son;
    for (const Satir& s : o.kayit)
      if (s.alanlar.size() >= 3 && s.alanlar[0] == a.nesne && s.alanlar[1] == a.yontem) son = s.alanlar[2];
    EXPECT_EQ(son, a.deger) << a.yontem;
  }
  EXPECT_EQ(o.say({"Denetleyici", "put_DefaultBackgroundColor"}), 1u);
  EXPECT_EQ(o.say({"Sahte", "bırakma reddedildi"}), 1u);

  // The window: title and client size (96 DPI), as the controller saw it.
  bool pencere = false;
  for (const Satir& s : o.kayit) {
    if (s.alanlar.size() >= 4 && s.alanlar[0] == "Pencere" && s.alanlar[2].ends_with(",1000x620")) {
      pencere = true;
      EXPECT_EQ(s.alanlar[1], "Norel Vivoze");
      EXPECT_EQ(s.alanlar[3], "96");
    }
  }
  EXPECT_TRUE(pencere);

  // The page is asked for only once the bridge script is in place.
  std::size_t gezinme = 0;
  for (const Satir& s : o.kayit) {
    if (s.alanlar.size() >= 4 && s.alanlar[0] == "Gorunum" && s.alanlar[1] == "Navigate") {
      ++gezinme;
      EXPECT_EQ(s.alanlar[2], std::string(kKoken) + "/index.html");
      EXPECT_EQ(s.alanlar[3], "betik hazır");
    }
  }
  EXPECT_EQ(gezinme, 1u);

  // Every call into the runtime came from the application's thread.
  for (const Satir& s : o.kayit) EXPECT_EQ(s.is_parcacigi, o.ui) << s.metin;
  // Nothing the backend called is missing from the stand-in.
  for (const Satir& s : o.kayit) EXPECT_FALSE(s.alanlar.size() >= 2 && s.alanlar[1] == "E_NOTIMPL") << s.metin;
}

// ------------------------------------------------------------ page files

TEST(Pencere, SayfaDosyalariVeBilinmeyenYollar) {
  const auto dosyalar = kabuk::sayfa::dosyalar();
  ASSERT_FALSE(dosyalar.empty());
  std::vector<std::pair<std::string, std::string>> sonuclar;  // address, result
  struct Bilinmeyen {
    std::string adres;
    const char* beklenen;  // the status line's start
  };
  const std::vector<Bilinmeyen> bilinmeyenler = {
      {std::string(kKoken) + "/yok.html", "404 "},
      {std::string(kKoken) + "/index.html.bak", "404 "},
      {std::string(kKoken) + "/gorsel/", "404 "},
      {std::string(kKoken) + "/../index.html", "404 "},
      {std::string(kKoken) + "//index.html", "404 "},
      // Another origin is not the shell's to answer at all.
      {"https://uygulama.norel.invalid.ornek.com/index.html", "-1 "},
      {"https://ornek.com/index.html", "-1 "},
  };
  Oturum o = calistir([&](kabuk::OlayYayici) {
    for (const auto& d : dosyalar) {
      const std::string adres = std::string(kKoken) + std::string(d.yol);
      sonuclar.emplace_back(adres, eylem("kaynak " + adres).metin);
    }
    for (const auto& b : bilinmeyenler) sonuclar.emplace_back(b.adres, eylem("kaynak " + b.adres).metin);
    const std::string kok = std::string(kKoken) + "/";
    sonuclar.emplace_back(kok, eylem("kaynak " + kok).metin);
  });
  ASSERT_EQ(o.hata, "");
  ASSERT_EQ(sonuclar.size(), dosyalar.size() + bilinmeyenler.size() + 1);
  const std::string politika = *ayar().icerik_guvenlik_politikasi;
  auto beklenen_yanit = [&](const kabuk::sayfa::Dosya& d) {
    return "200 OK\nContent-Type: " + std::string(d.tur) + "\nContent-Security-Policy: " + politika + "\n\n" +
           *kabuk::sayfa::ac(d);
  };
  for (std::size_t i = 0; i < dosyalar.size(); ++i) {
    // Compared whole: status, type, policy and every byte.
    EXPECT_TRUE(sonuclar[i].second == beklenen_yanit(dosyalar[i]))
        << sonuclar[i].first << ": " << sonuclar[i].second.substr(0, 200);
  }
  for (std::size_t i = 0; i < bilinmeyenler.size(); ++i) {
    const auto& [adres, sonuc] = sonuclar[dosyalar.size() + i];
    EXPECT_TRUE(sonuc.starts_with(bilinmeyenler[i].beklenen)) << adres << ": " << sonuc.substr(0, 80);
  }
  // The origin alone is the first page.
  const kabuk::sayfa::Dosya* ilk = kabuk::sayfa::bul(dosyalar, "/index.html");
  ASSERT_NE(ilk, nullptr);
  EXPECT_TRUE(sonuclar.back().second == beklenen_yanit(*ilk)) << sonuclar.back().second.substr(0, 80);
}

// ------------------------------------------------------------ navigation

TEST(Pencere, GezinmeYalnizUygulamaKokeninde) {
  struct Durum {
    std::string eylem;
    std::string beklenen;
  };
  const std::vector<Durum> durumlar = {
      {"gezin " + std::string(kKoken) + "/index.html", "200"},
      {"gezin https://ornek.com/haber", "iptal"},
      {"gezin http://ornek.com/", "iptal"},
      {"gezin mailto:destek@ornek.com", "iptal"},
      {"gezin file:///C:/windows/win.ini", "iptal"},
      {"gezin https://uygulama.norel.invalid@ornek.com/", "iptal"},
      {"gezin https://uygulama.norel.invalid:444/index.html", "iptal"},
      {"gezin about:blank", "iptal"},
      {"cerceve_gezin " + std::string(kKoken) + "/index.html", "izin"},
      {"cerceve_gezin https://ornek.com/", "iptal"},
      {"cerceve_gezin about:blank", "iptal"},
      {"yeni_pencere https://ornek.com/", "handled=1 yeni=0"},
      {"yeni_pencere " + std::string(kKoken) + "/index.html", "handled=1 yeni=0"},
      {"yeni_pencere javascript:alert(1)", "handled=1 yeni=0"},
      {"indirme https://ornek.com/kurulum.exe", "iptal=1"},
      {"izin https://ornek.com 1", "2"},  // microphone: denied
      {"izin " + std::string(kKoken) + " 3", "2"},  // geolocation, even for our own page
  };
  std::vector<std::string> sonuclar;
  Oturum o = calistir([&](kabuk::OlayYayici) {
    for (const Durum& d : durumlar) sonuclar.push_back(eylem(d.eylem).metin);
  });
  ASSERT_EQ(o.hata, "");
  ASSERT_EQ(sonuclar.size(), durumlar.size());
  for (std::size_t i = 0; i < durumlar.size(); ++i) EXPECT_EQ(sonuclar[i], durumlar[i].beklenen) << durumlar[i].eylem;
  EXPECT_EQ(o.say({"Sahte", "açılır pencere açıldı"}), 0u);
}

// Web links the player clicks, in the main frame or as a new window, go to
// the desktop's URL opener (ShellExecuteW); nothing else does. Wine's
// winebrowser runs the first program of HKCU\Software\Wine\WineBrowser's
// "Browsers" (web) and "Mailers" (mail) lists: for this case, a script that
// writes the address into a file.
TEST(Pencere, WebBaglantilariDisaridaAcilir) {
  const std::wstring anahtar = L"Software\\Wine\\WineBrowser";
  const std::wstring betik = genis(NOREL_ADRES_KAYDEDICI);
  for (const wchar_t* ad : {L"Browsers", L"Mailers"}) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, anahtar.c_str(), ad, REG_SZ, betik.c_str(),
                              static_cast<DWORD>((betik.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  // Wine's own programs see the Unix environment the test started with:
  // NOREL_ADRES_KAYDI comes from the test's command (CMakeLists.txt).
  const std::string kayit_yolu = NOREL_ADRES_KAYDI;
  DeleteFileW((L"Z:" + genis(kayit_yolu)).c_str());
  struct Durum {
    std::string eylem, adres;
    bool acilir;
  };
  const std::vector<Durum> durumlar = {
      {"gezin", "https://ornek.com/haber", true},
      {"gezin", "mailto:destek@ornek.com", true},
      {"gezin", "file:///C:/windows/win.ini", false},
      {"yeni_pencere", "https://ornek.com/yeni", true},
      {"yeni_pencere", "javascript:alert(1)", false},
  };
  Oturum o = calistir(
      [&](kabuk::OlayYayici) {
        for (const Durum& d : durumlar) eylem(d.eylem + " " + d.adres);
      },
      {}, true);
  std::set<std::string> beklenen;
  for (const Durum& d : durumlar)
    if (d.acilir) beklenen.insert(d.adres);
  std::set<std::string> acilan;
  const std::wstring kayit_windows = L"Z:" + genis(kayit_yolu);
  auto oku = [&] {
    acilan.clear();
    HANDLE h = CreateFileW(kayit_windows.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::string metin(1 << 16, '\0');
    DWORD okunan = 0;
    ReadFile(h, metin.data(), static_cast<DWORD>(metin.size()), &okunan, nullptr);
    CloseHandle(h);
    metin.resize(okunan);
    for (std::size_t bas = 0, son; (son = metin.find('\n', bas)) != std::string::npos; bas = son + 1)
      acilan.insert(metin.substr(bas, son - bas));
    return acilan.size() >= beklenen.size();
  };
  pompala(oku, std::chrono::seconds(60));
  for (const wchar_t* ad : {L"Browsers", L"Mailers"}) RegDeleteKeyValueW(HKEY_CURRENT_USER, anahtar.c_str(), ad);
  DeleteFileW(kayit_windows.c_str());
  ASSERT_EQ(o.hata, "");
  EXPECT_EQ(acilan, beklenen);
}

// ------------------------------------------------------------ messages

TEST(Pencere, KopruIletileriKokenVeAnahtarla) {
  struct Durum {
    const char* ad;
    std::string eylem;  // "mesaj" or "cerceve_mesaj"
    std::string kaynak;
    bool dogru_anahtar;
    bool dagitilir;
  };
  const std::string sayfa = std::string(kKoken) + "/index.html";
  const std::vector<Durum> durumlar = {
      {"kendi sayfası", "mesaj", sayfa, true, true},
      {"kendi sayfası, sorgulu", "mesaj", sayfa + "?a=1#b", true, true},
      {"başka köken", "mesaj", "https://kotu.ornek/", true, false},
      {"benzer konak", "mesaj", "https://uygulama.norel.invalid.kotu.ornek/", true, false},
      {"kullanıcı adıyla", "mesaj", "https://uygulama.norel.invalid@kotu.ornek/", true, false},
      {"yanlış anahtar", "mesaj", sayfa, false, false},
      {"çerçeve", "cerceve_mesaj", sayfa, true, false},
  };
  std::mutex kilit;
  std::vector<std::pair<std::string, std::string>> dagitilan;
  kabuk::Dagitim dagit = [&](std::string_view ad, std::string argumanlar, kabuk::Yanitlayici yanit) {
    {
      std::lock_guard k(kilit);
      dagitilan.emplace_back(std::string(ad), argumanlar);
    }
    // Answered from another thread, as commands do.
    std::thread([yanit = std::move(yanit), argumanlar] { yanit("{\"yanki\":" + argumanlar + "}"); }).detach();
  };
  std::vector<std::string> sonuclar;
  Oturum o = calistir(
      [&](kabuk::OlayYayici) {
        for (std::size_t i = 0; i < durumlar.size(); ++i) {
          const Durum& d = durumlar[i];
          const std::size_t bas = denetim()->satir_sayisi();
          const std::string metin = ileti(static_cast<long long>(i + 1), d.dogru_anahtar ? "{anahtar}" : "0123abcd",
                                          "durum", "{\"sira\":" + std::to_string(i + 1) + "}");
          sonuclar.push_back(eylem(d.eylem + " " + d.kaynak + " " + metin).metin);
          // Each answer is in before the next message goes.
          if (d.eylem == "mesaj") denetim()->bekle(("__norelKopruYanit(" + std::to_string(i + 1) + ",").c_str(), bas, 30000);
        }
      },
      dagit);
  ASSERT_EQ(o.hata, "");
  ASSERT_EQ(sonuclar.size(), durumlar.size());
  const auto c = cevaplar(o);
  for (std::size_t i = 0; i < durumlar.size(); ++i) {
    const Durum& d = durumlar[i];
    const long long no = static_cast<long long>(i + 1);
    std::vector<Cevap> bunun;
    for (const Cevap& x : c)
      if (x.no == no) bunun.push_back(x);
    const std::string argumanlar = "{\"sira\":" + std::to_string(no) + "}";
    const bool dagitildi = std::find(dagitilan.begin(), dagitilan.end(),
                                     std::pair<std::string, std::string>("durum", argumanlar)) != dagitilan.end();
    EXPECT_EQ(dagitildi, d.dagitilir) << d.ad;
    if (d.eylem == "cerceve_mesaj") {
      // Frames never get the bridge: their messages reach nothing, and
      // nothing answers into the top frame for them.
      EXPECT_TRUE(bunun.empty()) << d.ad;
      continue;
    }
    ASSERT_EQ(bunun.size(), 1u) << d.ad;
    if (d.dagitilir) {
      EXPECT_TRUE(bunun[0].tamam) << d.ad;
      EXPECT_EQ(bunun[0].metin, "{\"yanki\":" + argumanlar + "}") << d.ad;
    } else {
      EXPECT_FALSE(bunun[0].tamam) << d.ad;
      EXPECT_EQ(bunun[0].metin, kRed) << d.ad;
    }
  }
}

// An answer never overtakes the events its command emitted before it, even
// with progress events merging on the way.
TEST(Pencere, CevapOndekiOlaylariGecmez) {
  std::optional<kabuk::OlayYayici> yay;
  kabuk::Dagitim dagit = [&](std::string_view, std::string, kabuk::Yanitlayici yanit) {
    std::thread([yanit = std::move(yanit), y = *yay] {
      y("baslangic", "{\"a\":1}");
      for (int i = 1; i <= 20; ++i) y("ilerleme", "{\"yuzde\":" + std::to_string(i * 5) + "}", kabuk::Birlesme::birlesebilir);
      y("bitis", "{\"b\":2}");
      yanit("\"tamam\"");
    }).detach();
  };
  Oturum o = calistir(
      [&](kabuk::OlayYayici y) {
        yay = y;
        const std::size_t bas = denetim()->satir_sayisi();
        eylem("mesaj " + std::string(kKoken) + "/index.html " + ileti(41, "{anahtar}", "guncelle", "{}"));
        denetim()->bekle("__norelKopruYanit(41,", bas, 30000);
      },
      [&](std::string_view ad, std::string a, kabuk::Yanitlayici y) { dagit(ad, std::move(a), std::move(y)); });
  ASSERT_EQ(o.hata, "");
  std::vector<std::string> sira;
  for (const std::string& b : o.betikler()) {
    if (b.find("__norelKopruOlay(\"baslangic\"") != std::string::npos) sira.push_back("baslangic");
    else if (b.find("__norelKopruOlay(\"ilerleme\"") != std::string::npos) sira.push_back("ilerleme");
    else if (b.find("__norelKopruOlay(\"bitis\"") != std::string::npos) sira.push_back("bitis");
    else if (b.find("__norelKopruYanit(41,") != std::string::npos) sira.push_back("cevap");
  }
  ASSERT_GE(sira.size(), 4u);
  EXPECT_EQ(sira.front(), "baslangic");
  EXPECT_EQ(sira[sira.size() - 2], "bitis");
  EXPECT_EQ(sira.back(), "cevap");
  // The last progress figure always arrives.
  bool son_ilerleme = false;
  for (const std::string& b : o.betikler()) son_ilerleme |= b.find("{\\\"yuzde\\\":100}") != std::string::npos;
  EXPECT_TRUE(son_ilerleme);
}

// The view's process fails: the page opens again once; a second failure
// soon after leaves it closed.
TEST(Pencere, SurecCokmesiBirKezYenidenAcar) {
  std::vector<std::string> sonuclar;
  Oturum o = calistir([&](kabuk::OlayYayici) {
    std::size_t bas = denetim()->satir_sayisi();
    sonuclar.push_back(eylem("cokme 1").metin);  // render process exited
    sonuclar.push_back(denetim()->bekle("\tgezinme bitti\t200", bas, 30000) >= 0 ? "yeniden açıldı" : "açılmadı");
    sonuclar.push_back(eylem("cokme 1").metin);
  });
  ASSERT_EQ(o.hata, "");
  ASSERT_EQ(sonuclar.size(), 3u);
  EXPECT_EQ(sonuclar[0], "iletildi");
  EXPECT_EQ(sonuclar[1], "yeniden açıldı");
  std::size_t gezinme = 0;
  for (const Satir& s : o.kayit) gezinme += s.alanlar.size() >= 2 && s.alanlar[0] == "Gorunum" && s.alanlar[1] == "Navigate";
  EXPECT_EQ(gezinme, 2u);
  EXPECT_GE(o.say({"Denetleyici", "Close"}), 1u);
}

}  // namespace
