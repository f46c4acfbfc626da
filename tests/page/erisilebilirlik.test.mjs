// Accessibility of the page: axe-core and a measured contrast check on every
// screen and state, what the live region says, and every flow driven by the
// keyboard alone (no clicks, no focus set by the test).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import {
  sunucuBaslat, tarayiciBaslat, sayfaAc, SahteKopru, Ret, acikEkran, odak, metin, devreDisi, kadar, metinOlana, yerles,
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
    // A constructed sheet, not a style element: the page's content policy
    // refuses style elements, and this measurement runs under it.
    const stil = new CSSStyleSheet();
    stil.replaceSync('*, *::before, *::after { color: transparent !important; -webkit-text-fill-color: transparent !important; '
      + 'text-shadow: none !important; caret-color: transparent !important; outline: none !important; }');
    window.__kontrast = stil;
    document.adoptedStyleSheets = [...document.adoptedStyleSheets, stil];
    return sonuc;
  });
  const resim = (await sayfa.screenshot({ animations: 'disabled' })).toString('base64');
  return sayfa.evaluate(async ({ parcalar, resim }) => {
    document.adoptedStyleSheets = document.adoptedStyleSheets.filter((s) => s !== window.__kontrast);
    // Decoded from bytes: a data: address would be refused by the policy.
    const ham = Uint8Array.from(atob(resim), (c) => c.charCodeAt(0));
    const img = await createImageBitmap(new Blob([ham], { type: 'image/png' }));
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

// ---------------------------------------------------------------- names and roles

test('names and roles: progress bar with the footer as its text, code group, labelled numbers', async () => {
  const kopru = anaKopru();
  kopru.yanit('guncelleme_kontrol', () => RAPOR);
  kopru.ertele('guncellemeyi_uygula');
  const { sayfa, kapat } = await anaEkranaGir(kopru, { oynaAcik: false });
  try {
    await kopru.cagriBekle('guncellemeyi_uygula');
    await olayYay(sayfa, { dosya: 'c.pak', inen: 150, dosya_sirasi: 3 });
    await metinOlana(sayfa, 'ana-durum-ayrinti', '450 B / 600 B — %75.0');
    const cubuk = await sayfa.$eval('[role="progressbar"]', (e) => ({
      ad: e.getAttribute('aria-label'), en: e.getAttribute('aria-valuemin'), cok: e.getAttribute('aria-valuemax'),
      deger: e.getAttribute('aria-valuenow'), metin: e.getAttribute('aria-valuetext'), dolgu: e.contains(document.getElementById('ana-dolgu')),
    }));
    assert.deepEqual(cubuk, {
      ad: 'Güncelleme ilerlemesi', en: '0', cok: '100', deger: '75',
      metin: 'Güncelleme indiriliyor: c.pak, 450 B / 600 B — %75.0', dolgu: true,
    });
    // The accessibility tree Chromium builds, as a screen reader gets it.
    const agac = await sayfa.locator('#ekran-ana').ariaSnapshot();
    for (const satir of [
      'button "Çıkış yap"', 'group "Hesap"', 'group "Sunucu durumu"', 'group "Çevrimiçi oyuncu sayısı"', 'group "Sürüm"',
      'progressbar "Güncelleme ilerlemesi"', 'button "Dosyaları onar" [disabled]', 'button "OYNA" [disabled]',
    ]) assert.ok(agac.includes(satir), `${satir} yok:\n${agac}`);
  } finally { await kapat(); }
});

test('names and roles: the six code boxes form one labelled group named by position; the document speaks Turkish', async () => {
  const { sayfa, kapat } = await ikiAdimEkrani();
  try {
    assert.equal(await sayfa.evaluate(() => document.documentElement.lang), 'tr');
    const agac = await sayfa.locator('#ekran-ikiadim').ariaSnapshot();
    assert.match(agac, /group "6 haneli kod":\n(\s+- textbox "Kod hanesi \d"\n?){6}/, agac);
    for (let i = 1; i <= 6; i++) assert.ok(agac.includes(`textbox "Kod hanesi ${i}"`), agac);
  } finally { await kapat(); }
});

// ---------------------------------------------------------------- live announcements

test('announcements: sign-in and two-step errors once each, a repeated error again', async () => {
  const kopru = new SahteKopru();
  let iki = false;
  kopru.yanit('giris_yap', ({ kod }) => (iki ? (kod ? { ok: false, hata: '' } : { ok: false, iki_adim: true }) : { ok: false, hata: 'Kullanıcı adı veya parola hatalı.' }));
  const { sayfa, kapat } = await sayfaAc(tarayici, sunucu.adres, { kopru, onBetik: duyuruKaydi });
  try {
    await klavyeyleGiris(sayfa);
    await metinOlana(sayfa, 'giris-dugme', 'GİRİŞ YAP');
    await sayfa.keyboard.press('Enter');
    await kopru.cagriBekle('giris_yap', 2);
    await metinOlana(sayfa, 'giris-dugme', 'GİRİŞ YAP');
    await yerles(sayfa);
    assert.deepEqual(await duyurular(sayfa), ['Kullanıcı adı veya parola hatalı.', 'Kullanıcı adı veya parola hatalı.']);
    iki = true;
    await sayfa.keyboard.press('Enter');
    await ekranOlana(sayfa, 'ikiadim');
    await sayfa.keyboard.type('12345');
    await sayfa.keyboard.press('Enter');
    await sayfa.keyboard.type('6');
    await sayfa.keyboard.press('Enter');
    await metinOlana(sayfa, 'ikiadim-hata', 'Doğrulama kodu hatalı.');
    await yerles(sayfa);
    assert.deepEqual((await duyurular(sayfa)).slice(2), ['Kodu eksiksiz gir.', 'Doğrulama kodu hatalı.']);
  } finally { await kapat(); }
});

test('announcements: checking, download in tenths, done — never per progress event nor per refresh', async () => {
  const kopru = anaKopru();
  kopru.yanit('guncelleme_kontrol', () => RAPOR);
  const indirme = kopru.ertele('guncellemeyi_uygula');
  const { sayfa, baglam, kapat } = await anaEkranaGir(kopru, { oynaAcik: false });
  try {
    await indirme.gelen;
    // 120 events of 5 bytes each over the 600-byte download.
    for (let i = 1; i <= 120; i++) {
      const bayt = i * 5;
      const sira = bayt <= 100 ? 1 : bayt <= 300 ? 2 : 3;
      const once = sira === 1 ? 0 : sira === 2 ? 100 : 300;
      await olayYay(sayfa, { dosya: ['a.pak', 'b.pak', 'c.pak'][sira - 1], inen: bayt - once, dosya_sirasi: sira });
    }
    await metinOlana(sayfa, 'ana-durum-ayrinti', '600 B / 600 B — %100.0');
    indirme.coz(3);
    await kadar(async () => !(await devreDisi(sayfa, 'oyna-dugme')), 'OYNA açık');
    for (let i = 0; i < 3; i++) await baglam.clock.runFor(2000);
    await kopru.cagriBekle('sunucu_durumu', 4);
    await yerles(sayfa);
    assert.deepEqual(await duyurular(sayfa), [
      'Oyun dosyaları kontrol ediliyor…',
      '3 dosya indirilmeye hazırlanıyor, 600 B',
      ...[10, 20, 30, 40, 50, 60, 70, 80, 90].map((p) => `Güncelleme indiriliyor: %${p}`),
      'Güncelleme tamamlandı — oynamaya hazır',
    ]);
  } finally { await kapat(); }
});

test('announcements: server going down, unreachable and up, each once; update and Play failures', async () => {
  const kopru = anaKopru();
  let durum = { ok: true, acik: true, oyuncu: 7 };
  kopru.yanit('sunucu_durumu', () => durum);
  const { sayfa, baglam, kapat } = await anaEkranaGir(kopru);
  try {
    const adim = async (yeni) => {
      durum = yeni;
      const n = kopru.adet('sunucu_durumu');
      for (let i = 0; i < 2; i++) await baglam.clock.runFor(2000);
      await kopru.cagriBekle('sunucu_durumu', n + 2);
      await yerles(sayfa);
    };
    await adim({ ok: true, acik: true, oyuncu: 8 });
    assert.deepEqual(await duyurular(sayfa), ['Oyun dosyaları kontrol ediliyor…', 'Oyun güncel — oynamaya hazır'], 'an open server on entry goes unsaid');
    await adim({ ok: true, acik: false, oyuncu: 0 });
    await adim(new Ret('Sunucuya ulaşılamadı'));
    await adim({ ok: true, acik: true, oyuncu: 9 });
    assert.deepEqual((await duyurular(sayfa)).slice(2), ['Sunucu kapalı', 'Sunucuya ulaşılamıyor', 'Sunucu açık']);

    kopru.yanit('oyunu_baslat', () => new Ret('Oyun dosyası bulunamadı: RarerAduvuz.exe'));
    await sayfa.keyboard.press('Enter');
    await metinOlana(sayfa, 'ana-durum-metni', 'Oyun başlatılamadı');
    assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), 'Oyun dosyası bulunamadı: RarerAduvuz.exe');
    kopru.yanit('guncelleme_kontrol', () => new Ret('Yama listesi alınamadı: HTTP 503'));
    await sayfa.keyboard.press('Shift+Tab');
    assert.equal(await odak(sayfa), 'onar-dugme');
    await sayfa.keyboard.press('Enter');
    await metinOlana(sayfa, 'ana-durum-metni', 'Güncelleme yapılamadı');
    await yerles(sayfa);
    assert.deepEqual((await duyurular(sayfa)).slice(5), [
      'Oyun dosyası bulunamadı: RarerAduvuz.exe',
      'Bütün oyun dosyaları kontrol ediliyor…',
      'Güncelleme yapılamadı: Yama listesi alınamadı: HTTP 503',
    ]);
  } finally { await kapat(); }
});

// ---------------------------------------------------------------- keyboard alone

// The focused control shows a ring: an outline of at least 2 px, or the
// text inputs' ring drawn as a shadow.
const halkaVar = (sayfa) => sayfa.evaluate(() => {
  const e = document.activeElement;
  const s = getComputedStyle(e);
  return e.matches(':focus-visible') && ((s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) >= 2) || s.boxShadow.includes('0px 0px 0px 2px'));
});

// Tabs (or Shift+Tabs) through `sira`, checking each stop and its ring.
async function dolas(sayfa, tus, sira) {
  for (const beklenen of sira) {
    await sayfa.keyboard.press(tus);
    assert.equal(await odak(sayfa), beklenen, `${tus} → ${beklenen}`);
    assert.ok(await halkaVar(sayfa), `${beklenen} odak halkası göstermiyor`);
  }
}

test('keyboard: sign-in form — order, remember-me by Space, links by Enter, focus back on the button after a refusal', async () => {
  const kopru = new SahteKopru();
  const { sayfa, kapat } = await sayfaAc(tarayici, sunucu.adres, { kopru });
  try {
    await kadar(async () => (await odak(sayfa)) === 'kullanici', 'odak kullanıcı adında');
    await sayfa.keyboard.type('oyuncu');
    await dolas(sayfa, 'Tab', ['sifre']);
    await sayfa.keyboard.type('parola');
    await dolas(sayfa, 'Tab', ['hatirla']);
    await sayfa.keyboard.press('Space');
    assert.equal(await sayfa.$eval('#hatirla', (e) => e.checked), false);
    await dolas(sayfa, 'Tab', ['sifremi-unuttum', 'giris-dugme', 'kayit-ol']);
    await sayfa.keyboard.press('Enter');
    await dolas(sayfa, 'Shift+Tab', ['giris-dugme', 'sifremi-unuttum']);
    await sayfa.keyboard.press('Enter');
    assert.deepEqual(await sayfa.evaluate(() => window.__acilanlar), ['https://norelvivoze.com/', 'https://norelvivoze.com/sifremi-unuttum']);
    assert.deepEqual(await acikEkran(sayfa), ['ekran-giris'], 'links never navigate the window');
    await dolas(sayfa, 'Tab', ['giris-dugme']);
    await sayfa.keyboard.press('Space');
    await kopru.cagriBekle('giris_yap');
    assert.deepEqual(kopru.son('giris_yap').argumanlar, {
      kullanici: 'oyuncu', sifre: 'parola', kod: '', hatirla: false, cihazAdi: kopru.son('giris_yap').argumanlar.cihazAdi,
    });
    await metinOlana(sayfa, 'giris-hata', 'Kullanıcı adı veya parola hatalı.');
    await kadar(async () => (await odak(sayfa)) === 'giris-dugme', 'odak düğmeye döndü');
  } finally { await kapat(); }
});

test('keyboard: two-step — digits move on, Backspace moves back, Escape returns to sign-in and drops the waiting sign-in', async () => {
  const kopru = new SahteKopru();
  const { sayfa, kapat } = await ikiAdimEkrani(kopru);
  try {
    assert.equal(await odak(sayfa), 'hane-0');
    assert.ok(await halkaVar(sayfa));
    await sayfa.keyboard.type('12');
    assert.equal(await odak(sayfa), 'hane-2');
    await sayfa.keyboard.press('Backspace');
    assert.equal(await odak(sayfa), 'hane-1');
    await sayfa.keyboard.press('Backspace');
    await sayfa.keyboard.type('3');
    assert.deepEqual(await sayfa.$$eval('#haneler input', (l) => l.map((e) => e.value)), ['1', '3', '', '', '', '']);
    await dolas(sayfa, 'Shift+Tab', ['hane-1', 'hane-0']);
    await sayfa.keyboard.press('Escape');
    await ekranOlana(sayfa, 'giris');
    assert.equal(await odak(sayfa), 'kullanici');
    assert.equal(await sayfa.evaluate(() => bekleyen), null, 'the password waiting for its code is dropped');
    // The way back in is a new sign-in, with its own two-step screen and
    // nothing left in the boxes.
    await sayfa.keyboard.press('Enter');
    await kopru.cagriBekle('giris_yap', 2);
    await ekranOlana(sayfa, 'ikiadim');
    assert.equal(await odak(sayfa), 'hane-0');
    assert.deepEqual(await sayfa.$$eval('#haneler input', (l) => l.map((e) => e.value)), ['', '', '', '', '', '']);
  } finally { await kapat(); }
});

test('keyboard: two-step — pasting six digits fills every box; Enter sends them', async () => {
  const kopru = new SahteKopru();
  const { sayfa, baglam, kapat } = await ikiAdimEkrani(kopru);
  try {
    await baglam.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: sunucu.adres });
    await sayfa.evaluate(() => navigator.clipboard.writeText('482 913'));
    await sayfa.keyboard.press('Control+V');
    assert.deepEqual(await sayfa.$$eval('#haneler input', (l) => l.map((e) => e.value)), ['4', '8', '2', '9', '1', '3']);
    assert.equal(await odak(sayfa), 'hane-5');
    await sayfa.keyboard.press('Enter');
    await kopru.cagriBekle('giris_yap', 2);
    assert.equal(kopru.son('giris_yap').argumanlar.kod, '482913');
  } finally { await kapat(); }
});

test('keyboard: switching to the recovery code and back, and a refused recovery code keeps the focus in its input', async () => {
  const kopru = new SahteKopru();
  const { sayfa, kapat } = await ikiAdimEkrani(kopru);
  try {
    await dolas(sayfa, 'Tab', ['hane-1', 'hane-2', 'hane-3', 'hane-4', 'hane-5', 'ikiadim-dugme', 'kurtarma-gec']);
    await sayfa.keyboard.press('Enter');
    assert.equal(await odak(sayfa), 'kurtarma-kod');
    await sayfa.keyboard.type('abcd-1234');
    await sayfa.keyboard.press('Enter');
    await kopru.cagriBekle('giris_yap', 2);
    assert.equal(kopru.son('giris_yap').argumanlar.kod, 'abcd-1234');
    await metinOlana(sayfa, 'ikiadim-hata', 'Doğrulama kodu hatalı.');
    assert.equal(await odak(sayfa), 'kurtarma-kod');
    await dolas(sayfa, 'Tab', ['ikiadim-dugme', 'kurtarma-gec']);
    await sayfa.keyboard.press('Enter');
    assert.equal(await odak(sayfa), 'hane-0');
    assert.equal(await sayfa.$eval('#haneler', (e) => e.hidden), false);
    // The way back is the card's last stop, with its ring.
    await dolas(sayfa, 'Tab', ['hane-1', 'hane-2', 'hane-3', 'hane-4', 'hane-5', 'ikiadim-dugme', 'kurtarma-gec', 'girise-don']);
  } finally { await kapat(); }
});

test('keyboard: main screen — focus waits on the status and moves to Play; repair, Play and sign-out by keys; never on the body', async () => {
  const kopru = anaKopru();
  const kontrol = kopru.ertele('guncelleme_kontrol');
  const { sayfa, baglam, kapat } = await anaEkranaGir(kopru, { oynaAcik: false });
  try {
    await kontrol.gelen;
    assert.equal(await odak(sayfa), 'ana-durum-metni', 'while Play is off the focus waits on the status line');
    kontrol.coz({ eksik: [], toplam_bayt: 0 });
    await kadar(async () => (await odak(sayfa)) === 'oyna-dugme', 'odak OYNA düğmesinde');
    assert.ok(await halkaVar(sayfa));
    await dolas(sayfa, 'Shift+Tab', ['onar-dugme', 'cikis-dugme']);
    await dolas(sayfa, 'Tab', ['onar-dugme']);

    // Repair by Space: the button goes off, the focus waits on the status
    // line, then comes to Play.
    const onarim = kopru.ertele('guncelleme_kontrol');
    await sayfa.keyboard.press('Space');
    assert.deepEqual(await onarim.gelen, { tam: true });
    assert.equal(await odak(sayfa), 'ana-durum-metni');
    onarim.coz({ eksik: [], toplam_bayt: 0 });
    await kadar(async () => (await odak(sayfa)) === 'oyna-dugme', 'odak OYNA düğmesine döndü');

    // Play by Enter: the client runs, the focus waits; the client ends, the
    // focus is back on Play.
    let calisiyor = true;
    kopru.yanit('oyun_calisiyor', () => calisiyor);
    await sayfa.keyboard.press('Enter');
    await metinOlana(sayfa, 'ana-durum-metni', 'Bu hesabın oyun clienti çalışıyor');
    assert.equal(await odak(sayfa), 'ana-durum-metni');
    calisiyor = false;
    await baglam.clock.runFor(2000);
    await kadar(async () => (await odak(sayfa)) === 'oyna-dugme', 'oyun bitince odak OYNA düğmesinde');

    await dolas(sayfa, 'Shift+Tab', ['onar-dugme', 'cikis-dugme']);
    await sayfa.keyboard.press('Enter');
    await ekranOlana(sayfa, 'giris');
    assert.equal(await odak(sayfa), 'kullanici');
  } finally { await kapat(); }
});

test('keyboard: a failed update hands the focus to the repair button', async () => {
  const kopru = anaKopru();
  kopru.yanit('guncelleme_kontrol', () => new Ret('Yama listesi alınamadı: HTTP 503'));
  const { sayfa, kapat } = await anaEkranaGir(kopru, { oynaAcik: false });
  try {
    await metinOlana(sayfa, 'ana-durum-metni', 'Güncelleme yapılamadı');
    await kadar(async () => (await odak(sayfa)) === 'onar-dugme', 'odak onar düğmesinde');
  } finally { await kapat(); }
});

test('reduced motion: the progress fill does not animate', async () => {
  const { sayfa, kapat } = await sayfaAc(tarayici, sunucu.adres);
  try {
    const sure = () => sayfa.$eval('#ana-dolgu', (e) => getComputedStyle(e).transitionDuration);
    assert.equal(await sure(), '0.25s');
    await sayfa.emulateMedia({ reducedMotion: 'reduce' });
    assert.equal(await sure(), '0s');
  } finally { await kapat(); }
});

// A mouse click that makes the page move the focus (Play off while the
// client starts) draws no ring; the keyboard still does.
test('focus rings only for the keyboard: none on the status line after a click', async () => {
  const kopru = new SahteKopru();
  kopru.yanit('kayitli_cihaz_var', () => true);
  kopru.yanit('cihazla_giris', () => ({ ok: true, kullanici: 'Kahraman' }));
  const { sayfa, kapat } = await sayfaAc(tarayici, sunucu.adres, { kopru });
  const halkaCizili = () => sayfa.evaluate(() => {
    const s = getComputedStyle(document.activeElement);
    return s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) > 0;
  });
  try {
    await kadar(async () => !(await sayfa.$eval('#oyna-dugme', (e) => e.disabled)), 'OYNA açık');
    kopru.ertele('oyunu_baslat');
    await sayfa.click('#oyna-dugme');
    await kadar(async () => (await odak(sayfa)) === 'ana-durum-metni', 'odak durum satırında');
    assert.equal(await halkaCizili(), false, 'a click draws no ring on the status line');
    // WebKit draws a ring for a focus the script moves; Chromium does so when asked.
    await sayfa.evaluate(() => document.getElementById('ana-durum-metni').focus({ focusVisible: true }));
    assert.equal(await halkaCizili(), false, 'nor when the engine takes the move for a keyboard one');
    await sayfa.keyboard.press('Tab');
    assert.ok(await halkaVar(sayfa), 'the keyboard brings the rings back');
  } finally { await kapat(); }
});
