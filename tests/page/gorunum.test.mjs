// The look at 1000 × 620: measured boxes, no scroll bars, button states,
// bundled typefaces. Screenshots of each screen land in test-results/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { sunucuBaslat, tarayiciBaslat, sayfaAc, SahteKopru, acikEkran, kadar, devreDisi } from './ortam.mjs';

const SONUCLAR = path.join(path.dirname(fileURLToPath(import.meta.url)), 'test-results');

let sunucu;
let tarayici;
before(async () => {
  sunucu = await sunucuBaslat();
  tarayici = await tarayiciBaslat();
  await mkdir(SONUCLAR, { recursive: true });
});
after(async () => { await tarayici?.close(); await sunucu?.kapat(); });

const UZUN_BASLIK = 'Çok uzun bir duyuru başlığı: '.repeat(12);

// A page on the main screen with news, an update done and the server open.
async function anaEkran(haberler = [
  { baslik: 'Kış etkinliği başladı — ödüller seni bekliyor', etiket: 'ETKİNLİK', tarih: '12 Ocak', renk: '#c53347' },
  { baslik: 'Sunucu bakımı perşembe 04:00–06:00', etiket: 'BAKIM', tarih: '10 Ocak', renk: '#5fbf7d' },
  { baslik: 'Yama 26.0.0 notları yayında', etiket: '', tarih: '8 Ocak', renk: '' },
]) {
  const kopru = new SahteKopru();
  kopru.yanit('kayitli_cihaz_var', () => true);
  kopru.yanit('cihazla_giris', () => ({ ok: true, kullanici: 'Kahraman' }));
  kopru.yanit('haberler', () => haberler);
  const ortam = await sayfaAc(tarayici, sunucu.adres, { kopru });
  await kadar(async () => (await acikEkran(ortam.sayfa)).join() === 'ekran-ana', 'ana ekran');
  await kadar(async () => !(await devreDisi(ortam.sayfa, 'oyna-dugme')), 'OYNA açık');
  await kadar(() => ortam.sayfa.$$eval('.haber', (l, n) => l.length === n, haberler.length), 'haberler');
  await ortam.sayfa.evaluate(() => document.fonts.ready);
  return ortam;
}

// Any screen, shown directly; the script's flows are tested elsewhere.
async function ekran(ad) {
  const kopru = new SahteKopru();
  const bekleyen = kopru.ertele('kayitli_cihaz_var');
  const ortam = await sayfaAc(tarayici, sunucu.adres, { kopru });
  await bekleyen.gelen;
  await ortam.sayfa.evaluate((a) => { ekranGoster(a); }, ad);
  await ortam.sayfa.evaluate(() => document.fonts.ready);
  await kadar(() => ortam.sayfa.$$eval('img.logo', (l) => l.every((i) => i.complete)), 'logo');
  return ortam;
}

const kutu = (sayfa, secici) => sayfa.$eval(secici, (e) => {
  const r = e.getBoundingClientRect();
  return { x: r.x, y: r.y, w: r.width, h: r.height };
});

test('no screen scrolls, and each is captured for review', async () => {
  for (const ad of ['acilis', 'giris', 'ikiadim', 'ana']) {
    const { sayfa, kapat } = ad === 'ana' ? await anaEkran() : await ekran(ad);
    try {
      const olcu = await sayfa.evaluate(() => ({
        kok: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
        govde: [document.body.scrollWidth, document.body.scrollHeight],
        kaydirma: [window.scrollX, window.scrollY],
        ekran: (() => { const e = document.querySelector('.ekran.acik'); return [e.clientWidth, e.clientHeight, e.offsetWidth - e.clientWidth]; })(),
      }));
      assert.deepEqual(olcu, { kok: [1000, 620], govde: [1000, 620], kaydirma: [0, 0], ekran: [1000, 620, 0] }, ad);
      await sayfa.screenshot({ path: path.join(SONUCLAR, `ekran-${ad}.png`) });
    } finally { await kapat(); }
  }
});

// The two muted greys are lighter than the first design's (#736a5d and
// #5c544a): those read below WCAG AA's 4.5:1 on the dark backgrounds.
test('design tokens on the document root', async () => {
  const { sayfa, kapat } = await ekran('acilis');
  try {
    const TOKENLAR = {
      '--obsidian': '#0b0906', '--obsidian-2': '#161009', '--obsidian-3': '#1f160d', '--blood': '#8f1c29',
      '--blood-light': '#c53347', '--gold': '#c9974a', '--gold-light': '#eccd8e', '--parchment': '#e9dfc6',
      '--ash': '#9a8f80', '--ash-2': '#8c8272', '--ash-3': '#867a6b', '--yesil': '#5fbf7d',
      '--font-display': "'Cinzel', serif", '--font-body': "'Inter', sans-serif",
    };
    const bulunan = await sayfa.evaluate((adlar) => Object.fromEntries(adlar.map((a) => [a, getComputedStyle(document.documentElement).getPropertyValue(a).trim()])), Object.keys(TOKENLAR));
    assert.deepEqual(bulunan, TOKENLAR);
  } finally { await kapat(); }
});

test('sign-in screen boxes', async () => {
  const { sayfa, kapat } = await ekran('giris');
  try {
    assert.deepEqual(await kutu(sayfa, '.giris-sol'), { x: 0, y: 0, w: 460, h: 620 });
    assert.deepEqual(await kutu(sayfa, '.giris-sag'), { x: 460, y: 0, w: 540, h: 620 });
    const logo = await kutu(sayfa, '.logo.giris');
    // The pane's content box: 460 − 2 × 52 padding − 1 border = 355 px from x 52.
    assert.deepEqual([logo.w, logo.h, logo.x + logo.w / 2], [150, 150, 52 + 355 / 2], 'emblem centred in the pane');
    assert.deepEqual([(await kutu(sayfa, '#kullanici')).w, (await kutu(sayfa, '#kullanici')).h], [355, 46]);
    assert.deepEqual([(await kutu(sayfa, '#giris-dugme')).w, (await kutu(sayfa, '#giris-dugme')).h], [355, 50]);
    const halka = await kutu(sayfa, '.halka-1');
    assert.deepEqual(halka, { x: 1000 + 90 - 470, y: 60, w: 470, h: 470 });
    // The left pane's content fits the window height.
    const sol = await sayfa.$eval('.giris-sol', (e) => [e.scrollHeight, e.clientHeight]);
    assert.ok(sol[0] <= sol[1], `sol bölme taşıyor: ${sol}`);
  } finally { await kapat(); }
});

test('two-step card boxes, and the digit row hidden for the recovery code', async () => {
  const { sayfa, kapat } = await ekran('ikiadim');
  try {
    const kart = await kutu(sayfa, '.kart');
    assert.equal(kart.w, 430);
    assert.equal(kart.x + kart.w / 2, 500);
    assert.ok(Math.abs(kart.y + kart.h / 2 - 310) <= 0.5, 'card centred vertically');
    const haneler = await sayfa.$$eval('#haneler input', (l) => l.map((e) => [e.offsetWidth, e.offsetHeight]));
    assert.deepEqual(haneler, Array(6).fill([50, 60]));
    assert.deepEqual(await kutu(sayfa, '.halka-orta'), { x: 190, y: 0, w: 620, h: 620 });
    assert.deepEqual(await kutu(sayfa, '.kart-simge'), { x: 474, y: kart.y + 45, w: 52, h: 52 });

    await sayfa.click('#kurtarma-gec');
    assert.equal(await sayfa.$eval('#haneler', (e) => getComputedStyle(e).display), 'none');
    assert.equal(await sayfa.$eval('#kurtarma-kod', (e) => [getComputedStyle(e).textTransform, e.offsetHeight].join()), 'uppercase,52');
    await sayfa.screenshot({ path: path.join(SONUCLAR, 'ekran-ikiadim-kurtarma.png') });
  } finally { await kapat(); }
});

test('main screen boxes: header, body, footer, right column 536 px', async () => {
  const { sayfa, kapat } = await anaEkran();
  try {
    assert.deepEqual(await kutu(sayfa, '.ust-serit'), { x: 0, y: 0, w: 1000, h: 62 });
    assert.deepEqual(await kutu(sayfa, '.alt-serit'), { x: 0, y: 516, w: 1000, h: 104 });
    assert.deepEqual(await kutu(sayfa, '.haberler'), { x: 22, y: 86, w: 396, h: 430 });
    assert.deepEqual(await kutu(sayfa, '.ana-sag'), { x: 442, y: 86, w: 536, h: 430 });
    const oyna = await kutu(sayfa, '#oyna-dugme');
    assert.deepEqual([oyna.w, oyna.h, oyna.x + oyna.w], [210, 56, 978]);
    assert.deepEqual([(await kutu(sayfa, '.logo.kucuk')).w, (await kutu(sayfa, '.logo.kucuk')).h], [34, 34]);
    assert.deepEqual([(await kutu(sayfa, '#durum-nokta')).w, (await kutu(sayfa, '.rozet .nokta')).w], [8, 7]);
    assert.equal((await kutu(sayfa, '.cubuk')).h, 5);
    assert.equal(await sayfa.$eval('#ana-dolgu', (e) => [getComputedStyle(e).transitionProperty, getComputedStyle(e).transitionDuration].join()), 'width,0.25s');
  } finally { await kapat(); }
});

// The longest texts the footer gets: a failed start without Wine, a download
// that failed for good with the client's chain, a full disk, a file deep in
// folders with speed and time left.
const EN_UZUN_METINLER = [
  ['Oyun başlatılamadı', "Oyun istemcisi bir Windows programı ve Linux'ta Wine ile çalışır, ama Wine bulunamadı. Debian'da wine paketini kur (sudo apt install wine) ve tekrar dene."],
  ['Güncelleme yapılamadı', "data/bolgeler/kuzey/harita_ayrintilari_yuksek.pak: 4 denemede indirilemedi. Launcher'ı yeniden açınca tamamlanan dosyalar korunur. Aktarım kesildi: Sunucu bağlantıyı kesti; internet bağlantını denetleyip tekrar dene."],
  ['Güncelleme yapılamadı', 'data/bolgeler/kuzey/harita_ayrintilari_yuksek.pak: Diskte yeterli boş yer yok: güncelleme için 3072.0 GB gerekiyor, oyun klasörünün diskinde 1023.9 GB boş. Yer açıp tekrar dene.'],
  ['Güncelleme indiriliyor: data/bolgeler/kuzey/ormanlar/harita_ayrintilari_yuksek_cozunurluk_dokular.pak', '1023.9 MB / 3072.0 GB — %33.3 · 1023.9 KB/s · 99 sa 59 dk kaldı'],
];

// Each of them whole inside the footer at 1000 × 620: the headline not cut,
// the detail in at most three lines and not cut either, no tooltip needed.
test('footer: the longest texts are read in full', async () => {
  const { sayfa, kapat } = await anaEkran();
  try {
    for (const [i, [baslik, ayrinti]] of EN_UZUN_METINLER.entries()) {
      await sayfa.evaluate(([m, a]) => { durumMetni(m); durumAyrinti(a); }, [baslik, ayrinti]);
      const olcu = await sayfa.evaluate(() => {
        const olc = (id) => {
          const e = document.getElementById(id);
          const r = e.getBoundingClientRect();
          return { ust: r.top, alt: r.bottom, sag: r.right, kesik: e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1,
            satir: Math.round(r.height / parseFloat(getComputedStyle(e).lineHeight)), baslik: e.title };
        };
        return { metin: olc('ana-durum-metni'), ayrinti: olc('ana-durum-ayrinti'), oyna: document.getElementById('oyna-dugme').getBoundingClientRect().left };
      });
      for (const ad of ['metin', 'ayrinti']) {
        const o = olcu[ad];
        assert.equal(o.kesik, false, `${ad} kesik: ${baslik}`);
        assert.ok(o.ust >= 516 && o.alt <= 620, `${ad} altbilgiden taşıyor: ${JSON.stringify(o)}`);
        assert.ok(o.sag <= olcu.oyna, `${ad} OYNA'nın altına giriyor`);
        assert.equal(o.baslik, '', `${ad} ipucu taşımamalı`);
      }
      assert.ok(olcu.ayrinti.satir <= 3, `ayrıntı ${olcu.ayrinti.satir} satır: ${ayrinti}`);
      await sayfa.screenshot({ path: path.join(SONUCLAR, `altbilgi-${i + 1}.png`) });
    }
  } finally { await kapat(); }
});

test('a long news list and long status texts never push the footer', async () => {
  const haberler = Array.from({ length: 3 }, (_, i) => ({ baslik: UZUN_BASLIK, etiket: 'UZUN', tarih: String(i), renk: '#c9974a' }));
  const { sayfa, kapat } = await anaEkran(haberler);
  try {
    await sayfa.evaluate(([m, a]) => { durumMetni(m); durumAyrinti(a); }, EN_UZUN_METINLER[0]);
    assert.deepEqual(await kutu(sayfa, '.alt-serit'), { x: 0, y: 516, w: 1000, h: 104 });
    const liste = await kutu(sayfa, '#haber-listesi');
    assert.ok(liste.y + liste.h <= 516, `liste altbilgiye taşıyor: ${JSON.stringify(liste)}`);
    const icerik = await sayfa.$eval('#haber-listesi', (e) => e.scrollHeight);
    assert.ok(icerik > liste.h, 'the list clips what does not fit');
    const alan = await kutu(sayfa, '.ilerleme-alan');
    assert.ok(alan.y >= 516 && alan.y + alan.h <= 620, `ilerleme alanı taşıyor: ${JSON.stringify(alan)}`);
    const onar = await kutu(sayfa, '#onar-dugme');
    assert.ok(onar.x + onar.w <= (await kutu(sayfa, '#oyna-dugme')).x, 'the repair button stays visible');
    await sayfa.screenshot({ path: path.join(SONUCLAR, 'ekran-ana-uzun.png') });
  } finally { await kapat(); }
});

test('buttons: disabled Play has no gradient or shadow and does not brighten; enabled buttons do', async () => {
  const { sayfa, kapat } = await anaEkran();
  try {
    const stil = (s) => sayfa.$eval(s, (e) => {
      const c = getComputedStyle(e);
      return { resim: c.backgroundImage, renk: c.backgroundColor, golge: c.boxShadow, filtre: c.filter, imlec: c.cursor };
    });
    await sayfa.hover('#oyna-dugme');
    const acik = await stil('#oyna-dugme');
    assert.match(acik.resim, /^linear-gradient\(rgb\(197, 51, 71\), rgb\(143, 28, 41\)\)$/);
    assert.equal(acik.golge, 'rgba(143, 28, 41, 0.42) 0px 8px 26px 0px');
    assert.equal(acik.filtre, 'brightness(1.1)');
    assert.equal(acik.imlec, 'pointer');

    await sayfa.$eval('#oyna-dugme', (e) => { e.disabled = true; });
    await sayfa.hover('#oyna-dugme');
    assert.deepEqual(await stil('#oyna-dugme'), {
      resim: 'none', renk: 'rgba(31, 22, 13, 0.7)', golge: 'none', filtre: 'none', imlec: 'not-allowed',
    });
    await sayfa.screenshot({ path: path.join(SONUCLAR, 'ekran-ana-oyna-kapali.png') });

    await sayfa.$eval('#onar-dugme', (e) => { e.disabled = true; });
    assert.deepEqual(await sayfa.$eval('#onar-dugme', (e) => [getComputedStyle(e).opacity, getComputedStyle(e).cursor]), ['0.45', 'default']);
  } finally { await kapat(); }
});

test('state classes: dots and status text', async () => {
  const { sayfa, kapat } = await ekran('ana');
  try {
    const DURUMLAR = [
      ['nokta', 'durum-yazi', 'rgb(134, 122, 107)', 'rgb(140, 130, 114)'],
      ['nokta yesil', 'durum-yazi acik', 'rgb(95, 191, 125)', 'rgb(95, 191, 125)'],
      // The closed-server text is a lighter red than the dot, for contrast.
      ['nokta kirmizi', 'durum-yazi kapali', 'rgb(197, 51, 71)', 'rgb(212, 91, 107)'],
    ];
    for (const [nokta, yazi, noktaRengi, yaziRengi] of DURUMLAR) {
      const bulunan = await sayfa.evaluate(([n, y]) => {
        const dn = document.getElementById('durum-nokta');
        const dy = document.getElementById('durum-yazi');
        dn.className = n;
        dy.className = y;
        return [getComputedStyle(dn).backgroundColor, getComputedStyle(dy).color];
      }, [nokta, yazi]);
      assert.deepEqual(bulunan, [noktaRengi, yaziRengi], nokta);
    }
  } finally { await kapat(); }
});

test('the typefaces come with the page and cover Turkish letters', async () => {
  const { sayfa, kapat } = await ekran('giris');
  try {
    const YUZLER = [
      ['500 16px Cinzel'], ['700 16px Cinzel'], ['900 16px Cinzel'],
      ['400 16px Inter'], ['500 16px Inter'], ['600 16px Inter'], ['700 16px Inter'],
    ];
    for (const [yuz] of YUZLER) {
      const yuklenen = await sayfa.evaluate(async (f) => {
        const l = await document.fonts.load(f, 'ĞÜŞİÖÇğüşıöç');
        return l.map((y) => `${y.family} ${y.weight} ${y.status}`);
      }, yuz);
      const [agirlik, , aile] = yuz.split(' ');
      assert.deepEqual(yuklenen.sort(), [`${aile} ${agirlik} loaded`, `${aile} ${agirlik} loaded`], yuz);
    }
    assert.equal(await sayfa.$eval('#giris-dugme', (e) => getComputedStyle(e).fontFamily), 'Cinzel, serif');
    // "<-" in an error chain keeps its two characters: no contextual
    // alternates (Inter would draw an arrow) where native texts show.
    const bagsiz = await sayfa.evaluate(() => ['giris-hata', 'ikiadim-hata', 'ana-durum-metni', 'ana-durum-ayrinti']
      .map((id) => getComputedStyle(document.getElementById(id)).fontVariantLigatures));
    assert.deepEqual(bagsiz, Array(4).fill('no-contextual'));
    assert.equal(await sayfa.$eval('body', (e) => getComputedStyle(e).fontFamily), 'Inter, sans-serif');
  } finally { await kapat(); }
});
