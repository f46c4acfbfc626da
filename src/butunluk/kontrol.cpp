#include "butunluk/kontrol.hpp"

#include <algorithm>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <mutex>
#include <system_error>
#include <thread>

#include "butunluk/onbellek.hpp"
#include "butunluk/tarama.hpp"
#include "butunluk/yama_kaynagi.hpp"
#include "ortak/metin.hpp"
#include "platform/http.hpp"
#include "platform/http_metni.hpp"
#include "platform/is_parcacigi.hpp"

namespace norel::butunluk {

namespace {

namespace http = norel::platform::http;

// Only visible ASCII and tabs make a usable entity tag; anything else is dropped.
std::string etiket_al(const http::Bas& bas) {
  auto deger = bas.baslik("etag");
  if (!deger) return {};
  for (unsigned char c : *deger) {
    if (c != '\t' && (c < 0x20 || c > 0x7e)) return {};
  }
  return *deger;
}

ortak::Sonuc<AlinanListe> bir_deneme(http::Istemci& istemci, const std::string& adres, const std::string& etiket) {
  http::Istek istek;
  istek.adres = adres;
  if (!etiket.empty()) istek.basliklar.push_back("if-none-match: " + etiket);
  auto yanit = istemci.gonder(istek);
  if (!yanit) return ortak::hata(http::oyuncu_aciklamasi(yanit.error(), "yama listesi"));
  const long durum = yanit->bas.durum;
  if (durum == 304) {
    // An unconditional request cannot be "not modified": without a list of
    // our own to fall back on, that answer says nothing about the game.
    if (etiket.empty()) return ortak::hata("Sunucu yama listesini göndermedi: " + http::durum_aciklamasi(yanit->bas));
    AlinanListe ayni;
    ayni.degismedi = true;
    return ayni;
  }
  if (durum >= 400 && durum <= 599) return ortak::hata(http::zincir({http::durum_aciklamasi(yanit->bas)}));
  std::string surum = etiket_al(yanit->bas);
  auto liste = yama_listesi_oku(ortak::utf8_onar(yanit->govde));
  if (!liste) return ortak::hata("Yama listesi çözülemedi: " + liste.error());
  AlinanListe yeni;
  yeni.liste = std::move(*liste);
  yeni.surum = std::move(surum);
  return yeni;
}

// Below this many records the check frees what it held itself: starting a
// thread costs about what freeing a thousand records does.
constexpr std::size_t kArkadaBirakmaSiniri = 4096;

// The thread freeing the last check's objects. Each new one first waits for
// the one before (long done: checks are seconds apart), and the program's
// exit waits for the last, so no thread is cut off by the exit in the middle
// of freeing (on Windows one stopped inside the heap's lock could hang the
// exit).
class Birakici {
 public:
  ~Birakici() { bekle(); }
  void bekle() {
    std::lock_guard kilit(kilit_);
    if (is_.joinable()) is_.join();
  }
  template <class F>
  void baslat(F&& islem) {
    std::lock_guard kilit(kilit_);
    if (is_.joinable()) is_.join();
    is_ = std::thread(std::forward<F>(islem));
  }

 private:
  std::mutex kilit_;
  std::thread is_;
};

// One for the whole program, whatever is handed to it: outside the
// template, so that every kind of call waits for the same thread.
Birakici& birakici() {
  static Birakici b;
  return b;
}

// Frees the objects on a thread of their own, so the answer does not wait
// for it: at 200,000 files the cache's records, its list and their shared
// texts, cold after the scan, take longer to free than everything else the
// check does outside the scan. The thread owns them from here; nothing else
// refers to them. Without a thread to be had they are freed here.
template <class... T>
void arkada_birak(std::size_t kayit_sayisi, T&&... nesneler) {
  if (kayit_sayisi < kArkadaBirakmaSiniri) return;
  try {
    // The captures are destroyed with the thread's function object, on that
    // thread, once the empty body has run.
    birakici().baslat([... nesne = std::move(nesneler)] {});
  } catch (const std::system_error&) {
  }
}

}  // namespace

void birakilanlari_bekle() { birakici().bekle(); }

Bekleyici gercek_bekleyici() {
  return [](std::chrono::milliseconds sure) { std::this_thread::sleep_for(sure); };
}

ortak::Sonuc<AlinanListe> yama_listesini_al(const std::string& adres, const std::string& etiket,
                                            const Bekleyici& bekle, const std::stop_token& durdurma) {
  auto istemci = http::Istemci::kur(http::guncelleme_ayarlari(durdurma));
  if (!istemci) return ortak::hata(std::string(platform::http::kIstemciKurulamadi) + istemci.error());
  std::string son_hata;
  for (int k = 1; k <= kListeDenemeSayisi; ++k) {
    if (k > 1) bekle(std::chrono::milliseconds(700 * (k - 1)));
    if (durdurma.stop_requested()) return ortak::hata(std::string(ortak::kDurduruldu));
    auto sonuc = bir_deneme(*istemci, adres, etiket);
    if (sonuc) return sonuc;
    son_hata = std::move(sonuc.error());
  }
  return ortak::hata("Yama sunucusuna ulaşılamadı: " + son_hata);
}

ortak::Sonuc<bool> yama_listesi_degisti(const std::filesystem::path& oyun_klasoru, const std::stop_token& durdurma) {
  const Onbellek onbellek = onbellek_yukle(oyun_klasoru);
  const std::string etiket = onbellek.liste.empty() ? std::string() : onbellek.surum;
  auto istemci = http::Istemci::kur(http::guncelleme_ayarlari(durdurma));
  if (!istemci) return ortak::hata(std::string(platform::http::kIstemciKurulamadi) + istemci.error());
  auto alinan = bir_deneme(*istemci, yama_listesi_adresi(yama_tabani()), etiket);
  if (!alinan) return ortak::hata("Yama sunucusuna ulaşılamadı: " + alinan.error());
  if (alinan->degismedi) return false;
  // A server without entity tags sends the whole list: the list itself says.
  return alinan->liste != onbellek.liste;
}

ortak::Sonuc<Rapor> guncelleme_kontrol(const std::filesystem::path& oyun_klasoru, bool tam, const Bekleyici& bekle,
                                       const std::stop_token& durdurma) {
  // A normal check looks at the folder for the cached list on a thread of
  // its own while this one reads the cache's records, asks the server and
  // then decides, entry by entry behind the look: a normal start of an
  // unchanged game then costs little more than the look itself. What the
  // look found is used only when the list it looked at is the one to check:
  // the cache read whole (a damaged one counts as none) and the server's
  // list the same. A full check reads every file and waits for the answer
  // first.
  auto klasor = norel::platform::SinirliKlasor::ac(oyun_klasoru);
  std::optional<OnbellekOkumasi> okuma;
  if (klasor) okuma.emplace(*klasor);
  // Declared before the look, which may read its list: they outlive it.
  Onbellek onbellek;
  ortak::Sonuc<std::optional<AyiklananYollar>> denetim;
  std::unique_ptr<OnTarama> on_tarama;
  // On one processor the two would only take turns.
  const bool onden_bak = !tam && okuma && norel::platform::kullanilabilir_islemci_sayisi() > 1;
  const std::vector<Kayit>* onceki_liste = onden_bak ? okuma->liste() : nullptr;
  if (onceki_liste != nullptr && !onceki_liste->empty()) {
    // The list is checked as it will be if the server keeps it (its lines
    // are written once it does); a refused name looks at nothing, and the
    // server may still send another list.
    denetim = yollari_ayikla(*onceki_liste, {}, oyun_klasoru);
    if (denetim) {
      try {
        on_tarama = std::make_unique<OnTarama>(oyun_klasoru, *denetim ? (*denetim)->kayitlar : *onceki_liste, durdurma);
      } catch (const std::system_error&) {
        // No thread to be had: the scan below does it all.
      }
    }
  }
  // Where the list looked at lies; the cache moves it into `onbellek` as it
  // stands, elements and all.
  const Kayit* onceki_bas = onceki_liste != nullptr ? onceki_liste->data() : nullptr;
  if (okuma) onbellek = okuma->bitir();
  // A cache that did not read whole is none: the list looked at is no one's
  // (and goes with the reading), so the look stops first. The text itself
  // is not needed any more.
  if (on_tarama && onbellek.liste.data() != onceki_bas) on_tarama.reset();
  okuma.reset();
  const std::string etiket = onbellek.liste.empty() ? std::string() : onbellek.surum;

  auto alinan = yama_listesini_al(yama_listesi_adresi(yama_tabani()), etiket, bekle, durdurma);
  if (!alinan) return ortak::hata(std::move(alinan.error()));
  const bool on_gecerli = on_tarama && (alinan->degismedi || alinan->liste == onbellek.liste);
  if (!on_gecerli) on_tarama.reset();
  if (!alinan->degismedi) {
    // The same list from a server without entity tags: the one looked at stays.
    if (!on_gecerli) onbellek.liste = std::move(alinan->liste);
    onbellek.surum = std::move(alinan->surum);
  }
  // A name that points outside the game folder stops the check before any
  // file is looked at; the launcher's own names (and, on Windows, short-name
  // aliases of them) are passed over. The cache keeps the list as the server
  // sent it.
  if (!on_gecerli) {
    denetim = yollari_denetle(onbellek.liste, {}, oyun_klasoru);
  } else if (*denetim) {
    gecilenleri_bildir(**denetim);
  }
  if (!denetim) return ortak::hata(std::move(denetim.error()));
  const std::vector<Kayit>& taranacak = *denetim ? (*denetim)->kayitlar : onbellek.liste;

  ortak::Sonuc<TaramaSonucu> tarama;
  try {
    if (on_gecerli) {
      tarama = on_tarama->bitir(std::move(onbellek.dosyalar));
    } else {
      // The scan reads the whole game in the worst case; it runs on a worker
      // of its own and this task waits for it (the future waits even when
      // unwinding), so the list can be lent to it.
      auto is = std::async(std::launch::async, [&oyun_klasoru, &liste = taranacak, &durdurma,
                                                kayitlar = std::move(onbellek.dosyalar), tam]() mutable {
        return tara(oyun_klasoru, liste, std::move(kayitlar), tam, durdurma);
      });
      tarama = is.get();
    }
  } catch (const std::exception& e) {
    return ortak::hata(std::string("Kontrol tamamlanamadı: ") + e.what());
  }

  if (!tarama) return ortak::hata(std::move(tarama.error()));
  // Stopped after the scan: the cache stays as it was, as after a crash.
  if (durdurma.stop_requested()) return ortak::hata(std::string(ortak::kDurduruldu));

  // Nothing the cache holds has changed (the server's list is the stored one
  // and every record stands): rewriting the file would only move `zaman`,
  // which nothing reads, and would cost more than the whole scan.
  Rapor rapor = std::move(tarama->rapor);
  const std::size_t kayit_sayisi = tarama->yeni_kayitlar.size();
  if (!alinan->degismedi || !tarama->kayitlar_ayni) {
    onbellek.dosyalar = std::move(tarama->yeni_kayitlar);
    onbellek.zamani_guncelle();
    onbellek_kaydet(oyun_klasoru, onbellek);
  }
  arkada_birak(std::max(kayit_sayisi, onbellek.liste.size()), std::move(onbellek), std::move(*tarama),
               std::move(denetim), std::move(on_tarama));
  return rapor;
}

}  // namespace norel::butunluk
