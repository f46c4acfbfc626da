#include "platform/linux/gtk.kopru.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "ortak/json.hpp"
#include "platform/linux/gtk.sinir.hpp"
#include "platform/linux/gtk.tutamak.hpp"

namespace norel::kabuk {

std::string kopru_anahtari_uret() {
  unsigned char bayt[16];
  std::size_t alinan = 0;
  while (alinan < sizeof bayt) {
    const ssize_t n = getrandom(bayt + alinan, sizeof bayt - alinan, 0);
    if (n > 0)
      alinan += static_cast<std::size_t>(n);
    else if (errno != EINTR)
      std::abort();  // no key, no bridge: nothing sensible to fall back to
  }
  static constexpr char onaltilik[] = "0123456789abcdef";
  std::string anahtar;
  for (unsigned char b : bayt) {
    anahtar.push_back(onaltilik[b >> 4]);
    anahtar.push_back(onaltilik[b & 0xf]);
  }
  return anahtar;
}

namespace {

// The two document events between the worlds; their detail is JSON text:
//   request: {"sira": n, "ileti": [kind, ...]}   (without the key)
//   answer:  {"sira": n, "ok": true|false, "metin": answer or error text}
constexpr std::string_view kIstekOlayi = "norel-kopru-istek";
constexpr std::string_view kYanitOlayi = "norel-kopru-yanit";

}  // namespace

std::string kopru_dunyasi_betigi(std::string_view anahtar) {
  // Everything it calls is taken here, at document start, in a world no
  // page script reaches; the key is put in front of each message.
  static constexpr std::string_view kIslev = R"JS((anahtar, istekOlayi, yanitOlayi) => {
  'use strict';
  const kanal = window.webkit.messageHandlers.norelKopru;
  const gonder = kanal.postMessage.bind(kanal);
  const belge = document;
  const yanitla = (sira, ok, metin) => {
    belge.dispatchEvent(new CustomEvent(yanitOlayi, { detail: JSON.stringify({ sira, ok, metin: String(metin) }) }));
  };
  belge.addEventListener(istekOlayi, (e) => {
    let istek;
    try {
      istek = JSON.parse(e.detail);
    } catch (_) {
      return;
    }
    if (!istek || typeof istek.sira !== 'number' || !Array.isArray(istek.ileti)) return;
    const ileti = [anahtar];
    for (const parca of istek.ileti) ileti.push(String(parca));
    let vaat;
    try {
      vaat = gonder(ileti);
    } catch (hata) {
      yanitla(istek.sira, false, hata instanceof Error ? hata.message : hata);
      return;
    }
    vaat.then((metin) => {
      if (typeof metin === 'string') yanitla(istek.sira, true, metin);
      else yanitla(istek.sira, false, 'Komut yanıt vermedi.');
    }, (hata) => yanitla(istek.sira, false, hata instanceof Error ? hata.message : hata));
  });
})JS";
  std::string b = "(";
  b.append(kIslev).append(")(");
  ortak::json::dize_yaz(b, anahtar);
  b.append(", ");
  ortak::json::dize_yaz(b, kIstekOlayi);
  b.append(", ");
  ortak::json::dize_yaz(b, kYanitOlayi);
  b.append(");");
  return b;
}

std::string kopru_sayfa_tasiyicisi() {
  // What it needs is taken at document start, before the page's own script.
  static constexpr std::string_view kIslev = R"JS(((istekOlayi, yanitOlayi) => {
  const belge = document;
  const dagit = EventTarget.prototype.dispatchEvent;
  const Olay = CustomEvent;
  const yaz = JSON.stringify;
  const oku = JSON.parse;
  const bekleyen = new Map();
  let sira = 0;
  belge.addEventListener(yanitOlayi, (e) => {
    let y;
    try {
      y = oku(e.detail);
    } catch (_) {
      return;
    }
    const b = y && bekleyen.get(y.sira);
    if (!b) return;
    bekleyen.delete(y.sira);
    if (y.ok) b.coz(y.metin);
    else b.reddet(new Error(y.metin));
  });
  return (ileti) => new Promise((coz, reddet) => {
    const s = ++sira;
    bekleyen.set(s, { coz, reddet });
    // The key's place stays out: the bridge's world puts the key there.
    dagit.call(belge, new Olay(istekOlayi, { detail: yaz({ sira: s, ileti: ileti.slice(1) }) }));
  });
}))JS";
  std::string b(kIslev);
  b.append("(");
  ortak::json::dize_yaz(b, kIstekOlayi);
  b.append(", ");
  ortak::json::dize_yaz(b, kYanitOlayi);
  b.append(")");
  return b;
}

namespace {

// Holds the references to the page's pending reply and answers it on the
// main thread. The page must see exactly one answer per message.
class BekleyenYanit {
 public:
  BekleyenYanit(WebKitScriptMessageReply* yanit, JSCContext* baglam)
      : yanit_(webkit_script_message_reply_ref(yanit)), baglam_(JSC_CONTEXT(g_object_ref(baglam))) {}

  // The last copy may go on a command's thread: WebKit's objects are let go
  // on the main thread.
  ~BekleyenYanit() {
    auto* birak = new Birakilacak{yanit_, baglam_};
    g_main_context_invoke(nullptr, &BekleyenYanit::birak, birak);
  }

  BekleyenYanit(const BekleyenYanit&) = delete;
  BekleyenYanit& operator=(const BekleyenYanit&) = delete;

  // Main thread only; the first answer is sent, later ones are dropped.
  void ver(const ortak::Sonuc<std::string>& cevap) {
    if (verildi_) return;
    verildi_ = true;
    if (cevap) {
      GNesne<JSCValue> deger(jsc_value_new_string(baglam_, cevap->c_str()));
      webkit_script_message_reply_return_value(yanit_, deger.get());
    } else {
      webkit_script_message_reply_return_error_message(yanit_, cevap.error().c_str());
    }
  }

 private:
  struct Birakilacak {
    WebKitScriptMessageReply* yanit;
    JSCContext* baglam;
  };

  static gboolean birak(gpointer veri) {
    std::unique_ptr<Birakilacak> b(static_cast<Birakilacak*>(veri));
    webkit_script_message_reply_unref(b->yanit);
    g_object_unref(b->baglam);
    return G_SOURCE_REMOVE;
  }

  WebKitScriptMessageReply* yanit_;
  JSCContext* baglam_;
  bool verildi_ = false;
};

std::string dize_al(JSCValue* v) {
  GMetin m(jsc_value_to_string(v));
  return m ? std::string(m.get()) : std::string();
}

}  // namespace

Yanitlayici yanit_hazirla(WebKitScriptMessageReply* yanit, JSCContext* baglam) {
  auto bekleyen = std::make_shared<BekleyenYanit>(yanit, baglam);
  return [bekleyen](ortak::Sonuc<std::string> cevap) { sinirda("Köprü yanıtı", [&] { bekleyen->ver(cevap); }); };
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
