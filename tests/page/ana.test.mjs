// Main screen: update with progress, repair, server and client state with
// their timers, announcements, Play and sign-out.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  sunucuBaslat, tarayiciBaslat, sayfaAc, SahteKopru, Ret,
  metin, acikEkran, devreDisi, kadar, metinOlana, yerles, odak,
} from './ortam.mjs';

let sunucu;
let tarayici;
before(async () => { sunucu = await sunucuBaslat(); tarayici = await tarayiciBaslat(); });
after(async () => { await tarayici?.close(); await sunucu?.kapat(); });

const ekranOlana = (sayfa, ad) => kadar(async () => (await acikEkran(sayfa)).join() === 'ekran-' + ad, `ekran ${ad}`);
const dolgu = (sayfa) => sayfa.$eval('#ana-dolgu', (e) => e.style.width);
const dinleyici = (sayfa) => sayfa.evaluate(() => window.__dinleyiciSayisi('ilerleme'));
const yay = (sayfa, yuk) => sayfa.evaluate((y) => window.__olayYay('ilerleme', y), yuk);
const sinif = (sayfa, id) => sayfa.$eval('#' + id, (e) => e.className);
const HAZIR = 'Oyun güncel — oynamaya hazır';

// Signed in silently with a remembered device as `hesap`.
async function anaEkran(kopru = new SahteKopru(), hesap = 'Kahraman') {
  kopru.yanit('kayitli_cihaz_var', () => true);
  kopru.yanit('cihazla_giris', () => ({ ok: true, kullanici: hesap }));
  const ortam = await sayfaAc(tarayici, sunucu.adres, { kopru });
  await ekranOlana(ortam.sayfa, 'ana');
  return ortam;
}

async function oynamayaHazir(sayfa) {
  await kadar(async () => !(await devreDisi(sayfa, 'oyna-dugme')), 'OYNA açık');
  await metinOlana(sayfa, 'ana-durum-metni', HAZIR);
}

function rapor(boyutlar, toplam = boyutlar.reduce((a, b) => a + b, 0)) {
  return {
    eksik: boyutlar.map((size, i) => ({ delete: false, name: `data/dosya${i + 1}.pak`, size, md5: 'a'.repeat(32), uid: `u${i + 1}` })),
    silinecek: ['eski.dll'],
    toplam_bayt: toplam,
    kontrol_edilen: 10,
    hash_edilen: 3,
    atlanan_bayt: 1234,
  };
}

// ---------------------------------------------------------------- entering and updating

test('entering: the check starts first with tam false, then client state, server state and news', async () => {
  const kopru = new SahteKopru();
  const kontrol = kopru.ertele('guncelleme_kontrol');
  const { sayfa, kapat } = await anaEkran(kopru);
  try {
    await kontrol.gelen;
    await kopru.cagriBekle('haberler');
    // (A client-state answer of "not running" then asks for the server state again.)
    const sira = kopru.cagrilar.map((c) => c.ad).slice(2, 6);
    assert.deepEqual(sira, ['guncelleme_kontrol', 'oyun_calisiyor', 'sunucu_durumu', 'haberler']);
    assert.deepEqual(kopru.son('guncelleme_kontrol').argumanlar, { tam: false });
    assert.deepEqual(kopru.son('oyun_calisiyor').argumanlar, { kullanici: 'Kahraman' });
    assert.equal(await metin(sayfa, 'ana-kullanici'), 'Kahraman');

    // The server answered "open" meanwhile: the check's display and the
    // disabled buttons stand.
    await yerles(sayfa);
    assert.equal(await metin(sayfa, 'durum-yazi'), 'SUNUCU AÇIK');
    assert.equal(await metin(sayfa, 'ana-durum-metni'), 'Oyun dosyaları kontrol ediliyor…');
    assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), '');
    assert.equal(await dolgu(sayfa), '0%');
    assert.equal(await devreDisi(sayfa, 'oyna-dugme'), true);
    assert.equal(await devreDisi(sayfa, 'onar-dugme'), true);

    kontrol.coz(rapor([]));
    await oynamayaHazir(sayfa);
    assert.equal(await dolgu(sayfa), '100%');
    assert.equal(await devreDisi(sayfa, 'onar-dugme'), false);
    assert.equal(kopru.adet('guncellemeyi_uygula'), 0);
  } finally { await kapat(); }
});

test('download: report passed back unchanged, progress per event, listener only for the download', async () => {
  const kopru = new SahteKopru();
  const r = rapor([100, 200, 300], 600);
  kopru.yanit('guncelleme_kontrol', () => r);
  const uygula = kopru.ertele('guncellemeyi_uygula');
  const { sayfa, kapat } = await anaEkran(kopru);
  try {
    assert.deepEqual(await uygula.gelen, { rapor: r });
    assert.equal(await dinleyici(sayfa), 1);
    assert.equal(await metin(sayfa, 'ana-durum-metni'), '3 dosya indirilmeye hazırlanıyor…');
    assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), '600 B');
    assert.equal(await dolgu(sayfa), '0%');

    const OLAYLAR = [
      [{ dosya: 'data/dosya1.pak', inen: 0, toplam: 100, dosya_sirasi: 1, dosya_adedi: 3 }, 'data/dosya1.pak', '0 B / 600 B — %0.0', '0%'],
      [{ dosya: 'data/dosya3.pak', inen: 150, toplam: 300, dosya_sirasi: 3, dosya_adedi: 3 }, 'data/dosya3.pak', '450 B / 600 B — %75.0', '75%'],
      [{ dosya: 'data/dosya2.pak', inen: 50 }, 'data/dosya2.pak', '50 B / 600 B — %8.3', '8.33333%'],
      [{ dosya: 'x', inen: 'çok', dosya_sirasi: 0 }, 'x', '0 B / 600 B — %0.0', '0%'],
      [{ dosya: 'data/dosya3.pak', inen: 900, dosya_sirasi: 3 }, 'data/dosya3.pak', '1.2 KB / 600 B — %100.0', '100%'],
    ];
    for (const [olay, dosya, ayrinti, genislik] of OLAYLAR) {
      await yay(sayfa, olay);
      assert.equal(await metin(sayfa, 'ana-durum-metni'), 'Güncelleme indiriliyor: ' + dosya);
      assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), ayrinti, JSON.stringify(olay));
      assert.equal(await dolgu(sayfa), genislik);
    }
    assert.equal(await devreDisi(sayfa, 'oyna-dugme'), true);

    kopru.yanit('sunucu_durumu', () => new Promise(() => {})); // keep the finished text in view
    uygula.coz(3);
    await metinOlana(sayfa, 'ana-durum-metni', 'Güncelleme tamamlandı — oynamaya hazır');
    assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), '');
    assert.equal(await dolgu(sayfa), '100%');
    assert.equal(await dinleyici(sayfa), 0);
  } finally { await kapat(); }
});

test('download: the server refresh after it settles Play and the ready text', async () => {
  const kopru = new SahteKopru();
  kopru.yanit('guncelleme_kontrol', () => rapor([10]));
  const { sayfa, kapat } = await anaEkran(kopru);
  try {
    await oynamayaHazir(sayfa);
    assert.equal(kopru.adet('guncellemeyi_uygula'), 1);
  } finally { await kapat(); }
});

const TOPLAMSIZ = [
  ['zero', 0],
  ['missing', undefined],
  ['not a number', '600'],
];
for (const [ad, toplam] of TOPLAMSIZ) {
  test(`download: a total that is ${ad} keeps the percentage at 0.0`, async () => {
    const kopru = new SahteKopru();
    const r = rapor([100, 200]);
    if (toplam === undefined) delete r.toplam_bayt; else r.toplam_bayt = toplam;
    kopru.yanit('guncelleme_kontrol', () => r);
    const uygula = kopru.ertele('guncellemeyi_uygula');
    const { sayfa, kapat } = await anaEkran(kopru);
    try {
      await uygula.gelen;
      assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), '0 B');
      await yay(sayfa, { dosya: 'b', inen: 40, dosya_sirasi: 2 });
      assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), '140 B / 0 B — %0.0');
      assert.equal(await dolgu(sayfa), '0%');
      uygula.coz(2);
    } finally { await kapat(); }
  });
}

const GUNCELLEME_HATALARI = [
  { ad: 'the check is rejected', kontrol: () => new Ret('Yama listesi alınamadı: HTTP 503'), uygula: null, dolgu: '0%' },
  { ad: 'the download is rejected', kontrol: () => rapor([100, 100]), uygula: () => new Ret('data/dosya2.pak: Özet uyuşmuyor'), dolgu: '75%' },
];
for (const d of GUNCELLEME_HATALARI) {
  test(`update failure: ${d.ad}`, async () => {
    const kopru = new SahteKopru();
    kopru.yanit('guncelleme_kontrol', d.kontrol);
    const uygula = kopru.ertele('guncellemeyi_uygula');
    const { sayfa, kapat } = await anaEkran(kopru);
    try {
      if (d.uygula) {
        await uygula.gelen;
        await yay(sayfa, { dosya: 'data/dosya2.pak', inen: 50, dosya_sirasi: 2 });
        uygula.reddet(d.uygula().metin);
      }
      await metinOlana(sayfa, 'ana-durum-metni', 'Güncelleme yapılamadı');
      assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), (d.uygula || d.kontrol)().metin);
      assert.equal(await dolgu(sayfa), d.dolgu);
      await kopru.cagriBekle('sunucu_durumu', 2);
      await yerles(sayfa);
      assert.equal(await metin(sayfa, 'durum-yazi'), 'SUNUCU AÇIK');
      assert.equal(await metin(sayfa, 'ana-durum-metni'), 'Güncelleme yapılamadı', 'the ready text does not replace the failure');
      assert.equal(await devreDisi(sayfa, 'oyna-dugme'), true, 'Play stays off after a failed update');
      assert.equal(await devreDisi(sayfa, 'onar-dugme'), false);
      if (d.uygula) assert.equal(await dinleyici(sayfa), 0);
    } finally { await kapat(); }
  });
}

test('repair: a full check with its warning; a second start is refused while it runs', async () => {
  const kopru = new SahteKopru();
  const { sayfa, kapat } = await anaEkran(kopru);
  try {
    await oynamayaHazir(sayfa);
    const tam = kopru.ertele('guncelleme_kontrol');
    await sayfa.click('#onar-dugme');
    assert.deepEqual(await tam.gelen, { tam: true });
    assert.equal(await metin(sayfa, 'ana-durum-metni'), 'Bütün oyun dosyaları kontrol ediliyor…');
    assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), 'Bu işlem birkaç dakika sürebilir');
    assert.equal(await dolgu(sayfa), '0%');
    assert.equal(await devreDisi(sayfa, 'onar-dugme'), true);
    assert.equal(await devreDisi(sayfa, 'oyna-dugme'), true);
    // Even with the button forced back on, the handler refuses.
    await sayfa.$eval('#onar-dugme', (e) => { e.disabled = false; e.click(); });
    await yerles(sayfa);
    assert.equal(kopru.adet('guncelleme_kontrol'), 2);
    tam.coz(rapor([]));
    await oynamayaHazir(sayfa);
  } finally { await kapat(); }
});

// ---------------------------------------------------------------- size format

test('size format', async () => {
  const { sayfa, kapat } = await anaEkran();
  try {
    const DURUMLAR = [
      [0, '0 B'], [NaN, '0 B'], ['1024', '0 B'], [null, '0 B'], [-5, '0 B'],
      [1, '1 B'], [1023, '1023 B'], [1024, '1.0 KB'], [1280, '1.3 KB'], [1536, '1.5 KB'],
      [1024 * 1024 - 1, '1024.0 KB'], [1024 ** 2, '1.0 MB'], [1024 ** 3, '1.0 GB'],
      [5.25 * 1024 ** 3, '5.3 GB'], [1024 ** 4, '1024.0 GB'], [3 * 1024 ** 4, '3072.0 GB'],
    ];
    const bulunan = await sayfa.evaluate((l) => l.map(([b]) => boyutYaz(b)), DURUMLAR);
    assert.deepEqual(bulunan, DURUMLAR.map(([, m]) => m));
  } finally { await kapat(); }
});

// ---------------------------------------------------------------- server state

const SUNUCU = [
  { ad: 'open', yanit: () => ({ ok: true, acik: true, oyuncu: 1234 }), nokta: 'nokta yesil', yazi: 'SUNUCU AÇIK', yaziSinif: 'durum-yazi acik', sayi: '1234', oyna: false, durum: HAZIR },
  { ad: 'open without ok', yanit: () => ({ ok: false, acik: true, oyuncu: 0 }), nokta: 'nokta yesil', yazi: 'SUNUCU AÇIK', yaziSinif: 'durum-yazi acik', sayi: '0', oyna: false, durum: HAZIR },
  { ad: 'closed', yanit: () => ({ ok: true, acik: false, oyuncu: 77 }), nokta: 'nokta kirmizi', yazi: 'SUNUCU KAPALI', yaziSinif: 'durum-yazi kapali', sayi: '—', oyna: true, durum: 'Sunucu şu an kapalı' },
  { ad: 'unreachable', yanit: () => new Ret('Sunucu durumu alınamadı.'), nokta: 'nokta kirmizi', yazi: 'ULAŞILAMIYOR', yaziSinif: 'durum-yazi kapali', sayi: '—', oyna: true, durum: 'Sunucuya ulaşılamıyor' },
];
for (const d of SUNUCU) {
  test(`server state: ${d.ad}`, async () => {
    const kopru = new SahteKopru();
    kopru.yanit('sunucu_durumu', d.yanit);
    const { sayfa, kapat } = await anaEkran(kopru);
    try {
      await kopru.cagriBekle('sunucu_durumu', 2); // at entry and at the end of the check
      await kadar(async () => (await sinif(sayfa, 'durum-nokta')) === d.nokta, 'nokta');
      await yerles(sayfa);
      assert.equal(await metin(sayfa, 'durum-yazi'), d.yazi);
      assert.equal(await sinif(sayfa, 'durum-yazi'), d.yaziSinif);
      assert.equal(await metin(sayfa, 'oyuncu-sayisi'), d.sayi);
      assert.equal(await devreDisi(sayfa, 'oyna-dugme'), d.oyna);
      assert.equal(await metin(sayfa, 'ana-durum-metni'), d.durum);
    } finally { await kapat(); }
  });
}

test('server state: unreachable while Play is on leaves Play and the player count alone', async () => {
  const kopru = new SahteKopru();
  const { sayfa, baglam, kapat } = await anaEkran(kopru);
  try {
    await oynamayaHazir(sayfa);
    assert.equal(await metin(sayfa, 'oyuncu-sayisi'), '42');
    kopru.yanit('sunucu_durumu', () => new Ret('x'));
    await baglam.clock.runFor(30000);
    await metinOlana(sayfa, 'durum-yazi', 'ULAŞILAMIYOR');
    await metinOlana(sayfa, 'ana-durum-metni', 'Sunucuya ulaşılamıyor');
    assert.equal(await devreDisi(sayfa, 'oyna-dugme'), false);
    assert.equal(await metin(sayfa, 'oyuncu-sayisi'), '42');
  } finally { await kapat(); }
});

// ---------------------------------------------------------------- client state and timers

test('timers: client state every 2 s, server state every 30 s even while the client runs', async () => {
  const kopru = new SahteKopru();
  kopru.yanit('oyun_calisiyor', () => true);
  const { sayfa, baglam, kapat } = await anaEkran(kopru);
  try {
    await kopru.cagriBekle('sunucu_durumu', 1);
    await metinOlana(sayfa, 'ana-durum-metni', 'Bu hesabın oyun clienti çalışıyor');
    assert.equal(await devreDisi(sayfa, 'oyna-dugme'), true);
    const istemci = kopru.adet('oyun_calisiyor');
    const sunucuSayisi = kopru.adet('sunucu_durumu');
    await baglam.clock.runFor(6000);
    await kopru.cagriBekle('oyun_calisiyor', istemci + 3);
    await yerles(sayfa);
    assert.equal(kopru.adet('sunucu_durumu'), sunucuSayisi, 'a running client asks nothing of the server');
    await baglam.clock.runFor(24000);
    await kopru.cagriBekle('sunucu_durumu', sunucuSayisi + 1);
    assert.equal(await devreDisi(sayfa, 'oyna-dugme'), true, 'the 30 s refresh does not enable Play for a running client');

    // The client exits: Play comes back at the next tick.
    kopru.yanit('oyun_calisiyor', () => false);
    await baglam.clock.runFor(2000);
    await oynamayaHazir(sayfa);
  } finally { await kapat(); }
});

test('timers: nothing is asked before the main screen is shown', async () => {
  const kopru = new SahteKopru();
  const { sayfa, baglam, kapat } = await sayfaAc(tarayici, sunucu.adres, { kopru });
  try {
    await ekranOlana(sayfa, 'giris');
    await baglam.clock.runFor(60000);
    await yerles(sayfa);
    assert.deepEqual(kopru.cagrilar.map((c) => c.ad), ['kayitli_cihaz_var']);
  } finally { await kapat(); }
});

test('client state: an answer for an account no longer shown is dropped', async () => {
  const kopru = new SahteKopru();
  const { sayfa, baglam, kapat } = await anaEkran(kopru, 'Birinci');
  try {
    await oynamayaHazir(sayfa);
    const eski = kopru.ertele('oyun_calisiyor');
    await baglam.clock.runFor(2000);
    assert.deepEqual(await eski.gelen, { kullanici: 'Birinci' });

    await sayfa.click('#cikis-dugme');
    await ekranOlana(sayfa, 'giris');
    kopru.yanit('giris_yap', () => ({ ok: true, kullanici: 'Ikinci' }));
    await sayfa.fill('#kullanici', 'Ikinci');
    await sayfa.fill('#sifre', 'p');
    await sayfa.click('#giris-dugme');
    await ekranOlana(sayfa, 'ana');
    await oynamayaHazir(sayfa);

    eski.coz(true); // the first account's client runs
    await yerles(sayfa);
    await baglam.clock.runFor(10); // any pending page work
    assert.equal(await devreDisi(sayfa, 'oyna-dugme'), false);
    assert.equal(await metin(sayfa, 'ana-durum-metni'), HAZIR);
    assert.deepEqual(kopru.son('oyun_calisiyor').argumanlar, { kullanici: 'Ikinci' });
  } finally { await kapat(); }
});

test('client state: a rejected call changes nothing', async () => {
  const kopru = new SahteKopru();
  const { sayfa, baglam, kapat } = await anaEkran(kopru);
  try {
    await oynamayaHazir(sayfa);
    kopru.yanit('oyun_calisiyor', () => new Ret('x'));
    const once = kopru.adet('sunucu_durumu');
    await baglam.clock.runFor(2000);
    await kopru.cagriBekle('oyun_calisiyor', 2);
    await yerles(sayfa);
    assert.equal(kopru.adet('sunucu_durumu'), once);
    assert.equal(await devreDisi(sayfa, 'oyna-dugme'), false);
  } finally { await kapat(); }
});

// ---------------------------------------------------------------- announcements

const HABER_DURUMLARI = [
  { ad: 'empty list', yanit: () => [], html: '<div class="haber-bos">Henüz duyuru yok.</div>' },
  { ad: 'not a list', yanit: () => ({ ok: true, haberler: [] }), html: '<div class="haber-bos">Henüz duyuru yok.</div>' },
  { ad: 'rejected', yanit: () => new Ret('Duyurular alınamadı: HTTP 503'), html: '<div class="haber-bos">Duyurular yüklenemedi.</div>' },
];
for (const d of HABER_DURUMLARI) {
  test(`announcements: ${d.ad}`, async () => {
    const kopru = new SahteKopru();
    kopru.yanit('haberler', d.yanit);
    const { sayfa, kapat } = await anaEkran(kopru);
    try {
      await kadar(async () => (await sayfa.$eval('#haber-listesi', (e) => e.innerHTML)) === d.html, d.html);
    } finally { await kapat(); }
  });
}

test('announcements: first three in order, escaped, with safe colours', async () => {
  const kopru = new SahteKopru();
  kopru.yanit('haberler', () => [
    { baslik: 'Yeni sezon <b>başladı</b> & ödüller', etiket: 'ETKİNLİK', tarih: '12.03.2026', renk: '#A1B2C3' },
    { baslik: '<img src=x onerror="window.__saldiri=1"><script>window.__saldiri=2</script>', etiket: '', tarih: '11\u00a0Mart', renk: 'red' },
    { baslik: 'Bakım', etiket: 'BAKIM', tarih: '', renk: '#abc' },
    { baslik: 'Dördüncü', etiket: 'X', tarih: 'y', renk: '#000000' },
  ]);
  const { sayfa, kapat } = await anaEkran(kopru);
  try {
    await kadar(() => sayfa.$$eval('#haber-listesi .haber', (l) => l.length === 3), 'üç haber');
    const haberler = await sayfa.$$eval('#haber-listesi .haber', (l) => l.map((h) => ({
      kenar: h.style.borderLeftColor,
      etiketRenk: h.querySelector('.haber-ust > .haber-etiket').style.color,
      etiket: h.querySelector('.haber-etiket').textContent,
      tarih: h.querySelector('.haber-ust > .haber-tarih').textContent,
      baslik: h.querySelector(':scope > .haber-baslik').textContent,
      ogeler: h.querySelectorAll('*').length,
    })));
    assert.deepEqual(haberler, [
      { kenar: 'rgb(161, 178, 195)', etiketRenk: 'rgb(161, 178, 195)', etiket: 'ETKİNLİK', tarih: '12.03.2026', baslik: 'Yeni sezon <b>başladı</b> & ödüller', ogeler: 4 },
      { kenar: 'rgb(201, 151, 74)', etiketRenk: 'rgb(201, 151, 74)', etiket: 'DUYURU', tarih: '11\u00a0Mart', baslik: '<img src=x onerror="window.__saldiri=1"><script>window.__saldiri=2</script>', ogeler: 4 },
      { kenar: 'rgb(201, 151, 74)', etiketRenk: 'rgb(201, 151, 74)', etiket: 'BAKIM', tarih: '', baslik: 'Bakım', ogeler: 4 },
    ]);
    assert.equal(await sayfa.evaluate(() => window.__saldiri), undefined);
  } finally { await kapat(); }
});

test('escaping and colour rules', async () => {
  const { sayfa, kapat } = await anaEkran();
  try {
    const KACIS = [
      [undefined, ''], [null, ''], [42, '42'], ['a&b<c>d', 'a&amp;b&lt;c&gt;d'], ['x\u00a0y', 'x&nbsp;y'],
      ['&amp;', '&amp;amp;'], ['"tırnak" \'tek\'', '"tırnak" \'tek\''],
    ];
    assert.deepEqual(await sayfa.evaluate((l) => l.map(([v]) => kacisla(v)), KACIS), KACIS.map(([, m]) => m));
    const RENK = [
      ['#c53347', '#c53347'], ['#ABCDEF', '#ABCDEF'], ['#AbC123', '#AbC123'],
      ['red', '#c9974a'], ['#abc', '#c9974a'], ['#abcdef ', '#c9974a'], [' #abcdef', '#c9974a'], ['#abcdef\n', '#c9974a'],
      ['#abcdeg', '#c9974a'], ['#abcdef0', '#c9974a'], ['', '#c9974a'], [undefined, '#c9974a'], [null, '#c9974a'],
      ['#abcdef;background:url(x)', '#c9974a'],
    ];
    assert.deepEqual(await sayfa.evaluate((l) => l.map(([v]) => renkGuvenli(v)), RENK), RENK.map(([, m]) => m));
  } finally { await kapat(); }
});

// ---------------------------------------------------------------- Play and sign-out

test('Play: starting, then running; a timer refresh meanwhile does not turn Play back on', async () => {
  const kopru = new SahteKopru();
  const { sayfa, baglam, kapat } = await anaEkran(kopru);
  try {
    await oynamayaHazir(sayfa);
    const baslat = kopru.ertele('oyunu_baslat');
    await sayfa.click('#oyna-dugme');
    assert.deepEqual(await baslat.gelen, { kullanici: 'Kahraman' });
    assert.equal(await metin(sayfa, 'ana-durum-metni'), 'Oyun başlatılıyor…');
    assert.equal(await devreDisi(sayfa, 'oyna-dugme'), true);

    const once = kopru.adet('sunucu_durumu');
    await baglam.clock.runFor(2000);
    await kopru.cagriBekle('sunucu_durumu', once + 1);
    await yerles(sayfa);
    assert.equal(await devreDisi(sayfa, 'oyna-dugme'), true);
    assert.equal(await metin(sayfa, 'ana-durum-metni'), 'Oyun başlatılıyor…');

    baslat.coz(null);
    await metinOlana(sayfa, 'ana-durum-metni', 'Bu hesabın oyun clienti çalışıyor');
    assert.equal(await devreDisi(sayfa, 'oyna-dugme'), true);
  } finally { await kapat(); }
});

// A failed start is said once: the headline over the reason, the headline's
// own words not repeated in the detail.
test('Play: a rejected start shows the message once and turns Play back on', async () => {
  for (const [red, ayrinti] of [
    ['Oyun başlatılamadı: RarerAduvuz.exe bulunamadı', 'RarerAduvuz.exe bulunamadı'],
    ['Bu hesabın oyun clienti zaten açık.', 'Bu hesabın oyun clienti zaten açık.'],
  ]) {
    const kopru = new SahteKopru();
    kopru.yanit('oyunu_baslat', () => new Ret(red));
    const { sayfa, kapat } = await anaEkran(kopru);
    try {
      await oynamayaHazir(sayfa);
      await sayfa.click('#oyna-dugme');
      await metinOlana(sayfa, 'ana-durum-metni', 'Oyun başlatılamadı');
      assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), ayrinti);
      assert.equal(await devreDisi(sayfa, 'oyna-dugme'), false);
    } finally { await kapat(); }
  }
});

// After a failed start the timer refreshes no longer write the ready text
// over it: the failure stays in both lines until the player acts.
const OYUN_HATASI = 'RarerAduvuz.exe bulunamadı: /oyun/RarerAduvuz.exe';
const SONRAKI_ADIMLAR = [
  { ad: 'Play again', yap: (sayfa) => sayfa.click('#oyna-dugme'), ayrinti: '' },
  { ad: 'repair', yap: (sayfa) => sayfa.click('#onar-dugme'), ayrinti: 'Bu işlem birkaç dakika sürebilir' },
  { ad: 'sign-out', yap: (sayfa) => sayfa.click('#cikis-dugme'), ayrinti: '' },
];
for (const d of SONRAKI_ADIMLAR) {
  test(`Play: a rejected start stays readable until ${d.ad}`, async () => {
    const kopru = new SahteKopru();
    kopru.yanit('oyunu_baslat', () => new Ret(OYUN_HATASI));
    const { sayfa, baglam, kapat } = await anaEkran(kopru);
    try {
      await oynamayaHazir(sayfa);
      await sayfa.click('#oyna-dugme');
      await metinOlana(sayfa, 'ana-durum-metni', 'Oyun başlatılamadı');
      const once = kopru.adet('sunucu_durumu');
      await baglam.clock.runFor(2000);
      await kopru.cagriBekle('sunucu_durumu', once + 1);
      await yerles(sayfa);
      assert.equal(await metin(sayfa, 'ana-durum-metni'), 'Oyun başlatılamadı');
      assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), OYUN_HATASI);
      assert.equal(await devreDisi(sayfa, 'oyna-dugme'), false, 'Play is back on');

      kopru.ertele('oyunu_baslat');
      kopru.ertele('guncelleme_kontrol');
      await d.yap(sayfa);
      await yerles(sayfa);
      assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), d.ayrinti);
    } finally { await kapat(); }
  });
}

test('server state: the outage notice goes when the service answers again, after a failed update', async () => {
  const kopru = new SahteKopru();
  kopru.yanit('guncelleme_kontrol', () => new Ret('Yama listesi alınamadı: HTTP 503'));
  const { sayfa, baglam, kapat } = await anaEkran(kopru);
  try {
    await metinOlana(sayfa, 'ana-durum-metni', 'Güncelleme yapılamadı');
    kopru.yanit('sunucu_durumu', () => new Ret('Sunucuya ulaşılamadı: bağlantı reddedildi'));
    await baglam.clock.runFor(30000);
    await metinOlana(sayfa, 'ana-durum-metni', 'Sunucuya ulaşılamıyor');
    assert.equal(await metin(sayfa, 'durum-yazi'), 'ULAŞILAMIYOR');

    kopru.yanit('sunucu_durumu', () => ({ ok: true, acik: true, oyuncu: 7 }));
    await baglam.clock.runFor(30000);
    await metinOlana(sayfa, 'durum-yazi', 'SUNUCU AÇIK');
    await metinOlana(sayfa, 'ana-durum-metni', 'Güncelleme yapılamadı');
    assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), 'Yama listesi alınamadı: HTTP 503');
    assert.equal(await devreDisi(sayfa, 'oyna-dugme'), true, 'Play stays off after a failed update');
  } finally { await kapat(); }
});

test('sign-out: back to the sign-in screen, password emptied, user name kept', async () => {
  const kopru = new SahteKopru();
  kopru.yanit('kayitli_cihaz_var', () => false);
  kopru.yanit('giris_yap', () => ({ ok: true, kullanici: 'Kahraman' }));
  const { sayfa, kapat } = await sayfaAc(tarayici, sunucu.adres, { kopru });
  try {
    await ekranOlana(sayfa, 'giris');
    await sayfa.fill('#kullanici', 'Kahraman');
    await sayfa.fill('#sifre', 'parola');
    await sayfa.click('#giris-dugme');
    await ekranOlana(sayfa, 'ana');

    kopru.yanit('cikis_yap', () => new Ret('olmaz'));
    await sayfa.click('#cikis-dugme');
    await kopru.cagriBekle('cikis_yap', 1);
    await yerles(sayfa);
    assert.deepEqual(await acikEkran(sayfa), ['ekran-ana'], 'a rejected sign-out leaves everything');

    kopru.yanit('cikis_yap', () => null);
    await sayfa.evaluate(() => { const h = document.getElementById('giris-hata'); h.hidden = false; h.textContent = 'eski'; });
    await sayfa.click('#cikis-dugme');
    await ekranOlana(sayfa, 'giris');
    assert.equal(await sayfa.$eval('#sifre', (e) => e.value), '');
    assert.equal(await sayfa.$eval('#kullanici', (e) => e.value), 'Kahraman');
    assert.equal(await sayfa.$eval('#giris-hata', (e) => e.hidden), true);
    assert.equal(await odak(sayfa), 'kullanici');
  } finally { await kapat(); }
});

test('signing in again during a download does not start a second one; the running one settles Play', async () => {
  const kopru = new SahteKopru();
  kopru.yanit('guncelleme_kontrol', () => rapor([100]));
  const uygula = kopru.ertele('guncellemeyi_uygula');
  const { sayfa, kapat } = await anaEkran(kopru);
  try {
    await uygula.gelen;
    await sayfa.click('#cikis-dugme');
    await ekranOlana(sayfa, 'giris');
    kopru.yanit('giris_yap', () => ({ ok: true, kullanici: 'Ikinci' }));
    await sayfa.fill('#kullanici', 'Ikinci');
    await sayfa.fill('#sifre', 'p');
    await sayfa.click('#giris-dugme');
    await ekranOlana(sayfa, 'ana');
    await kopru.cagriBekle('haberler', 2);
    assert.equal(kopru.adet('guncelleme_kontrol'), 1);
    assert.equal(await devreDisi(sayfa, 'oyna-dugme'), true);
    assert.equal(await devreDisi(sayfa, 'onar-dugme'), true);

    await yay(sayfa, { dosya: 'data/dosya1.pak', inen: 50, dosya_sirasi: 1 });
    assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), '50 B / 100 B — %50.0');
    uygula.coz(1);
    await oynamayaHazir(sayfa);
    assert.equal(kopru.adet('guncellemeyi_uygula'), 1);
    assert.equal(await metin(sayfa, 'surum'), '26.0.0');
  } finally { await kapat(); }
});

// ---------------------------------------------------------------- a bad connection, the service coming back, a new patch

test('download: no byte for 15 s says the connection is awaited; bytes flowing again bring speed and time left', async () => {
  const kopru = new SahteKopru();
  kopru.yanit('guncelleme_kontrol', () => rapor([1024 * 1024, 1024 * 1024]));
  const uygula = kopru.ertele('guncellemeyi_uygula');
  const { sayfa, baglam, kapat } = await anaEkran(kopru);
  try {
    await uygula.gelen;
    await yay(sayfa, { dosya: 'data/dosya1.pak', inen: 0, dosya_sirasi: 1 });
    await baglam.clock.runFor(1000);
    await yay(sayfa, { dosya: 'data/dosya1.pak', inen: 512 * 1024, dosya_sirasi: 1 });
    assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), '512.0 KB / 2.0 MB — %25.0 · 512.0 KB/s · 3 sn kaldı');
    await baglam.clock.runFor(14000);
    assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), '512.0 KB / 2.0 MB — %25.0 · 512.0 KB/s · 3 sn kaldı', 'not before 15 s');
    await baglam.clock.runFor(2000);
    await metinOlana(sayfa, 'ana-durum-ayrinti', '512.0 KB / 2.0 MB — %25.0 · Bağlantı bekleniyor…');
    assert.equal(await metin(sayfa, 'ana-durum-metni'), 'Güncelleme indiriliyor: data/dosya1.pak');

    await yay(sayfa, { dosya: 'data/dosya1.pak', inen: 768 * 1024, dosya_sirasi: 1 });
    assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), '768.0 KB / 2.0 MB — %37.5');
    await baglam.clock.runFor(2000);
    await yay(sayfa, { dosya: 'data/dosya2.pak', inen: 0, dosya_sirasi: 2 });
    assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), '1.0 MB / 2.0 MB — %50.0 · 128.0 KB/s · 8 sn kaldı');
    uygula.coz(2);
    await oynamayaHazir(sayfa);
    await baglam.clock.runFor(20000);
    assert.equal(await metin(sayfa, 'ana-durum-ayrinti'), '', 'no waiting text after the download');
  } finally { await kapat(); }
});

test('a failed update: "Tekrar dene" beside it, and it runs again by itself when the service comes back', async () => {
  const kopru = new SahteKopru();
  kopru.yanit('guncelleme_kontrol', () => new Ret('Yama sunucusuna ulaşılamadı: sunucuya bağlanılamadı'));
  kopru.yanit('sunucu_durumu', () => new Ret('Sunucuya ulaşılamadı: sunucuya bağlanılamadı'));
  const { sayfa, baglam, kapat } = await anaEkran(kopru);
  const tekrarGizli = () => sayfa.$eval('#tekrar-dugme', (e) => e.hidden);
  try {
    await metinOlana(sayfa, 'ana-durum-ayrinti', 'Yama sunucusuna ulaşılamadı: sunucuya bağlanılamadı');
    assert.equal(await tekrarGizli(), false);
    assert.equal(await metin(sayfa, 'tekrar-dugme'), 'Tekrar dene');

    // The button runs the normal check again; it goes while the check runs.
    const ikinci = kopru.ertele('guncelleme_kontrol');
    await sayfa.click('#tekrar-dugme');
    assert.deepEqual(await ikinci.gelen, { tam: false });
    assert.equal(await tekrarGizli(), true);
    ikinci.reddet('Yama sunucusuna ulaşılamadı: sunucuya bağlanılamadı');
    await kadar(async () => !(await tekrarGizli()), 'Tekrar dene yine görünür');

    // Still unreachable: the timers do not start checks of their own.
    await baglam.clock.runFor(4000);
    await yerles(sayfa);
    assert.equal(kopru.adet('guncelleme_kontrol'), 2);

    // The service answers again: the check runs by itself and succeeds.
    kopru.yanit('guncelleme_kontrol', () => rapor([]));
    kopru.yanit('sunucu_durumu', () => ({ ok: true, acik: true, oyuncu: 3 }));
    await baglam.clock.runFor(2000);
    await kopru.cagriBekle('guncelleme_kontrol', 3);
    await oynamayaHazir(sayfa);
    assert.equal(await tekrarGizli(), true);
    // Open from now on: no further check.
    await baglam.clock.runFor(4000);
    await yerles(sayfa);
    assert.equal(kopru.adet('guncelleme_kontrol'), 3);
  } finally { await kapat(); }
});

test('Play: the patch list is asked for first; a changed one is applied and Play follows, an unchanged one starts at once', async () => {
  const kopru = new SahteKopru();
  const { sayfa, kapat } = await anaEkran(kopru);
  try {
    await oynamayaHazir(sayfa);
    kopru.yanit('yama_listesi_degisti', () => false);
    await sayfa.click('#oyna-dugme');
    await metinOlana(sayfa, 'ana-durum-metni', 'Bu hesabın oyun clienti çalışıyor');
    assert.deepEqual(kopru.cagrilar.map((c) => c.ad).filter((a) => ['yama_listesi_degisti', 'guncelleme_kontrol', 'oyunu_baslat'].includes(a)),
      ['guncelleme_kontrol', 'yama_listesi_degisti', 'oyunu_baslat']);
  } finally { await kapat(); }

  const kopru2 = new SahteKopru();
  const o2 = await anaEkran(kopru2);
  try {
    await oynamayaHazir(o2.sayfa);
    kopru2.yanit('yama_listesi_degisti', () => true);
    kopru2.yanit('guncelleme_kontrol', () => rapor([10]));
    const uygula = kopru2.ertele('guncellemeyi_uygula');
    await o2.sayfa.click('#oyna-dugme');
    await uygula.gelen;
    assert.equal(kopru2.adet('oyunu_baslat'), 0, 'the update runs first');
    assert.equal(await devreDisi(o2.sayfa, 'oyna-dugme'), true);
    uygula.coz(1);
    await kopru2.cagriBekle('oyunu_baslat', 1);
    await metinOlana(o2.sayfa, 'ana-durum-metni', 'Bu hesabın oyun clienti çalışıyor');

    // A failed update before Play: no start, the failure stays readable.
    const kopru3 = new SahteKopru();
    const o3 = await anaEkran(kopru3);
    try {
      await oynamayaHazir(o3.sayfa);
      kopru3.yanit('yama_listesi_degisti', () => true);
      kopru3.yanit('guncelleme_kontrol', () => new Ret('Yama sunucusuna ulaşılamadı: zaman aşımı'));
      await o3.sayfa.click('#oyna-dugme');
      await metinOlana(o3.sayfa, 'ana-durum-metni', 'Güncelleme yapılamadı');
      await yerles(o3.sayfa);
      assert.equal(kopru3.adet('oyunu_baslat'), 0);
    } finally { await o3.kapat(); }
  } finally { await o2.kapat(); }
});

test('Play: a first start through Wine says Wine is being prepared', async () => {
  const kopru = new SahteKopru();
  const { sayfa, kapat } = await anaEkran(kopru);
  try {
    await oynamayaHazir(sayfa);
    const baslat = kopru.ertele('oyunu_baslat');
    await sayfa.click('#oyna-dugme');
    await baslat.gelen;
    assert.equal(await metin(sayfa, 'ana-durum-metni'), 'Oyun başlatılıyor…');
    await sayfa.evaluate(() => window.__olayYay('istemci_hazirlaniyor', { wine: true }));
    assert.equal(await metin(sayfa, 'ana-durum-metni'), 'Wine hazırlanıyor, ilk açılış biraz sürer…');
    baslat.coz(null);
    await metinOlana(sayfa, 'ana-durum-metni', 'Bu hesabın oyun clienti çalışıyor');
    // Outside a start the event changes nothing.
    await sayfa.evaluate(() => window.__olayYay('istemci_hazirlaniyor', { wine: true }));
    assert.equal(await metin(sayfa, 'ana-durum-metni'), 'Bu hesabın oyun clienti çalışıyor');
  } finally { await kapat(); }
});
