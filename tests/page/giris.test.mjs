// Start-up, sign-in and two-step flows, driven as a player would (typing,
// clicking, pasting) against a scripted native side.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  sunucuBaslat, tarayiciBaslat, sayfaAc, SahteKopru, Ret,
  metin, gizli, acikEkran, odak, devreDisi, kadar, metinOlana, yerles,
} from './ortam.mjs';

const WEB_KOKENI = 'https://norelvivoze.com';

let sunucu;
let tarayici;
before(async () => { sunucu = await sunucuBaslat(); tarayici = await tarayiciBaslat(); });
after(async () => { await tarayici?.close(); await sunucu?.kapat(); });

const ekranOlana = (sayfa, ad) => kadar(async () => (await acikEkran(sayfa)).join() === 'ekran-' + ad, `ekran ${ad}`);
const haneDegerleri = (sayfa) => sayfa.$$eval('#haneler input', (l) => l.map((e) => e.value));
const haneSiniflari = (sayfa) => sayfa.$$eval('#haneler input', (l) => l.map((e) => e.classList.contains('dolu')));
const platform = (sayfa) => sayfa.evaluate(() => navigator.platform);

async function girisEkrani(kopru = new SahteKopru()) {
  const ortam = await sayfaAc(tarayici, sunucu.adres, { kopru });
  await ekranOlana(ortam.sayfa, 'giris');
  return ortam;
}

// Signs in with a password that the service answers with "two-step needed".
async function ikiAdimEkrani(kopru = new SahteKopru()) {
  kopru.yanit('giris_yap', ({ kod }) => (kod === '' ? { ok: false, iki_adim: true } : { ok: false, hata: '' }));
  const ortam = await girisEkrani(kopru);
  await ortam.sayfa.fill('#kullanici', 'Oyuncu');
  await ortam.sayfa.fill('#sifre', 'gizli parola');
  await ortam.sayfa.click('#giris-dugme');
  await ekranOlana(ortam.sayfa, 'ikiadim');
  return ortam;
}

// ---------------------------------------------------------------- start-up

const ACILIS = [
  {
    ad: 'no remembered device',
    yanitlar: { kayitli_cihaz_var: () => false },
    ekran: 'giris', hata: null, odak: 'kullanici', cagrilar: ['kayitli_cihaz_var'],
  },
  {
    ad: 'a false-like answer counts as no device',
    yanitlar: { kayitli_cihaz_var: () => 0 },
    ekran: 'giris', hata: null, odak: 'kullanici', cagrilar: ['kayitli_cihaz_var'],
  },
  {
    ad: 'device sign-in accepted',
    yanitlar: { kayitli_cihaz_var: () => true, cihazla_giris: () => ({ ok: true, kullanici: 'Kahraman' }) },
    ekran: 'ana', hata: null, kullanici: 'Kahraman',
  },
  {
    ad: 'device sign-in refused: no message at all',
    yanitlar: { kayitli_cihaz_var: () => true, cihazla_giris: () => ({ ok: false, hata: 'Cihaz anahtarı geçersiz.' }) },
    ekran: 'giris', hata: null, odak: 'kullanici', cagrilar: ['kayitli_cihaz_var', 'cihazla_giris'],
  },
  {
    ad: 'device check rejected',
    yanitlar: { kayitli_cihaz_var: () => new Ret('Uygulama klasörü bulunamadı.') },
    // The player signs in by hand next: the focus waits on the user name.
    ekran: 'giris', hata: 'Uygulama klasörü bulunamadı.', odak: 'kullanici',
  },
  {
    ad: 'device sign-in rejected',
    yanitlar: { kayitli_cihaz_var: () => true, cihazla_giris: () => new Ret('Sunucuya ulaşılamadı: Could not connect to server') },
    ekran: 'giris', hata: 'Sunucuya ulaşılamadı: Could not connect to server', odak: 'kullanici',
  },
];

for (const d of ACILIS) {
  test(`start-up: ${d.ad}`, async () => {
    const kopru = new SahteKopru();
    for (const [ad, fn] of Object.entries(d.yanitlar)) kopru.yanit(ad, fn);
    const { sayfa, kapat, hatalar } = await sayfaAc(tarayici, sunucu.adres, { kopru });
    try {
      await ekranOlana(sayfa, d.ekran);
      await yerles(sayfa);
      if (d.hata === null) {
        assert.equal(await gizli(sayfa, 'giris-hata'), true);
      } else {
        assert.equal(await gizli(sayfa, 'giris-hata'), false);
        assert.equal(await metin(sayfa, 'giris-hata'), d.hata);
      }
      if (d.odak) assert.equal(await odak(sayfa), d.odak);
      if (d.kullanici) assert.equal(await metin(sayfa, 'ana-kullanici'), d.kullanici);
      if (d.cagrilar) assert.deepEqual(kopru.cagrilar.map((c) => c.ad), d.cagrilar);
      assert.deepEqual(hatalar, []);
    } finally { await kapat(); }
  });
}

test('start-up: the device sign-in message shows while the device sign-in runs', async () => {
  const kopru = new SahteKopru();
  kopru.yanit('kayitli_cihaz_var', () => true);
  const cihaz = kopru.ertele('cihazla_giris');
  const { sayfa, kapat } = await sayfaAc(tarayici, sunucu.adres, { kopru });
  try {
    await cihaz.gelen;
    assert.equal(await metin(sayfa, 'acilis-metin'), 'Kayıtlı cihazla giriş yapılıyor…');
    assert.deepEqual(await acikEkran(sayfa), ['ekran-acilis']);
    cihaz.coz({ ok: true, kullanici: 'k' });
    await ekranOlana(sayfa, 'ana');
  } finally { await kapat(); }
});

test('a rejection that reaches the page as a plain text shows that text', async () => {
  const { sayfa, kapat } = await sayfaAc(tarayici, sunucu.adres, { kopru: new SahteKopru() });
  try {
    await ekranOlana(sayfa, 'giris');
    // The shell rejects with an Error; a bridge may equally hand the text itself.
    await sayfa.evaluate(() => {
      const asil = window.__kopruCagri;
      window.__kopruCagri = (ad, a) => (ad === 'giris_yap'
        ? Promise.resolve({ red: 'Sunucu yanıtı okunamadı.', duzMetin: true }) : asil(ad, a));
    });
    await sayfa.fill('#kullanici', 'a');
    await sayfa.fill('#sifre', 'b');
    await sayfa.click('#giris-dugme');
    await metinOlana(sayfa, 'giris-hata', 'Sunucu yanıtı okunamadı.');
  } finally { await kapat(); }
});

// ---------------------------------------------------------------- sign-in form

test('sign-in: a user name of blanks only is refused without a command', async () => {
  const kopru = new SahteKopru();
  const { sayfa, kapat } = await girisEkrani(kopru);
  try {
    await sayfa.fill('#kullanici', '   \u00a0 ');
    await sayfa.fill('#sifre', 'parola');
    await sayfa.click('#giris-dugme');
    await metinOlana(sayfa, 'giris-hata', 'Kullanıcı adı ve parola gerekli.');
    assert.equal(await gizli(sayfa, 'giris-hata'), false);
    assert.equal(kopru.adet('giris_yap'), 0);
  } finally { await kapat(); }
});

test('sign-in: arguments sent — user name trimmed, password as typed, tick, device name', async () => {
  const kopru = new SahteKopru();
  const { sayfa, kapat } = await girisEkrani(kopru);
  try {
    await sayfa.fill('#kullanici', '  oyuncu@ornek.com \t');
    await sayfa.fill('#sifre', ' pa ss ');
    await sayfa.click('#giris-dugme');
    await kopru.cagriBekle('giris_yap', 1);
    const beklenenAd = 'Ziver Evorovez — ' + ((await platform(sayfa)) || 'Bilgisayar');
    assert.deepEqual(kopru.son('giris_yap').argumanlar,
      { kullanici: 'oyuncu@ornek.com', sifre: ' pa ss ', kod: '', hatirla: true, cihazAdi: beklenenAd });

    await metinOlana(sayfa, 'giris-dugme', 'GİRİŞ YAP');
    await sayfa.uncheck('#hatirla');
    await sayfa.click('#giris-dugme');
    await kopru.cagriBekle('giris_yap', 2);
    assert.equal(kopru.son('giris_yap').argumanlar.hatirla, false);
  } finally { await kapat(); }
});

test('sign-in: the button is disabled during the call and Enter does not send a second one', async () => {
  const kopru = new SahteKopru();
  const giris = kopru.ertele('giris_yap');
  const { sayfa, kapat } = await girisEkrani(kopru);
  try {
    await sayfa.fill('#kullanici', 'a');
    await sayfa.fill('#sifre', 'b');
    await sayfa.click('#giris-dugme');
    await giris.gelen;
    assert.equal(await devreDisi(sayfa, 'giris-dugme'), true);
    assert.equal(await metin(sayfa, 'giris-dugme'), 'GİRİLİYOR…');
    await sayfa.focus('#sifre');
    await sayfa.keyboard.press('Enter');
    await yerles(sayfa);
    assert.equal(kopru.adet('giris_yap'), 1);
    giris.coz({ ok: false, hata: 'Hesap askıya alındı.' });
    await metinOlana(sayfa, 'giris-hata', 'Hesap askıya alındı.');
    assert.equal(await devreDisi(sayfa, 'giris-dugme'), false);
    assert.equal(await metin(sayfa, 'giris-dugme'), 'GİRİŞ YAP');
  } finally { await kapat(); }
});

const GIRIS_SONUCLARI = [
  { ad: 'accepted with the account name', yanit: () => ({ ok: true, kullanici: 'Kahraman' }), ekran: 'ana', kullanici: 'Kahraman' },
  { ad: 'accepted without a name: the typed name', yanit: () => ({ ok: true, kullanici: '' }), ekran: 'ana', kullanici: 'yazilan' },
  { ad: 'refused with a message', yanit: () => ({ ok: false, hata: 'Kullanıcı adı veya parola hatalı.' }), ekran: 'giris', hata: 'Kullanıcı adı veya parola hatalı.' },
  { ad: 'refused without a message', yanit: () => ({ ok: false, hata: '' }), ekran: 'giris', hata: 'Giriş bilgileri hatalı.' },
  { ad: 'refused with null', yanit: () => null, ekran: 'giris', hata: 'Giriş bilgileri hatalı.' },
  { ad: 'rejected (the text shown as text, never as markup)', yanit: () => new Ret('Sunucu yanıtı okunamadı: <b>beklenmeyen</b> karakter'), ekran: 'giris', hata: 'Sunucu yanıtı okunamadı: <b>beklenmeyen</b> karakter' },
];

for (const d of GIRIS_SONUCLARI) {
  test(`sign-in: ${d.ad}`, async () => {
    const kopru = new SahteKopru();
    kopru.yanit('giris_yap', d.yanit);
    const { sayfa, kapat } = await girisEkrani(kopru);
    try {
      await sayfa.fill('#kullanici', ' yazilan ');
      await sayfa.fill('#sifre', 'p');
      await sayfa.click('#giris-dugme');
      await ekranOlana(sayfa, d.ekran);
      await metinOlana(sayfa, 'giris-dugme', 'GİRİŞ YAP');
      assert.equal(await devreDisi(sayfa, 'giris-dugme'), false);
      if (d.kullanici) assert.equal(await metin(sayfa, 'ana-kullanici'), d.kullanici);
      if (d.hata) {
        await metinOlana(sayfa, 'giris-hata', d.hata);
        assert.equal(await gizli(sayfa, 'giris-hata'), false);
      }
    } finally { await kapat(); }
  });
}

test('sign-in: an earlier error is hidden when the form is sent again', async () => {
  const kopru = new SahteKopru();
  const { sayfa, kapat } = await girisEkrani(kopru);
  try {
    await sayfa.fill('#kullanici', 'a');
    await sayfa.fill('#sifre', 'b');
    await sayfa.click('#giris-dugme');
    await kadar(() => sayfa.$eval('#giris-hata', (e) => !e.hidden), 'hata');
    const ikinci = kopru.ertele('giris_yap');
    await sayfa.click('#giris-dugme');
    await ikinci.gelen;
    assert.equal(await gizli(sayfa, 'giris-hata'), true);
    ikinci.coz({ ok: true, kullanici: 'a' });
    await ekranOlana(sayfa, 'ana');
  } finally { await kapat(); }
});

test('two-step needed: empty inputs, focus on the first digit, the pending sign-in is repeated with the code', async () => {
  const kopru = new SahteKopru();
  kopru.yanit('giris_yap', ({ kod }) => (kod === '' ? { ok: false, iki_adim: true } : { ok: true, kullanici: 'Oyuncu' }));
  const { sayfa, kapat } = await girisEkrani(kopru);
  try {
    // Leftovers from an earlier visit must not survive.
    await sayfa.evaluate(() => {
      for (const k of document.querySelectorAll('#haneler input')) { k.value = '9'; k.classList.add('dolu'); }
      document.getElementById('kurtarma-kod').value = 'eski';
      document.getElementById('ikiadim-hata').hidden = false;
    });
    await sayfa.fill('#kullanici', ' Oyuncu ');
    await sayfa.fill('#sifre', 'gizli parola');
    await sayfa.uncheck('#hatirla');
    await sayfa.click('#giris-dugme');
    await ekranOlana(sayfa, 'ikiadim');
    assert.deepEqual(await haneDegerleri(sayfa), ['', '', '', '', '', '']);
    assert.deepEqual(await haneSiniflari(sayfa), Array(6).fill(false));
    assert.equal(await sayfa.$eval('#kurtarma-kod', (e) => e.value), '');
    assert.equal(await gizli(sayfa, 'ikiadim-hata'), true);
    assert.equal(await odak(sayfa), 'hane-0');

    await sayfa.keyboard.type('482913');
    await sayfa.click('#ikiadim-dugme');
    await ekranOlana(sayfa, 'ana');
    assert.deepEqual(kopru.son('giris_yap').argumanlar, {
      kullanici: 'Oyuncu', sifre: 'gizli parola', kod: '482913', hatirla: false,
      cihazAdi: 'Ziver Evorovez — ' + ((await platform(sayfa)) || 'Bilgisayar'),
    });
    assert.equal(await metin(sayfa, 'ana-kullanici'), 'Oyuncu');
  } finally { await kapat(); }
});

// ---------------------------------------------------------------- digit inputs

test('digit boxes: typing moves forward, non-digits are dropped, Backspace on an empty box moves back', async () => {
  const { sayfa, kapat } = await ikiAdimEkrani();
  try {
    await sayfa.keyboard.type('x');
    assert.deepEqual(await haneDegerleri(sayfa), ['', '', '', '', '', '']);
    assert.equal(await odak(sayfa), 'hane-0');

    await sayfa.keyboard.type('12');
    assert.deepEqual(await haneDegerleri(sayfa), ['1', '2', '', '', '', '']);
    assert.deepEqual(await haneSiniflari(sayfa), [true, true, false, false, false, false]);
    assert.equal(await odak(sayfa), 'hane-2');

    await sayfa.keyboard.press('Backspace');
    assert.equal(await odak(sayfa), 'hane-1');
    assert.deepEqual(await haneDegerleri(sayfa), ['1', '2', '', '', '', '']);
    await sayfa.keyboard.press('Backspace');
    assert.deepEqual(await haneDegerleri(sayfa), ['1', '', '', '', '', '']);
    assert.deepEqual(await haneSiniflari(sayfa), [true, false, false, false, false, false]);
    assert.equal(await odak(sayfa), 'hane-1');

    await sayfa.keyboard.type('23456');
    assert.deepEqual(await haneDegerleri(sayfa), ['1', '2', '3', '4', '5', '6']);
    assert.equal(await odak(sayfa), 'hane-5', 'the last box keeps the focus');

    await sayfa.focus('#haneler input:nth-child(1)');
    await sayfa.$eval('#haneler input:nth-child(1)', (e) => { e.value = ''; });
    await sayfa.keyboard.press('Backspace');
    assert.equal(await odak(sayfa), 'hane-0', 'the first box has nowhere to go back to');
  } finally { await kapat(); }
});

const YAPISTIRMALAR = [
  { ad: 'six digits with a blank, into the fourth box', kutu: 3, metin: '123 456', once: ['', '', '', '', '', ''], sonra: ['1', '2', '3', '4', '5', '6'], odak: 'hane-5' },
  { ad: 'two digits into the fifth box', kutu: 4, metin: '4-2', once: ['9', '9', '9', '9', '', '9'], sonra: ['4', '2', '', '', '', ''], odak: 'hane-2' },
  { ad: 'more than six digits', kutu: 0, metin: 'Kod: 12345678', once: ['', '', '', '', '', ''], sonra: ['1', '2', '3', '4', '5', '6'], odak: 'hane-5' },
  { ad: 'text without digits into an empty box', kutu: 2, metin: 'abc', once: ['7', '8', '', '', '', ''], sonra: ['7', '8', '', '', '', ''], odak: 'hane-2' },
];

for (const d of YAPISTIRMALAR) {
  test(`digit boxes, paste: ${d.ad}`, async () => {
    const { sayfa, baglam, kapat } = await ikiAdimEkrani();
    try {
      await baglam.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: sunucu.adres });
      await sayfa.evaluate((degerler) => {
        document.querySelectorAll('#haneler input').forEach((k, i) => { k.value = degerler[i]; k.classList.toggle('dolu', degerler[i] !== ''); });
      }, d.once);
      await sayfa.evaluate((m) => navigator.clipboard.writeText(m), d.metin);
      await sayfa.focus(`#haneler input:nth-child(${d.kutu + 1})`);
      await sayfa.keyboard.press('Control+V');
      await kadar(async () => JSON.stringify(await haneDegerleri(sayfa)) === JSON.stringify(d.sonra), `kutular ${JSON.stringify(d.sonra)}`);
      assert.deepEqual(await haneSiniflari(sayfa), d.sonra.map((v) => v !== ''));
      assert.equal(await odak(sayfa), d.odak);
    } finally { await kapat(); }
  });
}

// ---------------------------------------------------------------- two-step form

test('two-step: five digits are refused without a command', async () => {
  const kopru = new SahteKopru();
  const { sayfa, kapat } = await ikiAdimEkrani(kopru);
  try {
    await sayfa.keyboard.type('12345');
    await sayfa.click('#ikiadim-dugme');
    await metinOlana(sayfa, 'ikiadim-hata', 'Kodu eksiksiz gir.');
    assert.equal(kopru.adet('giris_yap'), 1, 'only the password sign-in');
  } finally { await kapat(); }
});

test('two-step: a refused code empties the inputs, shows the message and keeps the pending sign-in', async () => {
  const kopru = new SahteKopru();
  const { sayfa, kapat } = await ikiAdimEkrani(kopru);
  try {
    kopru.yanit('giris_yap', () => ({ ok: false, iki_adim: true, hata: '' }));
    await sayfa.keyboard.type('111111');
    await sayfa.click('#ikiadim-dugme');
    await metinOlana(sayfa, 'ikiadim-hata', 'Doğrulama kodu hatalı.');
    assert.deepEqual(await haneDegerleri(sayfa), ['', '', '', '', '', '']);
    assert.deepEqual(await haneSiniflari(sayfa), Array(6).fill(false));
    assert.equal(await odak(sayfa), 'hane-0');
    assert.deepEqual(await acikEkran(sayfa), ['ekran-ikiadim']);
    assert.equal(await metin(sayfa, 'ikiadim-dugme'), 'DOĞRULA');

    kopru.yanit('giris_yap', () => ({ ok: false, hata: 'Kod süresi doldu.' }));
    await sayfa.keyboard.type('222222');
    await sayfa.click('#ikiadim-dugme');
    await metinOlana(sayfa, 'ikiadim-hata', 'Kod süresi doldu.');
    const son = kopru.son('giris_yap').argumanlar;
    assert.deepEqual([son.kullanici, son.sifre, son.kod], ['Oyuncu', 'gizli parola', '222222']);
  } finally { await kapat(); }
});

test('two-step: a rejected call shows the text and keeps the digits; the button is busy meanwhile', async () => {
  const kopru = new SahteKopru();
  const { sayfa, kapat } = await ikiAdimEkrani(kopru);
  try {
    const cagri = kopru.ertele('giris_yap');
    await sayfa.keyboard.type('654321');
    await sayfa.click('#ikiadim-dugme');
    await cagri.gelen;
    assert.equal(await metin(sayfa, 'ikiadim-dugme'), 'DOĞRULANIYOR…');
    assert.equal(await devreDisi(sayfa, 'ikiadim-dugme'), true);
    cagri.reddet('Sunucuya ulaşılamadı: Timeout was reached');
    await metinOlana(sayfa, 'ikiadim-hata', 'Sunucuya ulaşılamadı: Timeout was reached');
    assert.deepEqual(await haneDegerleri(sayfa), ['6', '5', '4', '3', '2', '1']);
    assert.equal(await metin(sayfa, 'ikiadim-dugme'), 'DOĞRULA');
    assert.equal(await devreDisi(sayfa, 'ikiadim-dugme'), false);
  } finally { await kapat(); }
});

test('two-step: accepted without an account name enters with the name from the sign-in screen', async () => {
  const kopru = new SahteKopru();
  const { sayfa, kapat } = await ikiAdimEkrani(kopru);
  try {
    kopru.yanit('giris_yap', () => ({ ok: true, kullanici: '' }));
    await sayfa.keyboard.type('000000');
    await sayfa.click('#ikiadim-dugme');
    await ekranOlana(sayfa, 'ana');
    assert.equal(await metin(sayfa, 'ana-kullanici'), 'Oyuncu');
  } finally { await kapat(); }
});

test('recovery code: switching shows one input and back, empties nothing', async () => {
  const { sayfa, kapat } = await ikiAdimEkrani();
  try {
    await sayfa.keyboard.type('12');
    await sayfa.click('#kurtarma-gec');
    assert.equal(await gizli(sayfa, 'kurtarma-alan'), false);
    assert.equal(await gizli(sayfa, 'haneler'), true);
    assert.equal(await sayfa.$eval('#haneler', (e) => getComputedStyle(e).display), 'none');
    assert.equal(await sayfa.$eval('#ikiadim-aciklama', (e) => e.innerHTML), '2FA kurarken aldığın <strong>tek kullanımlık koddan</strong> birini gir.');
    assert.equal(await metin(sayfa, 'kurtarma-gec'), 'Doğrulama kodu kullan');
    assert.equal(await odak(sayfa), 'kurtarma-kod');
    assert.equal(await sayfa.evaluate(() => location.hash), '', 'the link did not navigate');
    await sayfa.keyboard.type('ab-cd');

    await sayfa.click('#kurtarma-gec');
    assert.equal(await gizli(sayfa, 'kurtarma-alan'), true);
    assert.equal(await gizli(sayfa, 'haneler'), false);
    assert.equal(await sayfa.$eval('#haneler', (e) => getComputedStyle(e).display), 'flex');
    assert.equal(await sayfa.$eval('#ikiadim-aciklama', (e) => e.innerHTML), 'Authenticator uygulamandaki <strong>6 haneli kodu</strong> gir.');
    assert.equal(await metin(sayfa, 'kurtarma-gec'), 'Kurtarma kodu kullan');
    assert.equal(await odak(sayfa), 'hane-0');
    assert.deepEqual(await haneDegerleri(sayfa), ['1', '2', '', '', '', '']);
    assert.equal(await sayfa.$eval('#kurtarma-kod', (e) => e.value), 'ab-cd');
  } finally { await kapat(); }
});

const KURTARMA_KODLARI = [
  { ad: 'blanks only', girdi: '     ', gonderilen: null },
  { ad: 'trimmed, sent as typed', girdi: '  ab12-cd  ', gonderilen: 'ab12-cd' },
  { ad: 'one character', girdi: 'x', gonderilen: 'x' },
];

for (const d of KURTARMA_KODLARI) {
  test(`recovery code: ${d.ad}`, async () => {
    const kopru = new SahteKopru();
    const { sayfa, kapat } = await ikiAdimEkrani(kopru);
    try {
      await sayfa.click('#kurtarma-gec');
      await sayfa.keyboard.type(d.girdi);
      kopru.yanit('giris_yap', () => ({ ok: true, kullanici: 'Oyuncu' }));
      await sayfa.click('#ikiadim-dugme');
      if (d.gonderilen === null) {
        await metinOlana(sayfa, 'ikiadim-hata', 'Kodu eksiksiz gir.');
        assert.equal(kopru.adet('giris_yap'), 1);
      } else {
        await ekranOlana(sayfa, 'ana');
        assert.equal(kopru.son('giris_yap').argumanlar.kod, d.gonderilen);
      }
    } finally { await kapat(); }
  });
}

test('recovery code stays chosen after sign-out and a new two-step sign-in', async () => {
  const kopru = new SahteKopru();
  const { sayfa, kapat } = await ikiAdimEkrani(kopru);
  try {
    await sayfa.click('#kurtarma-gec');
    await sayfa.keyboard.type('kurtar1');
    kopru.yanit('giris_yap', ({ kod }) => (kod === '' ? { ok: false, iki_adim: true } : { ok: true, kullanici: 'Oyuncu' }));
    await sayfa.click('#ikiadim-dugme');
    await ekranOlana(sayfa, 'ana');
    await sayfa.click('#cikis-dugme');
    await ekranOlana(sayfa, 'giris');
    assert.equal(await sayfa.$eval('#sifre', (e) => e.value), '', 'sign-out empties the password');
    await sayfa.fill('#sifre', 'gizli parola');
    await sayfa.click('#giris-dugme');
    await ekranOlana(sayfa, 'ikiadim');
    assert.equal(await gizli(sayfa, 'kurtarma-alan'), false);
    assert.equal(await gizli(sayfa, 'haneler'), true);
    assert.equal(await sayfa.$eval('#kurtarma-kod', (e) => e.value), '', 'the old code is gone');
    assert.equal(await odak(sayfa), 'kurtarma-kod');
  } finally { await kapat(); }
});

// ---------------------------------------------------------------- links and preview mode

test('links open the service site through the shell, never inside the window', async () => {
  const { sayfa, kapat } = await girisEkrani();
  try {
    await sayfa.click('#sifremi-unuttum');
    await sayfa.click('#kayit-ol');
    assert.deepEqual(await sayfa.evaluate(() => window.__acilanlar), [WEB_KOKENI + '/sifremi-unuttum', WEB_KOKENI + '/']);
    assert.equal(await sayfa.evaluate(() => location.hash), '');
  } finally { await kapat(); }
});

test('preview mode: sign-in screen, the stub answers, links do nothing', async () => {
  const { sayfa, kapat, konsol, hatalar } = await sayfaAc(tarayici, sunucu.adres, { kopru: null });
  try {
    await ekranOlana(sayfa, 'giris');
    assert.equal(await odak(sayfa), 'kullanici');
    assert.ok(konsol.some((k) => k.tur === 'warning' && k.metin.includes('kayitli_cihaz_var')), JSON.stringify(konsol));
    // The stub says "no remembered device": no device sign-in was tried.
    assert.ok(!konsol.some((k) => k.metin.includes('cihazla_giris')), JSON.stringify(konsol));
    assert.equal(await metin(sayfa, 'acilis-metin'), 'Oturum kontrol ediliyor…');
    await sayfa.fill('#kullanici', 'deneme');
    await sayfa.fill('#sifre', 'deneme');
    await sayfa.click('#giris-dugme');
    await metinOlana(sayfa, 'giris-hata', 'Önizleme modunda giriş yapılamaz.');
    assert.ok(konsol.some((k) => k.tur === 'warning' && k.metin.includes('giris_yap')));
    await sayfa.click('#sifremi-unuttum');
    await sayfa.click('#kayit-ol');
    assert.equal(await sayfa.evaluate(() => location.hash), '');
    assert.deepEqual(hatalar, []);
  } finally { await kapat(); }
});

test('two-step: a visible way back to the sign-in form drops the waiting sign-in', async () => {
  const kopru = new SahteKopru();
  const { sayfa, kapat } = await ikiAdimEkrani(kopru);
  try {
    assert.equal(await metin(sayfa, 'girise-don'), '← Giriş ekranına dön');
    await sayfa.fill('#haneler input:nth-child(1)', '4');
    // Not while a code is being checked: its answer would land on the wrong screen.
    const dogrula = kopru.ertele('giris_yap');
    await sayfa.evaluate(() => { for (const [i, h] of [...document.querySelectorAll('#haneler input')].entries()) h.value = String(i); });
    await sayfa.click('#ikiadim-dugme');
    await dogrula.gelen;
    assert.equal(await devreDisi(sayfa, 'girise-don'), true);
    dogrula.coz({ ok: false, hata: 'Kod hatalı.' });
    await kadar(async () => !(await devreDisi(sayfa, 'girise-don')), 'geri düğmesi açık');

    await sayfa.click('#girise-don');
    await ekranOlana(sayfa, 'giris');
    assert.equal(await odak(sayfa), 'kullanici');
    assert.equal(await sayfa.evaluate(() => bekleyen), null);
    assert.deepEqual(await haneDegerleri(sayfa), ['', '', '', '', '', '']);
  } finally { await kapat(); }
});
