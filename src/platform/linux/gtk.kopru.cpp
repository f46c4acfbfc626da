#include "platform/linux/gtk.kopru.hpp"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/linux/gtk.tutamak.hpp"

namespace norel::kabuk {

std::string kopru_anahtari_uret() {
  unsigned char bayt[16];
  std::size_t alinan = 0;
  while (alinan < sizeof bayt) {
    const ssize_t n = getrandom(bayt + alinan, sizeof bayt - alinan, 0);
    if (n > 0) alinan += static_cast<std::size_t>(n);
    else if (errno != EINTR) std::abort();  // no key, no bridge: nothing sensible to fall back to
  }
  static constexpr char onaltilik[] = "0123456789abcdef";
  std::string anahtar;
  for (unsigned char b : bayt) {
    anahtar.push_back(onaltilik[b >> 4]);
    anahtar.push_back(onaltilik[b & 0xf]);
  }
  return anahtar;
}

std::string kopru_betigi(std::string_view anahtar) {
  static constexpr std::string_view bas = R"JS((() => {
  'use strict';
  const anahtar = ')JS";
  static constexpr std::string_view govde = R"JS(';
  const kanal = window.webkit.messageHandlers.norelKopru;
  const dinleyiciler = new Map();
  const hataya = (e) => new Error(e instanceof Error ? e.message : String(e));
  const gonder = (ileti) => {
    try {
      return kanal.postMessage([anahtar, ...ileti]).catch((e) => { throw hataya(e); });
    } catch (e) {
      return Promise.reject(hataya(e));
    }
  };
  const kopru = Object.freeze({
    invoke(ad, args) {
      let metin;
      try {
        metin = JSON.stringify(args === undefined ? {} : args);
      } catch (e) {
        return Promise.reject(hataya(e));
      }
      if (typeof metin !== 'string') metin = '{}';
      return gonder(['cagir', String(ad), metin]).then((yanit) => JSON.parse(yanit));
    },
    listen(ad, fn) {
      if (typeof fn !== 'function') return Promise.reject(new TypeError('listen: fn bir işlev olmalı'));
      const olay = String(ad);
      let kume = dinleyiciler.get(olay);
      if (!kume) dinleyiciler.set(olay, (kume = new Set()));
      const kayit = (veri) => fn(veri);
      kume.add(kayit);
      return Promise.resolve(() => { kume.delete(kayit); });
    },
    open(url) {
      return gonder(['ac', String(url)]).then(() => undefined);
    },
  });
  Object.defineProperty(window, 'kopru', { value: kopru, enumerable: true });
  Object.defineProperty(window, '__norelKopruOlay', {
    value: (ad, metin) => {
      const kume = dinleyiciler.get(ad);
      if (!kume || kume.size === 0) return;
      const veri = JSON.parse(metin);
      for (const fn of [...kume]) {
        try { fn(veri); } catch (e) { console.error(e); }
      }
    },
  });
  const izinli = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const yol = typeof e.composedPath === 'function' ? e.composedPath() : [];
    const bag = yol.find((el) => el && (el instanceof HTMLAnchorElement || el instanceof HTMLAreaElement));
    if (!bag || !bag.href) return;
    const hedef = (bag.getAttribute('target') || '').toLowerCase();
    if (hedef !== '_blank' && !e.ctrlKey && !e.shiftKey) return;
    let sema;
    try { sema = new URL(bag.href).protocol; } catch (_) { return; }
    if (!izinli.includes(sema)) return;
    e.preventDefault();
    kopru.open(bag.href).catch((hata) => console.error(hata.message));
  });
})();)JS";
  std::string betik;
  betik.reserve(bas.size() + anahtar.size() + govde.size());
  betik.append(bas).append(anahtar).append(govde);
  return betik;
}

namespace {

// Holds the reference to the page's pending reply until it is answered on
// the main thread. The page must see exactly one answer per message.
class BekleyenYanit {
 public:
  BekleyenYanit(WebKitScriptMessageReply* yanit, JSCContext* baglam)
      : yanit_(webkit_script_message_reply_ref(yanit)),
        baglam_(JSC_CONTEXT(g_object_ref(baglam))) {}

  ~BekleyenYanit() { ver(ortak::hata("Komut yanıt vermedi.")); }

  BekleyenYanit(const BekleyenYanit&) = delete;
  BekleyenYanit& operator=(const BekleyenYanit&) = delete;

  // Sends the answer the first time only; any thread.
  void ver(ortak::Sonuc<std::string> cevap) {
    if (verildi_.exchange(true)) return;
    auto* is = new Is{yanit_, baglam_, std::move(cevap)};
    g_main_context_invoke(nullptr, &BekleyenYanit::ana_is_parcaciginda, is);
  }

 private:
  struct Is {
    WebKitScriptMessageReply* yanit;
    JSCContext* baglam;
    ortak::Sonuc<std::string> cevap;
  };

  static gboolean ana_is_parcaciginda(gpointer veri) {
    std::unique_ptr<Is> is(static_cast<Is*>(veri));
    if (is->cevap) {
      GNesne<JSCValue> deger(jsc_value_new_string(is->baglam, is->cevap->c_str()));
      webkit_script_message_reply_return_value(is->yanit, deger.get());
    } else {
      webkit_script_message_reply_return_error_message(is->yanit, is->cevap.error().c_str());
    }
    webkit_script_message_reply_unref(is->yanit);
    g_object_unref(is->baglam);
    return G_SOURCE_REMOVE;
  }

  WebKitScriptMessageReply* yanit_;
  JSCContext* baglam_;
  std::atomic<bool> verildi_{false};
};

std::string dize_al(JSCValue* v) {
  GMetin m(jsc_value_to_string(v));
  return m ? std::string(m.get()) : std::string();
}

}  // namespace

Yanit yanit_hazirla(WebKitScriptMessageReply* yanit, JSCContext* baglam) {
  auto bekleyen = std::make_shared<BekleyenYanit>(yanit, baglam);
  return [bekleyen](ortak::Sonuc<std::string> cevap) { bekleyen->ver(std::move(cevap)); };
}

bool anahtar_tasiyor(JSCValue* deger, std::string_view anahtar) {
  if (!deger || !jsc_value_is_array(deger)) return false;
  GNesne<JSCValue> ilk(jsc_value_object_get_property_at_index(deger, 0));
  return ilk && jsc_value_is_string(ilk.get()) && dize_al(ilk.get()) == anahtar;
}

ortak::Sonuc<Istek> istek_oku(JSCValue* deger) {
  const auto bozuk = ortak::hata("Köprü iletisi okunamadı.");
  if (!deger || !jsc_value_is_array(deger)) return bozuk;
  GNesne<JSCValue> tur(jsc_value_object_get_property_at_index(deger, 1));
  GNesne<JSCValue> ad(jsc_value_object_get_property_at_index(deger, 2));
  if (!tur || !ad || !jsc_value_is_string(tur.get()) || !jsc_value_is_string(ad.get())) return bozuk;
  const std::string tur_metni = dize_al(tur.get());
  if (tur_metni == "ac") return Istek{Istek::Tur::ac, dize_al(ad.get()), {}};
  if (tur_metni != "cagir") return bozuk;
  GNesne<JSCValue> arg(jsc_value_object_get_property_at_index(deger, 3));
  if (!arg || !jsc_value_is_string(arg.get())) return bozuk;
  return Istek{Istek::Tur::cagir, dize_al(ad.get()), dize_al(arg.get())};
}

}  // namespace norel::kabuk
