// Test bench for the launcher page: the real page files served from
// 127.0.0.1, headless Chromium (Debian's) through playwright-core, and a
// scripted page bridge standing in for the native side.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { chromium } from 'playwright-core';

// NOREL_SAYFA points the bench at another copy of the page files.
export const SAYFA_KLASORU = path.resolve(process.env.NOREL_SAYFA || path.join(path.dirname(fileURLToPath(import.meta.url)), '../../page'));

const TURLER = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
};

// Serves page/ read-only on a free loopback port. Records every path asked
// for, so a test can prove the page loads nothing from elsewhere.
export async function sunucuBaslat() {
  const istenenler = [];
  const sunucu = createServer(async (istek, yanit) => {
    const yol = decodeURIComponent(new URL(istek.url, 'http://127.0.0.1').pathname);
    istenenler.push(yol);
    const tam = path.resolve(SAYFA_KLASORU, '.' + yol);
    if (!tam.startsWith(SAYFA_KLASORU + path.sep)) {
      yanit.writeHead(403).end();
      return;
    }
    try {
      const govde = await readFile(tam);
      yanit.writeHead(200, { 'content-type': TURLER[path.extname(tam)] || 'application/octet-stream' });
      yanit.end(govde);
    } catch {
      yanit.writeHead(404).end();
    }
  });
  await new Promise((coz) => sunucu.listen(0, '127.0.0.1', coz));
  const adres = `http://127.0.0.1:${sunucu.address().port}`;
  return { adres, istenenler, kapat: () => new Promise((coz) => sunucu.close(coz)) };
}

export async function tarayiciBaslat() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox'],
  });
}

// What the native side answers when a test says nothing else.
export const VARSAYILAN_YANITLAR = {
  kayitli_cihaz_var: () => false,
  cihazla_giris: () => ({ ok: false, kullanici: '', iki_adim: false, hata: '' }),
  giris_yap: () => ({ ok: false, kullanici: '', iki_adim: false, hata: 'Kullanıcı adı veya parola hatalı.' }),
  cikis_yap: () => null,
  sunucu_durumu: () => ({ ok: true, acik: true, oyuncu: 42 }),
  haberler: () => [],
  guncelleme_kontrol: () => ({ eksik: [], silinecek: [], toplam_bayt: 0, kontrol_edilen: 3, hash_edilen: 0, atlanan_bayt: 0 }),
  guncellemeyi_uygula: ({ rapor }) => rapor.eksik.length,
  oyun_calisiyor: () => false,
  oyunu_baslat: () => null,
};

// A rejection with the command's error text.
export class Ret {
  constructor(metin) { this.metin = metin; }
}

// Runs in the page before its own script: the bridge object as the shell
// injects it — a frozen, non-configurable `window.kopru` whose rejections are
// Error objects carrying the command's text — forwarding each call to the
// test process.
function koprukur() {
  const dinleyiciler = new Map();
  window.__dinleyiciSayisi = (olay) => (dinleyiciler.get(olay) || new Set()).size;
  window.__olayYay = (olay, yuk) => {
    for (const fn of [...(dinleyiciler.get(olay) || [])]) fn(yuk);
  };
  window.__acilanlar = [];
  const kopru = Object.freeze({
    invoke(ad, argumanlar) {
      return window.__kopruCagri(ad, argumanlar === undefined ? null : argumanlar).then((y) => {
        if ('red' in y) return Promise.reject(y.duzMetin ? y.red : new Error(y.red));
        return y.deger;
      });
    },
    listen(olay, fn) {
      if (!dinleyiciler.has(olay)) dinleyiciler.set(olay, new Set());
      dinleyiciler.get(olay).add(fn);
      return Promise.resolve(() => dinleyiciler.get(olay).delete(fn));
    },
    open(adres) {
      window.__acilanlar.push(adres);
      return Promise.resolve();
    },
  });
  Object.defineProperty(window, 'kopru', { value: kopru, enumerable: true });
}

// The scripted native side of one page.
export class SahteKopru {
  constructor() {
    this.cagrilar = [];
    this.yanitlar = { ...VARSAYILAN_YANITLAR };
    this.ertelenenler = new Map();
    this.bekleyenGozcu = [];
  }

  // yanit(ad, fn): fn(argumanlar) gives the result, a Ret, or a promise of either.
  yanit(ad, fn) { this.yanitlar[ad] = fn; }

  // The next call of `ad` stays unanswered until the test answers it.
  ertele(ad) {
    let coz;
    const gelen = new Promise((c) => { coz = c; });
    const kayit = { gelen, cagriGeldi: coz };
    let yanitCoz;
    kayit.yanit = new Promise((c) => { yanitCoz = c; });
    kayit.coz = (deger) => yanitCoz({ deger });
    kayit.reddet = (metin) => yanitCoz({ red: metin });
    if (!this.ertelenenler.has(ad)) this.ertelenenler.set(ad, []);
    this.ertelenenler.get(ad).push(kayit);
    return kayit;
  }

  adet(ad) { return this.cagrilar.filter((c) => c.ad === ad).length; }
  son(ad) { return this.cagrilar.filter((c) => c.ad === ad).at(-1); }

  // Resolves once `ad` has been called `n` times in all.
  async cagriBekle(ad, n = 1, sure = 5000) {
    if (this.adet(ad) >= n) return;
    await new Promise((coz, ret) => {
      const zaman = setTimeout(() => ret(new Error(`"${ad}" ${n} kez çağrılmadı (${this.adet(ad)})`)), sure);
      this.bekleyenGozcu.push(() => {
        if (this.adet(ad) >= n) { clearTimeout(zaman); coz(); return true; }
        return false;
      });
    });
  }

  async cagri(ad, argumanlar) {
    this.cagrilar.push({ ad, argumanlar });
    this.bekleyenGozcu = this.bekleyenGozcu.filter((g) => !g());
    const sira = this.ertelenenler.get(ad);
    if (sira && sira.length) {
      const kayit = sira.shift();
      kayit.cagriGeldi(argumanlar);
      return kayit.yanit;
    }
    const fn = this.yanitlar[ad];
    if (!fn) return { red: `Bilinmeyen komut: ${ad}` };
    const sonuc = await fn(argumanlar);
    if (sonuc instanceof Ret) return { red: sonuc.metin };
    return { deger: sonuc };
  }
}

// Opens the page. kopru: a SahteKopru, or null for preview mode (no bridge).
// The page's timers stand still unless the test moves the clock. onBetik: a
// function run in the page before any of the page's own script.
export async function sayfaAc(tarayici, adres, { kopru = new SahteKopru(), saatiDurdur = true, onBetik = null } = {}) {
  const baglam = await tarayici.newContext({ viewport: { width: 1000, height: 620 } });
  const sayfa = await baglam.newPage();
  const konsol = [];
  const hatalar = [];
  sayfa.on('console', (m) => konsol.push({ tur: m.type(), metin: m.text() }));
  sayfa.on('pageerror', (e) => hatalar.push(String(e)));
  // Every page runs under the document's own content policy; anything it
  // refuses is a fault of the page unless the test asked for it.
  const ihlaller = [];
  await sayfa.exposeFunction('__politikaIhlali', (ihlal) => ihlaller.push(ihlal));
  await sayfa.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (e) => {
      window.__politikaIhlali(`${e.effectiveDirective} ${e.blockedURI}`);
    });
  });
  if (saatiDurdur) {
    await baglam.clock.install({ time: 1_700_000_000_000 });
    await baglam.clock.pauseAt(1_700_000_001_000);
  }
  if (kopru) {
    await sayfa.exposeFunction('__kopruCagri', (ad, argumanlar) => kopru.cagri(ad, argumanlar));
    await sayfa.addInitScript(koprukur);
  }
  if (onBetik) await sayfa.addInitScript(onBetik);
  await sayfa.goto(adres + '/index.html');
  // Closing fails the test when the page threw anything uncaught meanwhile.
  const kapat = async () => {
    await baglam.close();
    if (hatalar.length) throw new Error('sayfa hatası: ' + hatalar.join(' | '));
    if (ihlaller.length) throw new Error('içerik politikası ihlali: ' + ihlaller.join(' | '));
  };
  return { sayfa, baglam, kopru, konsol, hatalar, ihlaller, kapat };
}

// Small readers used by every test file.
export const metin = (sayfa, id) => sayfa.$eval('#' + id, (e) => e.textContent);
export const gizli = (sayfa, id) => sayfa.$eval('#' + id, (e) => e.hidden);
export const acikEkran = (sayfa) => sayfa.$$eval('.ekran.acik', (l) => l.map((e) => e.id));
export const odak = (sayfa) => sayfa.evaluate(() => {
  const e = document.activeElement;
  if (!e) return null;
  if (e.id) return e.id;
  if (e.parentElement && e.parentElement.id === 'haneler') return 'hane-' + [...e.parentElement.children].indexOf(e);
  return e.tagName;
});
export const devreDisi = (sayfa, id) => sayfa.$eval('#' + id, (e) => e.disabled);

// Polls `kosul` from this process (the page's own timers may be frozen)
// until it holds; fails with `aciklama` and the last value seen.
export async function kadar(kosul, aciklama = 'koşul', sure = 5000) {
  const son = Date.now() + sure;
  let deger;
  for (;;) {
    deger = await kosul();
    if (deger) return deger;
    if (Date.now() > son) throw new Error(`beklenen olmadı: ${aciklama}`);
    await new Promise((c) => setTimeout(c, 15));
  }
}

// Waits until the page shows the text `beklenen` in element `id`.
export async function metinOlana(sayfa, id, beklenen) {
  let son;
  try {
    await kadar(async () => (son = await metin(sayfa, id)) === beklenen, `#${id}`);
  } catch {
    throw new Error(`#${id}: "${son}" gösteriyor, beklenen "${beklenen}"`);
  }
}

// A round trip to the page: everything the page had queued (including
// answers of the scripted bridge that already arrived) has run.
export async function yerles(sayfa) {
  for (let i = 0; i < 4; i++) await sayfa.evaluate(() => new Promise((c) => queueMicrotask(c)));
}
