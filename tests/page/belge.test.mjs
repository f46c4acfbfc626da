// The document as delivered: elements, identifiers, classes, fixed texts,
// input limits and the state before the script has acted.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  sunucuBaslat, tarayiciBaslat, sayfaAc, SahteKopru, metin, acikEkran, odak, kadar, metinOlana,
} from './ortam.mjs';

let sunucu;
let tarayici;
before(async () => { sunucu = await sunucuBaslat(); tarayici = await tarayiciBaslat(); });
after(async () => { await tarayici?.close(); await sunucu?.kapat(); });

// A page whose start-up check never answers: the document as it was loaded.
async function dokunulmamisSayfa() {
  const kopru = new SahteKopru();
  const bekleyen = kopru.ertele('kayitli_cihaz_var');
  const ortam = await sayfaAc(tarayici, sunucu.adres, { kopru });
  await bekleyen.gelen;
  return ortam;
}

const KIMLIKLER = [
  'ekran-acilis', 'ekran-giris', 'ekran-ikiadim', 'ekran-ana', 'acilis-metin',
  'giris-form', 'kullanici', 'sifre', 'hatirla', 'giris-hata', 'giris-dugme', 'sifremi-unuttum', 'kayit-ol',
  'ikiadim-form', 'ikiadim-aciklama', 'haneler', 'kurtarma-alan', 'kurtarma-kod', 'ikiadim-hata', 'ikiadim-dugme', 'kurtarma-gec',
  'ana-kullanici', 'cikis-dugme', 'haber-listesi', 'durum-nokta', 'durum-yazi', 'oyuncu-sayisi',
  'ana-durum-metni', 'ana-durum-ayrinti', 'onar-dugme', 'ana-dolgu', 'oyna-dugme', 'surum',
];

test('every identifier the script looks up exists exactly once', async () => {
  const { sayfa, kapat } = await dokunulmamisSayfa();
  try {
    const sayilar = await sayfa.evaluate((ids) => ids.map((id) => document.querySelectorAll(`[id="${id}"]`).length), KIMLIKLER);
    const yanlis = KIMLIKLER.filter((id, i) => sayilar[i] !== 1).map((id, i) => `${id}`);
    assert.deepEqual(yanlis, []);
    const tumu = await sayfa.$$eval('[id]', (l) => l.map((e) => e.id));
    assert.equal(new Set(tumu).size, tumu.length, 'an identifier appears twice');
  } finally { await kapat(); }
});

test('document head and script placement', async () => {
  const { sayfa, kapat } = await dokunulmamisSayfa();
  try {
    const bas = await sayfa.evaluate(() => ({
      tur: document.doctype && document.doctype.name,
      dil: document.documentElement.lang,
      karakter: document.characterSet,
      baslik: document.title,
      stiller: [...document.querySelectorAll('link[rel="stylesheet"]')].map((l) => l.getAttribute('href')),
      sonEleman: document.body.lastElementChild.outerHTML,
      betikler: document.scripts.length,
    }));
    assert.deepEqual(bas, {
      tur: 'html', dil: 'tr', karakter: 'UTF-8', baslik: 'Norel Vivoze',
      stiller: ['stil.css'], sonEleman: '<script src="main.js"></script>', betikler: 1,
    });
  } finally { await kapat(); }
});

test('content policy: code and style put into the page do not apply, nothing is fetched', async () => {
  const { sayfa, ihlaller, kapat } = await dokunulmamisSayfa();
  try {
    const sonuc = await sayfa.evaluate(async () => {
      const betik = document.createElement('script');
      betik.textContent = 'window.__satirIci = 1;';
      document.body.append(betik);
      const stil = document.createElement('style');
      stil.textContent = '#acilis-metin { width: 3px; }';
      document.head.append(stil);
      let getir;
      try { await fetch('main.js'); getir = 'izin'; } catch { getir = 'engel'; }
      return {
        satirIci: window.__satirIci === 1,
        stil: getComputedStyle(document.getElementById('acilis-metin')).width === '3px',
        getir,
      };
    });
    assert.deepEqual(sonuc, { satirIci: false, stil: false, getir: 'engel' });
    await kadar(() => ihlaller.length >= 3, 'three refusals reported');
    assert.deepEqual(ihlaller.map((i) => i.split(' ')[0]).sort(), ['connect-src', 'script-src-elem', 'style-src-elem']);
    ihlaller.length = 0;  // asked for
  } finally { await kapat(); }
});

test('screens: classes, background layer first, only the start-up screen shown before the script acts', async () => {
  const { sayfa, kapat } = await dokunulmamisSayfa();
  try {
    const ekranlar = await sayfa.$$eval('section', (l) => l.map((e) => ({
      id: e.id,
      sinif: e.className,
      ilk: e.firstElementChild.className,
      gorunur: getComputedStyle(e).display !== 'none',
    })));
    assert.deepEqual(ekranlar, [
      { id: 'ekran-acilis', sinif: 'ekran acik ortala', ilk: 'fon-acilis', gorunur: true },
      { id: 'ekran-giris', sinif: 'ekran', ilk: 'fon-giris', gorunur: false },
      { id: 'ekran-ikiadim', sinif: 'ekran ortala', ilk: 'fon-ikiadim', gorunur: false },
      { id: 'ekran-ana', sinif: 'ekran dikey', ilk: 'fon-ana', gorunur: false },
    ]);
    assert.equal(await metin(sayfa, 'acilis-metin'), 'Oturum kontrol ediliyor…');
    const gizliler = await sayfa.evaluate(() => ['giris-hata', 'ikiadim-hata', 'kurtarma-alan']
      .map((id) => [id, document.getElementById(id).hidden, getComputedStyle(document.getElementById(id)).display]));
    assert.deepEqual(gizliler, [['giris-hata', true, 'none'], ['ikiadim-hata', true, 'none'], ['kurtarma-alan', true, 'none']]);
  } finally { await kapat(); }
});

const SABIT_METINLER = [
  ['label[for="kullanici"]', 'E-POSTA VEYA KULLANICI ADI'],
  ['label[for="sifre"]', 'PAROLA'],
  ['label[for="hatirla"]', 'Bu cihazı hatırla'],
  ['#sifremi-unuttum', 'Parolamı unuttum'],
  ['#giris-dugme', 'GİRİŞ YAP'],
  ['.giris-alt', 'Hesabın yok mu? Kayıt ol'],
  ['#kayit-ol', 'Kayıt ol'],
  ['.slogan-baslik', "Kılıcını kuşan,Norel Vivoze'ı yeniden yaz."],
  ['.slogan-baslik .kan', 'Norel Vivoze'],
  ['.giris-slogan p', 'El yapımı haritalar, sıfır pay-to-win ekonomi ve gece gündüz nabız gibi atan bir topluluk.'],
  ['.kart h1', 'İki adımlı doğrulama'],
  ['#ikiadim-aciklama strong', '6 haneli kodu'],
  ['#ikiadim-aciklama', 'Authenticator uygulamandaki 6 haneli kodu gir.'],
  ['label[for="kurtarma-kod"]', 'KURTARMA KODU'],
  ['#ikiadim-dugme', 'DOĞRULA'],
  ['.ayirac em', 'VEYA'],
  ['#kurtarma-gec', 'Kurtarma kodu kullan'],
  ['.kart-dip p', 'Telefonuna erişemiyorsan, 2FA kurarken aldığıntek kullanımlık kodlardan birini girebilirsin.'],
  ['.marka-ad.orta', 'NOREL VIVOZE'],
  ['#ana-kullanici', '—'],
  ['.bolum-basligi h2', 'HABERLER'],
  ['#haber-listesi .haber-bos', 'Haberler yükleniyor…'],
  ['#durum-yazi', 'KONTROL EDİLİYOR'],
  ['#oyuncu-sayisi', '—'],
  ['#surum', '26.0.0'],
  ['#ana-durum-metni', 'Oyun güncel — oynamaya hazır'],
  ['#ana-durum-ayrinti', ''],
  ['#onar-dugme', 'Dosyaları onar'],
  ['#oyna-dugme', 'OYNA'],
];

test('fixed texts of the four screens', async () => {
  const { sayfa, kapat } = await dokunulmamisSayfa();
  try {
    const bulunan = await sayfa.evaluate((l) => l.map(([s]) => {
      const e = document.querySelectorAll(s);
      return e.length === 1 ? e[0].textContent.trim() : `${e.length} eleman`;
    }), SABIT_METINLER);
    assert.deepEqual(bulunan, SABIT_METINLER.map(([, m]) => m));
    const sayiAltlari = await sayfa.$$eval('.sayi-alt', (l) => l.map((e) => e.textContent));
    assert.deepEqual(sayiAltlari, ['ÇEVRİMİÇİ', 'SÜRÜM']);
  } finally { await kapat(); }
});

test('element attributes: inputs, buttons, links, images and icons', async () => {
  const { sayfa, kapat } = await dokunulmamisSayfa();
  try {
    const ozellik = (s, ad) => sayfa.$eval(s, (e, a) => e.getAttribute(a), ad);
    const TABLO = [
      ['#giris-form', 'autocomplete', 'on'],
      ['#kullanici', 'type', 'text'], ['#kullanici', 'name', 'username'], ['#kullanici', 'autocomplete', 'username'], ['#kullanici', 'required', ''],
      ['#sifre', 'type', 'password'], ['#sifre', 'name', 'password'], ['#sifre', 'autocomplete', 'current-password'], ['#sifre', 'maxlength', '16'], ['#sifre', 'required', ''],
      ['#hatirla', 'type', 'checkbox'], ['#hatirla', 'checked', ''],
      ['#sifremi-unuttum', 'href', '#'], ['#kayit-ol', 'href', '#'], ['#kurtarma-gec', 'href', '#'],
      ['#giris-dugme', 'type', 'submit'], ['#giris-dugme', 'class', 'dugme-ana'],
      ['#ikiadim-dugme', 'type', 'submit'], ['#ikiadim-dugme', 'class', 'dugme-ana'],
      ['#kurtarma-kod', 'maxlength', '10'], ['#kurtarma-kod', 'autocomplete', 'one-time-code'], ['#kurtarma-kod', 'type', 'text'],
      ['#cikis-dugme', 'type', 'button'], ['#cikis-dugme', 'aria-label', 'Çıkış yap'], ['#cikis-dugme', 'title', 'Çıkış yap'], ['#cikis-dugme', 'class', 'ikon-dugme'],
      ['#onar-dugme', 'type', 'button'], ['#onar-dugme', 'class', 'dugme-onar'],
      ['#onar-dugme', 'title', 'Bütün oyun dosyalarını baştan kontrol eder. Birkaç dakika sürebilir.'],
      ['#oyna-dugme', 'type', 'button'], ['#oyna-dugme', 'class', 'dugme-oyna'],
      ['#ana-dolgu', 'class', 'dolgu'], ['#ana-dolgu', 'style', 'width: 100%'],
      ['#durum-nokta', 'class', 'nokta'], ['#durum-yazi', 'class', 'durum-yazi'],
      ['#giris-hata', 'class', 'hata'], ['#ikiadim-hata', 'class', 'hata'],
      ['.logo.buyuk', 'src', 'gorsel/logo.png'], ['.logo.buyuk', 'alt', 'Norel Vivoze'],
      ['.logo.giris', 'src', 'gorsel/logo.png'], ['.logo.giris', 'alt', 'Norel Vivoze'],
      ['.logo.kucuk', 'src', 'gorsel/logo.png'], ['.logo.kucuk', 'alt', ''],
      ['.rozet .nokta', 'class', 'nokta yesil'],
      ['.kart-simge svg', 'width', '22'], ['.kart-simge svg', 'height', '22'], ['.kart-simge svg', 'viewBox', '0 0 24 24'],
      ['.kart-simge svg', 'fill', 'none'], ['.kart-simge svg', 'stroke', '#eccd8e'], ['.kart-simge svg', 'stroke-width', '1.7'], ['.kart-simge svg', 'stroke-linecap', 'round'],
      ['.kart-simge rect', 'x', '3'], ['.kart-simge rect', 'y', '11'], ['.kart-simge rect', 'width', '18'], ['.kart-simge rect', 'height', '11'], ['.kart-simge rect', 'rx', '2'],
      ['.kart-simge path', 'd', 'M7 11V7a5 5 0 0 1 10 0v4'],
      ['#cikis-dugme svg', 'width', '15'], ['#cikis-dugme svg', 'height', '15'], ['#cikis-dugme svg', 'viewBox', '0 0 24 24'],
      ['#cikis-dugme svg', 'fill', 'none'], ['#cikis-dugme svg', 'stroke', 'currentColor'], ['#cikis-dugme svg', 'stroke-width', '1.8'], ['#cikis-dugme svg', 'stroke-linecap', 'round'],
    ];
    const yanlis = [];
    for (const [s, ad, beklenen] of TABLO) {
      const deger = await ozellik(s, ad);
      if (deger !== beklenen) yanlis.push(`${s} [${ad}] = ${JSON.stringify(deger)}, beklenen ${JSON.stringify(beklenen)}`);
    }
    assert.deepEqual(yanlis, []);
    assert.deepEqual(await sayfa.$$eval('#cikis-dugme path', (l) => l.map((p) => p.getAttribute('d'))),
      ['M9 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h4', 'M16 17l5-5-5-5', 'M21 12H9']);
    assert.deepEqual(await sayfa.$$eval('.ekran .halka, .ekran .halka-orta', (l) => l.map((e) => e.className)),
      ['halka halka-1', 'halka halka-2', 'halka-orta', 'halka halka-3', 'halka halka-4']);
  } finally { await kapat(); }
});

test('the digit row holds exactly six one-character numeric inputs with their labels', async () => {
  const { sayfa, kapat } = await dokunulmamisSayfa();
  try {
    const haneler = await sayfa.$eval('#haneler', (e) => ({
      dugumler: [...e.childNodes].map((d) => d.nodeName),
      kutular: [...e.children].map((k) => [k.type, k.maxLength, k.inputMode, k.getAttribute('aria-label')]),
    }));
    assert.deepEqual(haneler.dugumler, Array(6).fill('INPUT'));
    assert.deepEqual(haneler.kutular, [1, 2, 3, 4, 5, 6].map((i) => ['text', 1, 'numeric', `Kod hanesi ${i}`]));
  } finally { await kapat(); }
});

test('the emblem is a 320 × 320 image that loads', async () => {
  const { sayfa, kapat } = await dokunulmamisSayfa();
  try {
    const boyut = await kadar(() => sayfa.$eval('.logo.buyuk', (e) => e.complete && [e.naturalWidth, e.naturalHeight]), 'logo');
    assert.deepEqual(boyut, [320, 320]);
  } finally { await kapat(); }
});

// Input limits, typed and pasted as a player would.
const SINIRLAR = [
  { ad: 'password typed', secici: '#sifre', yol: 'yaz', girdi: 'abcdefghijklmnopq', beklenen: 'abcdefghijklmnop' },
  { ad: 'password pasted', secici: '#sifre', yol: 'yapistir', girdi: 'ABCDEFGHIJKLMNOPQ', beklenen: 'ABCDEFGHIJKLMNOP' },
  { ad: 'recovery code typed', secici: '#kurtarma-kod', yol: 'yaz', girdi: 'abcd-efgh-ij', beklenen: 'abcd-efgh-' },
  { ad: 'recovery code pasted', secici: '#kurtarma-kod', yol: 'yapistir', girdi: '0123456789AB', beklenen: '0123456789' },
];

test('input limits: 16 characters of password, 10 of recovery code', async () => {
  const { sayfa, kapat } = await dokunulmamisSayfa();
  try {
    // Show the screens directly: these limits belong to the document.
    await sayfa.evaluate(() => {
      document.getElementById('ekran-acilis').classList.remove('acik');
      document.getElementById('ekran-giris').classList.add('acik');
    });
    for (const d of SINIRLAR) {
      if (d.secici === '#kurtarma-kod') {
        await sayfa.evaluate(() => {
          document.getElementById('ekran-giris').classList.remove('acik');
          document.getElementById('ekran-ikiadim').classList.add('acik');
          document.getElementById('kurtarma-alan').hidden = false;
        });
      }
      await sayfa.$eval(d.secici, (e) => { e.value = ''; });
      await sayfa.focus(d.secici);
      if (d.yol === 'yaz') await sayfa.keyboard.type(d.girdi);
      else await sayfa.keyboard.insertText(d.girdi);
      assert.equal(await sayfa.$eval(d.secici, (e) => e.value), d.beklenen, d.ad);
    }
  } finally { await kapat(); }
});

test('Enter submits the form of the focused input', async () => {
  const kopru = new SahteKopru();
  const { sayfa, kapat } = await sayfaAc(tarayici, sunucu.adres, { kopru });
  try {
    await kadar(async () => (await acikEkran(sayfa))[0] === 'ekran-giris', 'giriş ekranı');
    await sayfa.fill('#kullanici', 'oyuncu');
    await sayfa.fill('#sifre', 'parola');
    await sayfa.focus('#kullanici');
    await sayfa.keyboard.press('Enter');
    await kopru.cagriBekle('giris_yap', 1);
    await metinOlana(sayfa, 'giris-dugme', 'GİRİŞ YAP');
    await sayfa.focus('#sifre');
    await sayfa.keyboard.press('Enter');
    await kopru.cagriBekle('giris_yap', 2);

    // Two-step form: Enter in a digit box and in the recovery input.
    kopru.yanit('giris_yap', () => ({ ok: false, iki_adim: true }));
    await metinOlana(sayfa, 'giris-dugme', 'GİRİŞ YAP');
    await sayfa.click('#giris-dugme');
    await kadar(async () => (await acikEkran(sayfa))[0] === 'ekran-ikiadim', 'iki adım ekranı');
    await sayfa.focus('#haneler input:nth-child(3)');
    await sayfa.keyboard.press('Enter');
    await metinOlana(sayfa, 'ikiadim-hata', 'Kodu eksiksiz gir.');
    await sayfa.click('#kurtarma-gec');
    assert.equal(await odak(sayfa), 'kurtarma-kod');
    await sayfa.evaluate(() => { document.getElementById('ikiadim-hata').hidden = true; });
    await sayfa.keyboard.press('Enter');
    await kadar(() => sayfa.$eval('#ikiadim-hata', (e) => !e.hidden), 'kurtarma formu gönderildi');
    assert.equal(await metin(sayfa, 'ikiadim-hata'), 'Kodu eksiksiz gir.');
  } finally { await kapat(); }
});

test('the page loads only its own files', async () => {
  const { sayfa, kapat } = await dokunulmamisSayfa();
  const disari = [];
  sayfa.on('request', (r) => { if (!r.url().startsWith(sunucu.adres)) disari.push(r.url()); });
  try {
    await sayfa.reload();
    await sayfa.evaluate(() => document.fonts.ready);
    assert.deepEqual(disari, []);
  } finally { await kapat(); }
});
