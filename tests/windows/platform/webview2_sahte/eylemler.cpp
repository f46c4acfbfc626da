// The page's actions (see sahte_denetim.h), run on the UI thread, and the
// script of actions that NOREL_SAHTE_SENARYO names for a test driving
// another process: one action per line; "bekle <text>" waits until a
// record line after the previous action contains the text. Each outcome is
// recorded as "Senaryo <action> <first line of the result> <size>".
#include <cstdio>
#include <fstream>
#include <future>
#include <thread>

#include "sahte.hpp"

namespace sahte {

namespace {

std::pair<std::string, std::string> ilk_kelime(std::string_view satir) {
  const std::size_t bosluk = satir.find(' ');
  if (bosluk == std::string_view::npos) return {std::string(satir), {}};
  return {std::string(satir.substr(0, bosluk)), std::string(satir.substr(bosluk + 1))};
}

// The search goes on behind the inserted text, so a replacement that itself contains `ne` is not
// expanded again and the loop ends.
std::string yerine_koy(std::string metin, std::string_view ne, std::string_view ile) {
  for (std::size_t i = metin.find(ne); i != std::string::npos; i = metin.find(ne, i + ile.size()))
    metin.replace(i, ne.size(), ile);
  return metin;
}

// The frame is made on first use and then kept for the life of the view, which owns its creation
// reference. FrameCreated fires before the frame is returned, so the shell can subscribe to the
// frame's events before the caller raises one on it.
Cerceve* cerceve_hazirla(Gorunum* g) {
  if (!g->cerceve) {
    g->cerceve = cerceve_olustur(7);
    CerceveOlustu* a = cerceve_olustu_olustur(g->cerceve);
    g->olaylar.tetikle("FrameCreated", g, a);
    nesne_birak(a);
  }
  return g->cerceve;
}

using Bitince = std::function<void(bool, std::string)>;

// `sonuc` runs when the deferral completes, not when the event is raised, because a handler may
// fill in its answer long after its Invoke returned. The `sonuc` functions passed here also
// release the event arguments, so they must run once only.
void ertelemeyle(Erteleme* e, std::function<std::string()> sonuc, Bitince bitince) {
  e->bitince = [sonuc = std::move(sonuc), bitince = std::move(bitince)] { bitince(true, sonuc()); };
}

// Some actions call `bitince` before this returns, others later from a callback. The caller drops
// its reference to the view there, so a new branch has to call it exactly once on each path.
void calistir(Gorunum* g, const std::string& satir, Bitince bitince) {
  auto [fiil, kalan] = ilk_kelime(satir);
  if (fiil == "kaynak") {
    kaynak_iste(g, genis(kalan), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT,
                [bitince](std::string s) { bitince(true, std::move(s)); });
  } else if (fiil == "mesaj" || fiil == "cerceve_mesaj" || fiil == "mesaj_json") {
    auto [kaynak, metin] = ilk_kelime(kalan);
    // The key is looked up when the action runs, since a script written beforehand can only carry
    // the placeholder.
    metin = yerine_koy(std::move(metin), "{anahtar}", kopru_anahtari(g));
    WebMesaji* m = web_mesaji_olustur(genis(kaynak), genis(metin), fiil != "mesaj_json");
    bool iletildi;
    if (fiil != "cerceve_mesaj") {
      iletildi = g->olaylar.tetikle("WebMessageReceived", g, m);
    } else {
      // On the first frame message this also raises FrameCreated, so a handler added in response
      // already receives this message.
      Cerceve* c = cerceve_hazirla(g);
      iletildi = c->olaylar.tetikle("WebMessageReceived", c, m);
    }
    nesne_birak(m);
    bitince(true, iletildi ? "iletildi" : "dinleyen yok");
  } else if (fiil == "gezin") {
    gezin(g, genis(kalan), true, [bitince](std::string s) { bitince(true, std::move(s)); });
  } else if (fiil == "cerceve_gezin") {
    Cerceve* c = cerceve_hazirla(g);
    // Both events share one argument object, the view's first and then the frame's. The cancel
    // flag is read after both, so either handler can stop the navigation.
    GezinmeBasliyor* b = gezinme_basliyor_olustur(genis(kalan), TRUE, ++g->gezinme_no);
    g->olaylar.tetikle("FrameNavigationStarting", g, b);
    c->olaylar.tetikle("NavigationStarting", c, b);
    const bool iptal = b->iptal;
    nesne_birak(b);
    kaydet({"Sahte", iptal ? "çerçeve gezinmesi iptal" : "çerçeve gezindi", kalan});
    bitince(true, iptal ? "iptal" : "izin");
  } else if (fiil == "yeni_pencere") {
    YeniPencere* y = yeni_pencere_olustur(genis(kalan));
    ertelemeyle(
        y->erteleme,
        [y] {
          std::string s = std::string("handled=") + (y->islendi ? "1" : "0") + " yeni=" + (y->yeni ? "1" : "0");
          // A popup counts as opened only when the handler neither marked the request handled nor
          // supplied a window, which is the result "handled=0 yeni=0".
          if (!y->islendi && !y->yeni) kaydet({"Sahte", "açılır pencere açıldı"});
          nesne_birak(y);
          return s;
        },
        bitince);
    g->olaylar.tetikle("NewWindowRequested", g, y);
    if (!y->erteleme->alindi) y->erteleme->bitir();
  } else if (fiil == "izin") {
    auto [uri, tur] = ilk_kelime(kalan);
    IzinIstegi* i = izin_istegi_olustur(genis(uri), static_cast<COREWEBVIEW2_PERMISSION_KIND>(std::atoi(tur.c_str())));
    ertelemeyle(
        i->erteleme,
        [i] {
          // The state is reported as its enum number; when no handler decides, it is still the
          // default state.
          std::string s = sayi(i->durum);
          nesne_birak(i);
          return s;
        },
        bitince);
    g->olaylar.tetikle("PermissionRequested", g, i);
    if (!i->erteleme->alindi) i->erteleme->bitir();
  } else if (fiil == "indirme") {
    IndirmeBasliyor* i = indirme_basliyor_olustur(genis(kalan));
    ertelemeyle(
        i->erteleme,
        [i] {
          std::string s = std::string("iptal=") + (i->iptal ? "1" : "0");
          nesne_birak(i);
          return s;
        },
        bitince);
    g->olaylar.tetikle("DownloadStarting", g, i);
    if (!i->erteleme->alindi) i->erteleme->bitir();
  } else if (fiil == "birak") {
    auto* d = static_cast<Denetleyici*>(g->denetleyici);
    // The back pointer is null once the controller is destroyed, which can happen while the shell
    // still holds the view. That case counts as a refused drop, and a refusal is a normal outcome,
    // hence `true` below.
    if (!d || !d->disaridan_birakma) {
      kaydet({"Sahte", "bırakma reddedildi", kalan});
      bitince(true, "reddedildi");
      return;
    }
    // An allowed drop opens the file in the view, as the runtime does.
    std::wstring uri = L"file:///" + genis(kalan);
    gezin(g, uri, true, [bitince](std::string s) { bitince(true, s == "iptal" ? "iptal" : "izin"); });
  } else if (fiil == "cokme") {
    SurecHatasi* s = surec_hatasi_olustur(static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(std::atoi(kalan.c_str())));
    const bool iletildi = g->olaylar.tetikle("ProcessFailed", g, s);
    nesne_birak(s);
    bitince(true, iletildi ? "iletildi" : "dinleyen yok");
  } else {
    bitince(false, "bilinmeyen eylem: " + fiil);
  }
}

}  // namespace

// Everything below runs as one queued job on the UI thread, so the view and the event handlers are
// touched from that thread alone. The caller gets its answer through `bitince`.
void eylem_calistir(std::string satir, std::function<void(bool, std::string)> bitince) {
  kuyruga([satir = std::move(satir), bitince = std::move(bitince)] {
    if (satir == "kapat") {
      // Also after the shell let its view go.
      HWND kok = son_ebeveyn() ? GetAncestor(son_ebeveyn(), GA_ROOT) : nullptr;
      kaydet({"Sahte", "eylem", satir});
      // The close is posted, not sent, so the window handles it after this job has reported its
      // result. Success means that a root window was found and the message was queued, not that
      // the window closed.
      bitince(kok && PostMessageW(kok, WM_CLOSE, 0, 0), "kapat");
      return;
    }
    Gorunum* g = etkin_gorunum();
    if (!g) {
      bitince(false, "web görünümü yok");
      return;
    }
    kaydet({"Sahte", "eylem", satir});
    // An action may finish after this job has returned, so the view is held until its completion
    // has run.
    nesne_tut(g);
    calistir(g, satir, [g, bitince](bool ok, std::string s) {
      bitince(ok, std::move(s));
      nesne_birak(g);
    });
  });
}

namespace {

}  // namespace

// Blocks until the UI thread has run the action. Called on the UI thread itself it would wait for
// a job that only that thread can run.
std::string eylem_bekle(const std::string& satir) {
  std::promise<std::pair<bool, std::string>> p;
  auto f = p.get_future();
  // std::function needs a copyable callable and a promise can only be moved, hence the shared
  // pointer.
  auto paylasilan = std::make_shared<std::promise<std::pair<bool, std::string>>>(std::move(p));
  eylem_calistir(satir, [paylasilan](bool ok, std::string s) { paylasilan->set_value({ok, std::move(s)}); });
  auto [ok, s] = f.get();
  // denetim_eylem recognises a failure by this prefix and cuts off its five characters.
  return (ok ? "" : "HATA ") + s;
}

namespace {

void senaryo_yurut(std::wstring yol) {
  std::ifstream dosya(yol.c_str());
  if (!dosya) {
    kaydet({"Senaryo", "dosya açılamadı", utf8(yol.c_str())});
    return;
  }
  std::size_t imlec = 0;
  std::string satir;
  while (std::getline(dosya, satir)) {
    if (!satir.empty() && satir.back() == '\r') satir.pop_back();
    if (satir.empty() || satir.front() == '#') continue;
    auto [fiil, kalan] = ilk_kelime(satir);
    if (fiil == "bekle") {
      const long long bulunan = satir_bekle(kalan, imlec, 60000);
      kaydet({"Senaryo", satir, bulunan < 0 ? "zaman aşımı" : "bulundu"});
      // A wait that times out ends the whole script, so the closing "bitti" record is missing
      // then.
      if (bulunan < 0) return;
      imlec = static_cast<std::size_t>(bulunan) + 1;
      continue;
    }
    // Taken before the action runs, so that a following "bekle" also finds records written while
    // the action was under way.
    imlec = satir_sayisi();
    std::string sonuc = eylem_bekle(satir);
    // Only the first line goes into the record, which must stay on one line; the size is that of
    // the whole result in bytes.
    kaydet({"Senaryo", satir, sonuc.substr(0, sonuc.find('\n')), sayi(static_cast<long long>(sonuc.size()))});
  }
  kaydet({"Senaryo", "bitti"});
}

}  // namespace

void senaryo_baslat() {
  static bool basladi = false;
  if (basladi) return;
  basladi = true;
  // The queue must exist by now, because the script's thread posts its actions to it.
  const wchar_t* yol = _wgetenv(L"NOREL_SAHTE_SENARYO");
  if (!yol || !*yol) return;
  std::thread(senaryo_yurut, std::wstring(yol)).detach();
}

}  // namespace sahte
