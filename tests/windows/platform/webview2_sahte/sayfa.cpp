// The page's side of a load: navigation events, the document and resources
// through WebResourceRequested (only for addresses a filter covers, as the
// runtime does), the injected scripts, and the bridge key they carry.
#include "sahte.hpp"

namespace sahte {

namespace {

// The runtime's filter syntax: '*' matches any run of characters.
bool eslesir(std::wstring_view kalip, std::wstring_view metin) {
  // A used-up pattern matches only used-up text, so the filter must cover the whole address, not
  // just its beginning.
  if (kalip.empty()) return metin.empty();
  if (kalip.front() == L'*') {
    // The star tries each length, from nothing up to the whole rest. "a*c" on "abc": after the
    // 'a', "bc" fails against "c", then "c" fits.
    for (std::size_t i = 0; i <= metin.size(); ++i)
      if (eslesir(kalip.substr(1), metin.substr(i))) return true;
    return false;
  }
  return !metin.empty() && kalip.front() == metin.front() && eslesir(kalip.substr(1), metin.substr(1));
}

bool suzgecte(const Gorunum* g, const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT baglam) {
  // Context and address must both fit the same filter entry.
  for (auto& [kalip, b] : g->suzgecler)
    if ((b == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || b == baglam) && eslesir(kalip, uri)) return true;
  return false;
}

std::string yaniti_oku(Yanit* y) {
  std::string sonuc = sayi(y->durum) + " " + utf8(y->neden.c_str()) + "\n";
  for (auto& [ad, deger] : y->basliklar->satirlar)
    sonuc += utf8(ad.c_str()) + ": " + utf8(deger.c_str()) + "\n";
  sonuc += "\n";
  // A response without a stream has no body; the text then ends with the blank line after the
  // headers.
  if (y->icerik) {
    char parca[16384];
    for (;;) {
      ULONG okunan = 0;
      const HRESULT hr = y->icerik->lpVtbl->Read(y->icerik, parca, sizeof parca, &okunan);
      // Appended before the result is checked, so a short last block is kept; a read of 0 bytes or
      // a failure ends the loop.
      sonuc.append(parca, okunan);
      if (FAILED(hr) || okunan == 0) break;
    }
  }
  return sonuc;
}

}  // namespace

// bitince runs before this returns when no filter covers the address or no deferral is taken;
// otherwise it runs later, from the UI thread's queue.
void kaynak_iste(Gorunum* g, std::wstring uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT baglam,
                 std::function<void(std::string)> bitince) {
  kaydet({"Sahte", "kaynak isteniyor", utf8(uri.c_str()), sayi(baglam)});
  if (!suzgecte(g, uri, baglam)) {
    kaydet({"Sahte", "kaynak süzgeç dışında", utf8(uri.c_str())});
    bitince("-1 süzgeç dışında\n\n");
    return;
  }
  KaynakIstegi* k = kaynak_istegi_olustur(uri, baglam);
  // Set before the event is raised, because the finish below depends on it. It releases k once the
  // response has been copied into sonuc, so k must not be used after bitir.
  k->erteleme->bitince = [k, bitince = std::move(bitince)] {
    std::string sonuc = k->yanit ? yaniti_oku(k->yanit) : std::string("-1 yanıt yok\n\n");
    kaydet({"Sahte", "kaynak yanıtı", sonuc.substr(0, sonuc.find('\n')), sayi(static_cast<long long>(sonuc.size()))});
    nesne_birak(k);
    bitince(std::move(sonuc));
  };
  if (!g->olaylar.tetikle("WebResourceRequested", g, k)) kaydet({"Sahte", "WebResourceRequested dinleyicisi yok"});
  // Without a deferral the answer is read as soon as the handlers return; with one, Complete
  // triggers the same callback.
  if (!k->erteleme->alindi) k->erteleme->bitir();
}

void gezin(Gorunum* g, std::wstring uri, bool kullanici, std::function<void(std::string)> bitince) {
  const UINT64 no = ++g->gezinme_no;
  GezinmeBasliyor* b = gezinme_basliyor_olustur(uri, kullanici, no);
  g->olaylar.tetikle("NavigationStarting", g, b);
  // Copied out first, since the release may free the event arguments.
  const bool iptal = b->iptal;
  nesne_birak(b);
  if (iptal) {
    kaydet({"Sahte", "gezinme iptal", utf8(uri.c_str())});
    bitince("iptal");
    return;
  }
  kaydet({"Sahte", "gezinme başladı", utf8(uri.c_str())});
  // The source changes only after the handlers let the navigation pass; a cancelled one leaves the
  // old address.
  g->kaynak = uri;
  GezinmeBitti* yukleniyor = icerik_yukleniyor_olustur(no);
  g->olaylar.tetikle("ContentLoading", g, yukleniyor);
  nesne_birak(yukleniyor);
  // The document may arrive after this function has returned, so the callback holds its own
  // reference to the view and drops it before bitince.
  nesne_tut(g);
  kaynak_iste(g, uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT,
              [g, no, bitince = std::move(bitince)](std::string belge) {
                // Reads the leading number of the status line: "200 OK" gives 200, a success,
                // while "-1 yanıt yok" gives -1 and the navigation completes as failed.
                const int durum = std::atoi(belge.c_str());
                // The document runs the scripts added so far, in their order.
                for (auto& [betik_no, betik] : g->betikler) kaydet({"Sahte", "betik çalıştı", utf8(betik_no.c_str())});
                GezinmeBitti* dom = dom_yuklendi_olustur(no);
                g->olaylar.tetikle("DOMContentLoaded", g, dom);
                nesne_birak(dom);
                GezinmeBitti* son = gezinme_bitti_olustur(durum >= 200 && durum < 300, durum, no);
                g->olaylar.tetikle("NavigationCompleted", g, son);
                nesne_birak(son);
                nesne_birak(g);
                bitince(sayi(durum));
              });
}

std::string kopru_anahtari(const Gorunum* g) {
  // kopru_betigi's shape: "(<bridge>\n)(\"KEY\", <sender>);"
  for (auto& [_, betik] : g->betikler) {
    // Searched from the end, because the key stands in the call that closes the script and the
    // bridge's own text may hold the same characters.
    const std::size_t bas = betik.rfind(L"\n)(\"");
    if (bas == std::wstring::npos) continue;
    // Skips the four characters line break, ')', '(' and '"'. With bas = 10 the key starts at 14,
    // and a closing quote at 17 makes it three characters long.
    const std::size_t ilk = bas + 4;
    const std::size_t son = betik.find(L'"', ilk);
    if (son != std::wstring::npos) return utf8(betik.substr(ilk, son - ilk).c_str());
  }
  return {};
}

}  // namespace sahte
