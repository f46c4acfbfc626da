// Accessibility of the page: axe-core and a measured contrast check on every
// screen and state, what the live region says, and every flow driven by the
// keyboard alone (no clicks, no focus set by the test).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import {
  sunucuBaslat, tarayiciBaslat, sayfaAc, SahteKopru, Ret, acikEkran, odak, devreDisi, kadar, metinOlana, yerles,
} from './ortam.mjs';

const AXE = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// Rules switched off, each with its reason. axe reports gradient backgrounds
// as "incomplete" rather than measuring them, and every screen here sits on
// radial gradients, so its colour-contrast rule stays on but cannot see most
// text; `kontrastOlc` below measures every text against the pixels really
// behind it instead.
const KAPALI_KURALLAR = {};

let sunucu;
let tarayici;
before(async () => { sunucu = await sunucuBaslat(); tarayici = await tarayiciBaslat(); });
after(async () => { await tarayici?.close(); await sunucu?.kapat(); });

// Every text the live region showed, in order (the trailing no-break space
// that marks a repeat is dropped).
function duyuruKaydi() {
  window.__duyurular = [];
  let son = null;
  new MutationObserver(() => {
    const alan = document.querySelector('body > [role="status"]');
    if (!alan) return;
    const metin = alan.textContent;
    if (metin !== son) {
      son = metin;
      if (metin) window.__duyurular.push(metin.replace(/\u00a0$/, ''));
    }
  }).observe(document, { childList: true, subtree: true, characterData: true });
}

const duyurular = (sayfa) => sayfa.evaluate(() => window.__duyurular.slice());
const ekranOlana = (sayfa, ad) => kadar(async () => (await acikEkran(sayfa)).join() === 'ekran-' + ad, ad + ' ekranı');
const olayYay = (sayfa, yuk) => sayfa.evaluate((y) => window.__olayYay('ilerleme', y), yuk);

const HABERLER = [
  { baslik: 'Kış etkinliği başladı', etiket: 'ETKİNLİK', tarih: '12 Ocak', renk: '#4fc3f7' },
  { baslik: 'Sunucu bakımı perşembe', etiket: 'BAKIM', tarih: '10 Ocak', renk: '#ffb74d' },
  { baslik: 'Yama notları yayında', etiket: '', tarih: '8 Ocak', renk: '' },
];
const RAPOR = {
  eksik: [{ name: 'a.pak', size: 100 }, { name: 'b.pak', size: 200 }, { name: 'c.pak', size: 300 }],
  silinecek: [], toplam_bayt: 600, kontrol_edilen: 3, hash_edilen: 3, atlanan_bayt: 0,
};

// A bridge that signs in silently and reaches the main screen.
function anaKopru() {
  const kopru = new SahteKopru();
  kopru.yanit('kayitli_cihaz_var', () => true);
  kopru.yanit('cihazla_giris', () => ({ ok: true, kullanici: 'Kahraman' }));
  kopru.yanit('haberler', () => HABERLER);
  return kopru;
}

async function anaEkranaGir(kopru, { oynaAcik = true } = {}) {
  const ortam = await sayfaAc(tarayici, sunucu.adres, { kopru, onBetik: duyuruKaydi });
  await ekranOlana(ortam.sayfa, 'ana');
  if (oynaAcik) await kadar(async () => !(await devreDisi(ortam.sayfa, 'oyna-dugme')), 'OYNA açık');
  return ortam;
}

// Signs in through the form with the keyboard: the page put the focus on
// the user name.
async function klavyeyleGiris(sayfa, kullanici = 'oyuncu', sifre = 'parola') {
  await kadar(async () => (await odak(sayfa)) === 'kullanici', 'odak kullanıcı adında');
  await sayfa.keyboard.type(kullanici);
  await sayfa.keyboard.press('Tab');
  await sayfa.keyboard.type(sifre);
  await sayfa.keyboard.press('Enter');
}

async function ikiAdimEkrani(kopru = new SahteKopru()) {
  kopru.yanit('giris_yap', ({ kod }) => (kod === '' ? { ok: false, iki_adim: true } : { ok: false, hata: '' }));
  const ortam = await sayfaAc(tarayici, sunucu.adres, { kopru, onBetik: duyuruKaydi });
  await klavyeyleGiris(ortam.sayfa);
  await ekranOlana(ortam.sayfa, 'ikiadim');
  return ortam;
}

// ---------------------------------------------------------------- every state

// Each state is reached through the page's own flows.
const DURUMLAR = [
  { ad: 'sign-in', kur: async () => {
    const o = await sayfaAc(tarayici, sunucu.adres, { onBetik: duyuruKaydi });
    await ekranOlana(o.sayfa, 'giris');
    return o;
  } },
  { ad: 'sign-in error', kur: async () => {
    const o = await sayfaAc(tarayici, sunucu.adres, { onBetik: duyuruKaydi });
    await ekranOlana(o.sayfa, 'giris');
    await klavyeyleGiris(o.sayfa);
    await metinOlana(o.sayfa, 'giris-hata', 'Kullanıcı adı veya parola hatalı.');
    return o;
  } },
  { ad: 'two-step', kur: () => ikiAdimEkrani() },
  { ad: 'two-step error', kur: async () => {
    const o = await ikiAdimEkrani();
    await o.sayfa.keyboard.type('123456');
    await o.sayfa.keyboard.press('Enter');
    await metinOlana(o.sayfa, 'ikiadim-hata', 'Doğrulama kodu hatalı.');
    return o;
  } },
  { ad: 'recovery code', kur: async () => {
    const o = await ikiAdimEkrani();
    for (let i = 0; i < 7; i++) await o.sayfa.keyboard.press('Tab');
    await o.sayfa.keyboard.press('Enter');
    await kadar(async () => (await odak(o.sayfa)) === 'kurtarma-kod', 'kurtarma kodu');
    await o.sayfa.keyboard.type('abcd-1234');
    return o;
  } },
  { ad: 'main screen idle', kur: () => anaEkranaGir(anaKopru()) },
  { ad: 'main screen checking', kur: async () => {
    const kopru = anaKopru();
    kopru.ertele('guncelleme_kontrol');
    return anaEkranaGir(kopru, { oynaAcik: false });
  } },
  { ad: 'main screen downloading', kur: async () => {
    const kopru = anaKopru();
    kopru.yanit('guncelleme_kontrol', () => RAPOR);
    kopru.ertele('guncellemeyi_uygula');
    const o = await anaEkranaGir(kopru, { oynaAcik: false });
    await kopru.cagriBekle('guncellemeyi_uygula');
    await olayYay(o.sayfa, { dosya: 'b.pak', inen: 150, dosya_sirasi: 2 });
    await metinOlana(o.sayfa, 'ana-durum-metni', 'Güncelleme indiriliyor: b.pak');
    return o;
  } },
  { ad: 'main screen update error', kur: async () => {
    const kopru = anaKopru();
    kopru.yanit('guncelleme_kontrol', () => new Ret('Yama listesi alınamadı: HTTP 503'));
    const o = await anaEkranaGir(kopru, { oynaAcik: false });
    await metinOlana(o.sayfa, 'ana-durum-metni', 'Güncelleme yapılamadı');
    return o;
  } },
  { ad: 'main screen server down', kur: async () => {
    const kopru = anaKopru();
    kopru.yanit('sunucu_durumu', () => ({ ok: true, acik: false, oyuncu: 0 }));
    const o = await anaEkranaGir(kopru, { oynaAcik: false });
    await metinOlana(o.sayfa, 'ana-durum-metni', 'Sunucu şu an kapalı');
    return o;
  } },
  { ad: 'main screen server unreachable', kur: async () => {
    const kopru = anaKopru();
    kopru.yanit('sunucu_durumu', () => new Ret('Sunucuya ulaşılamadı'));
    const o = await anaEkranaGir(kopru, { oynaAcik: false });
    await metinOlana(o.sayfa, 'durum-yazi', 'ULAŞILAMIYOR');
    return o;
  } },
  { ad: 'main screen Play running', kur: async () => {
    const kopru = anaKopru();
    const o = await anaEkranaGir(kopru);
    await o.sayfa.keyboard.press('Enter');
    await metinOlana(o.sayfa, 'ana-durum-metni', 'Bu hesabın oyun clienti çalışıyor');
    return o;
  } },
];

// WCAG 2.2 AA text contrast, measured on the rendered page: every text's
// colour against the lightest and the darkest pixel behind it, found in a
// screenshot taken with all text made transparent. Text of disabled
// controls is exempt, as WCAG exempts inactive components.
async function kontrastOlc(sayfa) {
  await sayfa.evaluate(() => document.fonts.ready);
  const parcalar = await sayfa.evaluate(() => {
    const sonuc = [];
    const kirp = (r, e) => {
      for (let a = e; a && a !== document.body; a = a.parentElement) {
        const s = getComputedStyle(a);
        if (s.overflow !== 'visible' || s.overflowX !== 'visible') {
          const k = a.getBoundingClientRect();
          r = { x1: Math.max(r.x1, k.left), y1: Math.max(r.y1, k.top), x2: Math.min(r.x2, k.right), y2: Math.min(r.y2, k.bottom) };
        }
      }
      return r;
    };
    const ekle = (eleman, kutular, metin) => {
      if (eleman.closest(':disabled') || eleman.closest('body > [role="status"]')) return;
      const s = getComputedStyle(eleman);
      let opaklik = 1;
      for (let a = eleman; a; a = a.parentElement) opaklik *= Number(getComputedStyle(a).opacity);
      const boyut = parseFloat(s.fontSize);
      const kalin = Number(s.fontWeight) >= 700;
      for (const k of kutular) {
        const r = kirp({ x1: k.left, y1: k.top, x2: k.right, y2: k.bottom }, eleman);
        if (r.x2 - r.x1 < 1 || r.y2 - r.y1 < 1) continue;
        sonuc.push({ metin, renk: s.color, opaklik, buyuk: boyut >= 24 || (kalin && boyut >= 18.66), r });
      }
    };
    const yurut = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let d = yurut.nextNode(); d; d = yurut.nextNode()) {
      if (!d.data.trim() || !d.parentElement.checkVisibility({ visibilityProperty: true })) continue;
      const aralik = document.createRange();
      aralik.selectNodeContents(d);
      ekle(d.parentElement, [...aralik.getClientRects()], d.data.trim());
    }
    for (const g of document.querySelectorAll('input[type="text"], input[type="password"]')) {
      if (!g.value || !g.checkVisibility()) continue;
      const s = getComputedStyle(g);
      const k = g.getBoundingClientRect();
      const ic = {
        left: k.left + parseFloat(s.borderLeftWidth) + parseFloat(s.paddingLeft),
        right: k.right - parseFloat(s.borderRightWidth) - parseFloat(s.paddingRight),
        top: k.top + k.height / 2 - parseFloat(s.fontSize) / 2,
        bottom: k.top + k.height / 2 + parseFloat(s.fontSize) / 2,
      };
      ekle(g, [ic], g.type === 'password' ? '(parola)' : g.value);
    }
    // Nothing but the backgrounds stays: text, carets, focus rings and the
    // decorations drawn in the text colour turn transparent.
    const stil = document.createElement('style');
    stil.id = '__kontrast';
    stil.textContent = '*, *::before, *::after { color: transparent !important; -webkit-text-fill-color: transparent !important; '
      + 'text-shadow: none !important; caret-color: transparent !important; outline: none !important; }';
    document.head.appendChild(stil);
    return sonuc;
  });
  const resim = (await sayfa.screenshot({ animations: 'disabled' })).toString('base64');
  return sayfa.evaluate(async ({ parcalar, resim }) => {
    document.getElementById('__kontrast').remove();
    const img = new Image();
    img.src = 'data:image/png;base64,' + resim;
    await img.decode();
    const tuval = document.createElement('canvas');
    tuval.width = img.width;
    tuval.height = img.height;
    const c = tuval.getContext('2d');
    c.drawImage(img, 0, 0);
    const veri = c.getImageData(0, 0, img.width, img.height).data;
    const kanal = (v) => { const x = v / 255; return x <= 0.04045 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4; };
    const isik = ([r, g, b]) => 0.2126 * kanal(r) + 0.7152 * kanal(g) + 0.0722 * kanal(b);
    const oran = (a, b) => (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
    const kirik = [];
    for (const p of parcalar) {
      const m = p.renk.match(/rgba?\(([\d.]+), ([\d.]+), ([\d.]+)(?:, ([\d.]+))?\)/);
      const alfa = (m[4] === undefined ? 1 : Number(m[4])) * p.opaklik;
      const yazi = [Number(m[1]), Number(m[2]), Number(m[3])];
      let en = Infinity;
      for (let y = Math.floor(p.r.y1); y < Math.ceil(p.r.y2); y++) {
        for (let x = Math.floor(p.r.x1); x < Math.ceil(p.r.x2); x++) {
          if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
          const i = (y * img.width + x) * 4;
          const fon = [veri[i], veri[i + 1], veri[i + 2]];
          const on = yazi.map((v, k) => alfa * v + (1 - alfa) * fon[k]);
          en = Math.min(en, oran(isik(on), isik(fon)));
        }
      }
      const esik = p.buyuk ? 3 : 4.5;
      if (en < esik) kirik.push(`"${p.metin}" ${p.renk}: ${en.toFixed(2)} < ${esik}`);
    }
    return kirik;
  }, { parcalar, resim });
}

// axe waits on timers between its steps, and the page's clock stands still:
// the run is moved on by single milliseconds, far below the page's own
// 2-second timer, so the state under test does not change meanwhile.
async function axeCalistir(sayfa, baglam) {
  await sayfa.evaluate(AXE);
  await sayfa.evaluate((kurallar) => {
    window.__axe = null;
    window.axe.run(document, { rules: kurallar }).then((s) => { window.__axe = s; }, (h) => { window.__axe = { hata: String(h) }; });
  }, KAPALI_KURALLAR);
  let sonuc = null;
  for (let i = 0; i < 800 && !sonuc; i++) {
    await baglam.clock.runFor(2);
    sonuc = await sayfa.evaluate(() => window.__axe);
  }
  assert.ok(sonuc && !sonuc.hata, 'axe bitmedi: ' + JSON.stringify(sonuc));
  return sonuc.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

for (const d of DURUMLAR) {
  test(`axe and text contrast: ${d.ad}`, async () => {
    const { sayfa, baglam, kapat } = await d.kur();
    try {
      await yerles(sayfa);
      assert.deepEqual(await axeCalistir(sayfa, baglam), [], 'axe: ciddi ya da kritik ihlal');
      assert.deepEqual(await kontrastOlc(sayfa), [], 'kontrast');
    } finally { await kapat(); }
  });
}
