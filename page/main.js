// Norel Vivoze launcher page script.
//
// The page never talks to the network itself: every request is a native
// command invoked through the shell's page bridge (`window.kopru`), so the
// device key and the game token never reach the page.
//
// Bridge contract (injected by the shell before this script runs):
//   kopru.invoke(ad, argumanlar) -> Promise, resolves with the JSON result,
//                                   rejects with the command's error text
//   kopru.listen(olay, fn)       -> Promise of a function that ends the
//                                   subscription; fn receives the payload
//   kopru.open(adres)            -> opens the address in the default browser
'use strict';

// The public site of the game service. Fixed on purpose: it does not follow
// the API base address or its override.
const WEB_KOKENI = 'https://norelvivoze.com';

// Not named `kopru`: the shell defines window.kopru as a fixed, non-configurable
// property, and a global `const kopru` beside it would stop this script from
// loading at all.
const sayfaKoprusu = window.kopru;
const KOPRU_VAR = !!(sayfaKoprusu && typeof sayfaKoprusu.invoke === 'function');

// Preview mode (the page opened in an ordinary browser to review the design):
// every command answers at once with a harmless value.
function onizlemeCagir(ad) {
  console.warn(`Önizleme modu: "${ad}" komutu çalıştırılmadı.`);
  if (ad === 'kayitli_cihaz_var') return Promise.resolve(false);
  if (ad === 'sunucu_durumu') return Promise.resolve({ ok: true, acik: true, oyuncu: 0 });
  return Promise.resolve({ ok: false, hata: 'Önizleme modunda giriş yapılamaz.' });
}

const cagir = KOPRU_VAR ? (ad, argumanlar) => sayfaKoprusu.invoke(ad, argumanlar) : onizlemeCagir;

const $ = (id) => document.getElementById(id);

// The text a rejected command carries. The bridge hands over the native
// message itself; an Error object (should a web engine wrap it) gives its message.
function hataMetni(hata) {
  if (typeof hata === 'string') return hata;
  if (hata && typeof hata.message === 'string') return hata.message;
  return String(hata);
}

// A service text field: missing or non-text values count as empty.
function metinDegeri(deger) {
  return typeof deger === 'string' ? deger : '';
}

function sayiDegeri(deger) {
  return typeof deger === 'number' && Number.isFinite(deger) ? deger : 0;
}

// ---------------------------------------------------------------- state

let bekleyen = null;          // sign-in waiting for its two-step code
let durumKullanici = '';      // account shown on the main screen
let oyunAcik = false;         // this account's client runs, as far as we know
let guncellemeSuruyor = false;
let guncellemeHazir = false;
let oyunBaslatiliyor = false; // a client start is under way
let oyunHatasi = '';          // the last failed Play, kept in the detail line
let guncellemeBasarisiz = false; // the last update check or download failed
let ulasilamadanOnce = null;  // the status text that "Sunucuya ulaşılamıyor" replaced

const haneler = Array.from($('haneler').children);

// ---------------------------------------------------------------- announcements for screen readers

// One polite live region beside the screens, never inside one, so hiding a
// screen never silences it. Created before the first command can answer, so
// assistive technology already watches it when the first message arrives.
const duyuruAlani = document.createElement('div');
duyuruAlani.setAttribute('role', 'status');
duyuruAlani.setAttribute('aria-live', 'polite');
duyuruAlani.setAttribute('aria-atomic', 'true');
document.body.insertBefore(duyuruAlani, document.currentScript);

// Speaks `mesaj` once. The same words twice in a row (the same error after a
// second try) must still be a change of the region, hence the trailing
// no-break space on the repeat.
function duyur(mesaj) {
  if (!mesaj) return;
  duyuruAlani.textContent = duyuruAlani.textContent === mesaj ? mesaj + '\u00a0' : mesaj;
}

// Focus rings are for the keyboard: a pointer press marks the root, the next
// key press clears it (the style sheet hides rings while it is there).
document.addEventListener('pointerdown', () => document.documentElement.classList.add('fare'), true);
document.addEventListener('keydown', () => document.documentElement.classList.remove('fare'), true);

// Where the focus goes when a screen opens: the control the player uses next.
function odakla(eleman) {
  eleman.focus({ preventScroll: true });
}

// A button switched off while it has the focus would drop the focus to the
// body, where a keyboard or screen-reader user is lost. Such a button hands
// the focus back when the call that switched it off is over.
function odakKayboldu() {
  return !document.activeElement || document.activeElement === document.body;
}

// ---------------------------------------------------------------- shared helpers

function ekranGoster(ad) {
  for (const ekran of document.querySelectorAll('.ekran')) ekran.classList.remove('acik');
  $('ekran-' + ad).classList.add('acik');
}

function girisEkraninaDon() {
  ekranGoster('giris');
  odakla($('kullanici'));
}

function hataGoster(alanId, mesaj) {
  const alan = $(alanId);
  if (!mesaj) {
    alan.hidden = true;
    alan.textContent = '';
  } else {
    alan.textContent = mesaj;
    alan.hidden = false;
    duyur(mesaj);
  }
}

function cihazAdiBul() {
  return 'Ziver Evorovez — ' + (navigator.platform || 'Bilgisayar');
}

// ---------------------------------------------------------------- start-up

async function acilis() {
  try {
    const kayitli = await cagir('kayitli_cihaz_var', {});
    if (!kayitli) {
      girisEkraninaDon();
      return;
    }
    $('acilis-metin').textContent = 'Kayıtlı cihazla giriş yapılıyor…';
    const sonuc = await cagir('cihazla_giris', {});
    if (sonuc && sonuc.ok === true) {
      anaEkranaGec(metinDegeri(sonuc.kullanici));
      return;
    }
    // A refused device key is not reported: it would only alarm the player.
    girisEkraninaDon();
  } catch (hata) {
    // The player signs in by hand now: the focus waits in the form, not on
    // the body of a page that just changed under it.
    girisEkraninaDon();
    hataGoster('giris-hata', hataMetni(hata));
  }
}

// ---------------------------------------------------------------- sign-in form

$('giris-form').addEventListener('submit', async (olay) => {
  olay.preventDefault();
  const dugme = $('giris-dugme');
  if (dugme.disabled) return;
  hataGoster('giris-hata', '');

  const kullanici = $('kullanici').value.trim();
  const sifre = $('sifre').value;
  const hatirla = $('hatirla').checked;
  if (!kullanici || !sifre) {
    hataGoster('giris-hata', 'Kullanıcı adı ve parola gerekli.');
    return;
  }

  dugme.disabled = true;
  dugme.textContent = 'GİRİLİYOR…';
  try {
    const sonuc = await cagir('giris_yap', {
      kullanici, sifre, kod: '', hatirla, cihazAdi: cihazAdiBul(),
    });
    if (sonuc && sonuc.ok === true) {
      anaEkranaGec(metinDegeri(sonuc.kullanici) || kullanici);
    } else if (sonuc && sonuc.iki_adim === true) {
      bekleyen = { kullanici, sifre, hatirla };
      haneleriTemizle();
      ekranGoster('ikiadim');
      ikiAdimOdakla();
    } else {
      hataGoster('giris-hata', metinDegeri(sonuc && sonuc.hata) || 'Giriş bilgileri hatalı.');
    }
  } catch (hata) {
    hataGoster('giris-hata', hataMetni(hata));
  } finally {
    dugme.disabled = false;
    dugme.textContent = 'GİRİŞ YAP';
    if (odakKayboldu() && $('ekran-giris').classList.contains('acik')) odakla(dugme);
  }
});

// ---------------------------------------------------------------- two-step screen

function kurtarmaKullaniliyor() {
  return !$('kurtarma-alan').hidden;
}

// Focus the input the player types the code into: the first digit box, or
// the recovery-code input when the player chose that earlier.
function ikiAdimOdakla() {
  odakla(kurtarmaKullaniliyor() ? $('kurtarma-kod') : haneler[0]);
}

function haneDoldur(kutu) {
  kutu.classList.toggle('dolu', kutu.value !== '');
}

function haneleriTemizle() {
  for (const kutu of haneler) {
    kutu.value = '';
    kutu.classList.remove('dolu');
  }
  $('kurtarma-kod').value = '';
  hataGoster('ikiadim-hata', '');
}

haneler.forEach((kutu, i) => {
  kutu.addEventListener('input', () => {
    const temiz = kutu.value.replace(/[^0-9]/g, '');
    if (temiz !== kutu.value) kutu.value = temiz;
    haneDoldur(kutu);
    if (kutu.value !== '' && i < haneler.length - 1) haneler[i + 1].focus();
  });

  kutu.addEventListener('keydown', (olay) => {
    if (olay.key === 'Backspace' && kutu.value === '' && i > 0) {
      // Only move back; the previous digit stays until the player deletes it.
      olay.preventDefault();
      haneler[i - 1].focus();
    }
  });

  // Players usually paste the whole code: spread it over the six boxes,
  // whichever box received it.
  kutu.addEventListener('paste', (olay) => {
    const yapistirilan = olay.clipboardData ? olay.clipboardData.getData('text/plain') : '';
    const rakamlar = yapistirilan.replace(/[^0-9]/g, '');
    if (rakamlar === '') return; // the engine's paste runs; the input rule cleans it
    olay.preventDefault();
    haneler.forEach((h, k) => {
      h.value = k < rakamlar.length ? rakamlar[k] : '';
      haneDoldur(h);
    });
    haneler[Math.min(rakamlar.length, haneler.length - 1)].focus();
  });
});

const ACIKLAMA_HANELER = 'Authenticator uygulamandaki <strong>6 haneli kodu</strong> gir.';
const ACIKLAMA_KURTARMA = '2FA kurarken aldığın <strong>tek kullanımlık koddan</strong> birini gir.';

$('kurtarma-gec').addEventListener('click', (olay) => {
  olay.preventDefault();
  if (!kurtarmaKullaniliyor()) {
    $('kurtarma-alan').hidden = false;
    $('haneler').hidden = true;
    $('ikiadim-aciklama').innerHTML = ACIKLAMA_KURTARMA;
    $('kurtarma-gec').textContent = 'Doğrulama kodu kullan';
    $('kurtarma-kod').focus();
  } else {
    $('kurtarma-alan').hidden = true;
    $('haneler').hidden = false;
    $('ikiadim-aciklama').innerHTML = ACIKLAMA_HANELER;
    $('kurtarma-gec').textContent = 'Kurtarma kodu kullan';
    haneler[0].focus();
  }
});

$('ikiadim-form').addEventListener('submit', async (olay) => {
  olay.preventDefault();
  const dugme = $('ikiadim-dugme');
  if (dugme.disabled) return;
  hataGoster('ikiadim-hata', '');

  const kurtarma = kurtarmaKullaniliyor();
  // The recovery code goes as typed: its upper-case look is display only.
  const kod = kurtarma ? $('kurtarma-kod').value.trim() : haneler.map((h) => h.value).join('');
  if (kod === '' || (!kurtarma && kod.length !== 6)) {
    hataGoster('ikiadim-hata', 'Kodu eksiksiz gir.');
    return;
  }
  const giris = bekleyen;
  if (!giris) {
    girisEkraninaDon();
    return;
  }

  dugme.disabled = true;
  $('girise-don').disabled = true;
  dugme.textContent = 'DOĞRULANIYOR…';
  try {
    const sonuc = await cagir('giris_yap', {
      kullanici: giris.kullanici, sifre: giris.sifre, kod,
      hatirla: giris.hatirla, cihazAdi: cihazAdiBul(),
    });
    if (sonuc && sonuc.ok === true) {
      bekleyen = null;
      // An answer without the account name falls back to the name typed on
      // the sign-in screen, as the sign-in form does: Play and the client
      // watch need an account.
      anaEkranaGec(metinDegeri(sonuc.kullanici) || giris.kullanici);
    } else {
      haneleriTemizle();
      hataGoster('ikiadim-hata', metinDegeri(sonuc && sonuc.hata) || 'Doğrulama kodu hatalı.');
      // Every input was emptied: the player types the next code from the start.
      ikiAdimOdakla();
    }
  } catch (hata) {
    hataGoster('ikiadim-hata', hataMetni(hata));
  } finally {
    dugme.disabled = false;
    $('girise-don').disabled = false;
    dugme.textContent = 'DOĞRULA';
    if (odakKayboldu() && $('ekran-ikiadim').classList.contains('acik')) odakla(dugme);
  }
});

// Escape leaves the two-step screen for the sign-in form; the waiting sign-in
// (and the password it holds) is dropped. Not while a code is being checked:
// its answer would land on the wrong screen.
function ikiAdimdanDon() {
  bekleyen = null;
  haneleriTemizle();
  girisEkraninaDon();
}

$('ekran-ikiadim').addEventListener('keydown', (olay) => {
  if (olay.key !== 'Escape' || !$('ekran-ikiadim').classList.contains('acik')) return;
  if ($('ikiadim-dugme').disabled) return;
  olay.preventDefault();
  ikiAdimdanDon();
});
// The same way back for the pointer; off with the submit button.
$('girise-don').addEventListener('click', () => {
  if ($('ikiadim-dugme').disabled) return;
  ikiAdimdanDon();
});

// ---------------------------------------------------------------- service web pages

function webSayfasiAc(yol) {
  return (olay) => {
    olay.preventDefault();
    if (!KOPRU_VAR) return;
    try {
      Promise.resolve(sayfaKoprusu.open(WEB_KOKENI + yol)).catch((hata) => console.warn(hataMetni(hata)));
    } catch (hata) {
      console.warn(hataMetni(hata));
    }
  };
}
$('sifremi-unuttum').addEventListener('click', webSayfasiAc('/sifremi-unuttum'));
$('kayit-ol').addEventListener('click', webSayfasiAc('/'));

// ================================================================ main screen

const oynaDugme = $('oyna-dugme');
const onarDugme = $('onar-dugme');
const durumAlani = $('ana-durum-metni');
const cubuk = $('ana-dolgu').parentElement;

function anaEkranAcik() {
  return $('ekran-ana').classList.contains('acik');
}

// Main-screen news for screen readers; nothing is said for a main screen
// left behind (an update still running after sign-out).
function anaDuyur(mesaj) {
  if (anaEkranAcik()) duyur(mesaj);
}

// The progress bar tells assistive technology what the footer says.
function cubukMetniYaz() {
  const ayrinti = $('ana-durum-ayrinti').textContent;
  cubuk.setAttribute('aria-valuetext', durumAlani.textContent + (ayrinti ? ', ' + ayrinti : ''));
}

// Both lines show their whole text (the detail wraps), so neither carries a
// tooltip: nothing the player needs is only under the pointer.
function durumMetni(metin) {
  durumAlani.textContent = metin;
  cubukMetniYaz();
}

function durumAyrinti(metin) {
  $('ana-durum-ayrinti').textContent = metin;
  cubukMetniYaz();
}

const OYUN_BASLATILAMADI = 'Oyun başlatılamadı';

// A failed Play is shown once: "Oyun başlatılamadı" over the reason. It
// stays until the player acts again; the refreshes do not write the ready
// text over it.
function oyunHatasiniKaldir() {
  if (oyunHatasi && $('ana-durum-ayrinti').textContent === oyunHatasi) {
    durumAyrinti('');
    if (durumAlani.textContent === OYUN_BASLATILAMADI) durumMetni('');
  }
  oyunHatasi = '';
}

function oyunHatasiGoster(metin) {
  // The native text may already begin with the headline's words.
  const onek = OYUN_BASLATILAMADI + ': ';
  oyunHatasi = metin.startsWith(onek) ? metin.slice(onek.length) : metin;
  durumMetni(OYUN_BASLATILAMADI);
  durumAyrinti(oyunHatasi);
}

// "Tekrar dene" sits beside a failed update only.
const tekrarDugme = $('tekrar-dugme');
function tekrarGoster(goster) {
  if (!goster && document.activeElement === tekrarDugme) odakla(durumAlani);
  tekrarDugme.hidden = !goster;
}

function dolguAyarla(yuzde) {
  $('ana-dolgu').style.width = yuzde + '%';
  cubuk.setAttribute('aria-valuenow', String(Math.round(yuzde * 10) / 10));
}

// While Play and the repair button are off, the focus waits on the status
// line, which says why; it goes to Play as soon as Play comes back on, and
// to the repair button when an update failed.
function odakBeklet() {
  odakla(durumAlani);
}

function odakBekliyor() {
  return document.activeElement === durumAlani || (odakKayboldu() && anaEkranAcik());
}

function dugmeKapat(dugme) {
  if (document.activeElement === dugme) odakBeklet();
  dugme.disabled = true;
}

function oynaAyarla(acik) {
  if (!acik) {
    dugmeKapat(oynaDugme);
    return;
  }
  const kapaliydi = oynaDugme.disabled;
  oynaDugme.disabled = false;
  if (kapaliydi && odakBekliyor()) odakla(oynaDugme);
}

function anaEkranaGec(kullanici) {
  durumKullanici = kullanici;
  oyunAcik = false;
  $('ana-kullanici').textContent = kullanici || '—';
  sunucuSonDurum = '';
  ekranGoster('ana');
  // Play is off until the update check and the server state allow it; the
  // focus waits on the status line meanwhile and moves to Play then.
  odakBeklet();
  // A check or download still running from before a sign-out keeps going and
  // keeps the display: a second one would fetch into the same game folder.
  // Its end settles Play for the account now shown.
  if (!guncellemeSuruyor) guncellemeyiKontrolEt(false);
  oyunDurumunuYenile();
  sunucuDurumuYenile();
  haberleriYukle();
}

// ---------------------------------------------------------------- update

async function guncellemeyiKontrolEt(tam) {
  // Everything up to the command call runs before the caller goes on, so
  // the other refreshes never see the flags of an earlier run.
  oyunHatasiniKaldir();
  tekrarGoster(false);
  guncellemeSuruyor = true;
  guncellemeHazir = false;
  guncellemeBasarisiz = false;
  const kontrolMetni = tam ? 'Bütün oyun dosyaları kontrol ediliyor…' : 'Oyun dosyaları kontrol ediliyor…';
  durumMetni(kontrolMetni);
  durumAyrinti(tam ? 'Bu işlem birkaç dakika sürebilir' : '');
  dolguAyarla(0);
  dugmeKapat(oynaDugme);
  dugmeKapat(onarDugme);
  anaDuyur(kontrolMetni);
  try {
    const rapor = await cagir('guncelleme_kontrol', { tam });
    const eksik = rapor && Array.isArray(rapor.eksik) ? rapor.eksik : [];
    let bitti = 'Oyun güncel — oynamaya hazır';
    if (eksik.length !== 0) {
      await dosyalariIndir(rapor);
      bitti = 'Güncelleme tamamlandı — oynamaya hazır';
    }
    durumMetni(bitti);
    durumAyrinti('');
    dolguAyarla(100);
    guncellemeHazir = true;
    anaDuyur(bitti);
  } catch (hata) {
    durumMetni('Güncelleme yapılamadı');
    durumAyrinti(hataMetni(hata));
    guncellemeBasarisiz = true;
    tekrarGoster(true);
    anaDuyur('Güncelleme yapılamadı: ' + hataMetni(hata));
  } finally {
    guncellemeSuruyor = false;
    onarDugme.disabled = false;
    // After a failure Play stays off: the repair button is the way on.
    if (!guncellemeHazir && document.activeElement === durumAlani) odakla(onarDugme);
    sunucuDurumuYenile();
  }
}

onarDugme.addEventListener('click', () => {
  if (guncellemeSuruyor) return;
  guncellemeyiKontrolEt(true);
});

tekrarDugme.addEventListener('click', () => {
  if (guncellemeSuruyor) return;
  guncellemeyiKontrolEt(false);
});

async function dosyalariIndir(rapor) {
  const eksik = rapor.eksik;
  const toplam = sayiDegeri(rapor.toplam_bayt);
  // onceki[n]: bytes of the first n files, so each event costs O(1) however
  // long the list and however many events arrive.
  const onceki = [0];
  for (const kayit of eksik) {
    onceki.push(onceki[onceki.length - 1] + sayiDegeri(kayit && kayit.size));
  }
  let biten = 0;
  let dosya = '';
  let inen = 0;
  // Speed over the last seconds, and when a byte last came: after 15 s
  // without one the footer says the connection is being waited for.
  let ornekler = [];
  let sonHareket = Date.now();
  let bekliyor = false;
  // The last tenth of the download spoken aloud: a screen reader hears
  // %10, %20 … rather than every piece of every file.
  let duyurulanOnda = 0;

  const ilerlemeGoster = () => {
    const alinan = biten + inen;
    const yuzde = toplam === 0 ? 0 : Math.min(100, (alinan / toplam) * 100);
    durumMetni('Güncelleme indiriliyor: ' + dosya);
    const ek = bekliyor ? BAGLANTI_BEKLENIYOR : hizMetni(ornekler, toplam - alinan);
    durumAyrinti(`${boyutYaz(alinan)} / ${boyutYaz(toplam)} — %${yuzde.toFixed(1)}` + (ek ? ' · ' + ek : ''));
    dolguAyarla(yuzde);
    const onda = Math.floor(yuzde / 10);
    if (onda > duyurulanOnda && onda < 10) {
      duyurulanOnda = onda;
      anaDuyur(`Güncelleme indiriliyor: %${onda * 10}`);
    }
  };

  let aboneligiBitir = null;
  let durgunlukSaati = null;
  try {
    if (KOPRU_VAR) {
      aboneligiBitir = await sayfaKoprusu.listen('ilerleme', (yuk) => {
        const olay = yuk && typeof yuk === 'object' ? yuk : {};
        dosya = metinDegeri(olay.dosya);
        inen = sayiDegeri(olay.inen);
        const sira = sayiDegeri(olay.dosya_sirasi) || 1;
        const n = Math.min(Math.max(0, Math.floor(sira) - 1), eksik.length);
        biten = onceki[n];
        const simdi = Date.now();
        const alinan = biten + inen;
        // A repeated attempt starts its file again: the speed starts afresh.
        if (ornekler.length && alinan < ornekler[ornekler.length - 1][1]) ornekler = [];
        ornekler.push([simdi, alinan]);
        while (ornekler.length > 2 && simdi - ornekler[1][0] >= HIZ_PENCERESI_MS) ornekler.shift();
        sonHareket = simdi;
        if (bekliyor) anaDuyur('Bağlantı yeniden kuruldu');
        bekliyor = false;
        ilerlemeGoster();
      });
      durgunlukSaati = setInterval(() => {
        if (bekliyor || Date.now() - sonHareket < DURGUNLUK_MS) return;
        bekliyor = true;
        ornekler = [];
        ilerlemeGoster();
        anaDuyur(BAGLANTI_BEKLENIYOR);
      }, 1000);
    }
    durumMetni(eksik.length + ' dosya indirilmeye hazırlanıyor…');
    durumAyrinti(boyutYaz(toplam));
    anaDuyur(`${eksik.length} dosya indirilmeye hazırlanıyor, ${boyutYaz(toplam)}`);
    await cagir('guncellemeyi_uygula', { rapor });
  } finally {
    if (durgunlukSaati !== null) clearInterval(durgunlukSaati);
    if (typeof aboneligiBitir === 'function') aboneligiBitir();
  }
}

const BAGLANTI_BEKLENIYOR = 'Bağlantı bekleniyor…';
const DURGUNLUK_MS = 15000;
const HIZ_PENCERESI_MS = 8000;

// "2.4 MB/s · 3 dk kaldı" from the samples [time, bytes] of the current
// window; nothing until a second has passed or while no byte moves.
function hizMetni(ornekler, kalan) {
  if (ornekler.length < 2) return '';
  const [t0, b0] = ornekler[0];
  const [t1, b1] = ornekler[ornekler.length - 1];
  if (t1 - t0 < 1000 || b1 <= b0) return '';
  const hiz = ((b1 - b0) * 1000) / (t1 - t0);
  return `${boyutYaz(hiz)}/s · ${kalanSureYaz(Math.max(0, kalan) / hiz)}`;
}

function kalanSureYaz(saniye) {
  if (saniye < 60) return `${Math.max(1, Math.ceil(saniye))} sn kaldı`;
  const dakika = Math.ceil(saniye / 60);
  if (dakika < 60) return `${dakika} dk kaldı`;
  return `${Math.floor(dakika / 60)} sa ${dakika % 60} dk kaldı`;
}

// 1024-based size with one decimal above bytes. The unit is chosen by exact
// comparison rather than by logarithms, whose rounding would show a gigabyte
// as 1024.0 MB.
function boyutYaz(bayt) {
  if (typeof bayt !== 'number' || !(bayt > 0) || !Number.isFinite(bayt)) return '0 B';
  const birimler = ['B', 'KB', 'MB', 'GB'];
  let u = 0;
  while (u < 3 && bayt >= 1024 ** (u + 1)) u++;
  const deger = bayt / 1024 ** u;
  return (u === 0 ? deger.toFixed(0) : deger.toFixed(1)) + ' ' + birimler[u];
}

// ---------------------------------------------------------------- server and client state

const ULASILAMIYOR = 'Sunucuya ulaşılamıyor';

// The server state last told on this main screen: '' (none yet), 'acik',
// 'kapali' or 'ulasilamiyor'. Only a change is spoken, never a refresh that
// finds things as they were; an open server found on entry goes unsaid.
let sunucuSonDurum = '';
// The last state any refresh found, on whatever screen: a failed update is
// run again when the service comes back from an outage or a closed state.
let sunucuOnceki = '';
const SUNUCU_DUYURULARI = { acik: 'Sunucu açık', kapali: 'Sunucu kapalı', ulasilamiyor: 'Sunucuya ulaşılamıyor' };

function sunucuDurumunuDuyur(durum) {
  if (!anaEkranAcik() || durum === sunucuSonDurum) return;
  const onceki = sunucuSonDurum;
  sunucuSonDurum = durum;
  if (onceki === '' && durum === 'acik') return;
  duyur(SUNUCU_DUYURULARI[durum]);
}

async function sunucuDurumuYenile() {
  const nokta = $('durum-nokta');
  const yazi = $('durum-yazi');
  let durum;
  try {
    durum = await cagir('sunucu_durumu', {});
  } catch {
    nokta.className = 'nokta kirmizi';
    yazi.className = 'durum-yazi kapali';
    yazi.textContent = 'ULAŞILAMIYOR';
    const onceki = $('ana-durum-metni').textContent;
    if (onceki !== ULASILAMIYOR) ulasilamadanOnce = onceki;
    durumMetni(ULASILAMIYOR);
    sunucuDurumunuDuyur('ulasilamiyor');
    sunucuOnceki = 'ulasilamiyor';
    return;
  }
  const acik = !!(durum && durum.acik === true);
  const geriGeldi = acik && (sunucuOnceki === 'ulasilamiyor' || sunucuOnceki === 'kapali');
  sunucuOnceki = acik ? 'acik' : 'kapali';
  sunucuDurumunuDuyur(acik ? 'acik' : 'kapali');
  nokta.className = acik ? 'nokta yesil' : 'nokta kirmizi';
  yazi.className = acik ? 'durum-yazi acik' : 'durum-yazi kapali';
  yazi.textContent = acik ? 'SUNUCU AÇIK' : 'SUNUCU KAPALI';
  $('oyuncu-sayisi').textContent = acik ? String(sayiDegeri(durum.oyuncu)) : '—';

  // Flags are read as they stand now: a late answer never enables Play
  // during an update or while a client start runs.
  const hazir = !oyunAcik && !guncellemeSuruyor && guncellemeHazir && !oyunBaslatiliyor;
  oynaAyarla(acik && hazir);
  if (hazir && acik && oyunHatasi) {
    // A failed Play stands until the player acts; see oyunHatasiniKaldir.
    if (durumAlani.textContent !== OYUN_BASLATILAMADI) durumMetni(OYUN_BASLATILAMADI);
  } else if (hazir) {
    oyunHatasiniKaldir();
    durumMetni(acik ? 'Oyun güncel — oynamaya hazır' : 'Sunucu şu an kapalı');
  } else if ($('ana-durum-metni').textContent === ULASILAMIYOR && ulasilamadanOnce !== null) {
    // The service answers again: what the outage notice covered (a failed
    // update, a running client) comes back, since nothing wrote over it.
    durumMetni(ulasilamadanOnce);
  }
  ulasilamadanOnce = null;
  // The service is back: an update that failed meanwhile runs again by itself.
  if (geriGeldi && guncellemeBasarisiz && !guncellemeSuruyor && durumKullanici) guncellemeyiKontrolEt(false);
}

async function oyunDurumunuYenile() {
  const hesap = durumKullanici;
  if (!hesap || !anaEkranAcik()) return;
  let calisiyor;
  try {
    calisiyor = await cagir('oyun_calisiyor', { kullanici: hesap });
  } catch {
    return; // the next server-state refresh settles Play
  }
  if (durumKullanici !== hesap) return; // the player switched accounts meanwhile
  oyunAcik = !!calisiyor;
  if (oyunAcik) {
    durumMetni('Bu hesabın oyun clienti çalışıyor');
    dugmeKapat(oynaDugme);
  } else {
    sunucuDurumuYenile();
  }
}

setInterval(() => {
  if (anaEkranAcik()) sunucuDurumuYenile();
}, 30000);
setInterval(oyunDurumunuYenile, 2000);

// ---------------------------------------------------------------- announcements

// Everything written as markup passes through here. The values only ever
// stand in element content.
function kacisla(deger) {
  const metin = deger == null ? '' : String(deger);
  return metin
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/\u00a0/g, '&nbsp;');
}

// Colours go into a style attribute, where escaping protects nothing: only
// "#rrggbb" passes.
function renkGuvenli(deger) {
  const metin = deger == null ? '' : String(deger);
  return /^#[0-9a-fA-F]{6}$/.test(metin) ? metin : '#c9974a';
}

function haberHtml(haber) {
  const h = haber && typeof haber === 'object' ? haber : {};
  const renk = renkGuvenli(h.renk);
  const etiket = kacisla(h.etiket) || 'DUYURU';
  return `<div class="haber" style="border-left-color: ${renk}">`
    + `<div class="haber-ust"><span class="haber-etiket" style="color: ${renk}">${etiket}</span>`
    + `<span class="haber-tarih">${kacisla(h.tarih)}</span></div>`
    + `<div class="haber-baslik">${kacisla(h.baslik)}</div></div>`;
}

async function haberleriYukle() {
  const liste = $('haber-listesi');
  let haberler;
  try {
    haberler = await cagir('haberler', {});
  } catch {
    liste.innerHTML = '<div class="haber-bos">Duyurular yüklenemedi.</div>';
    liste.removeAttribute('role');
    return;
  }
  if (!Array.isArray(haberler) || haberler.length === 0) {
    liste.innerHTML = '<div class="haber-bos">Henüz duyuru yok.</div>';
    liste.removeAttribute('role');
    return;
  }
  liste.innerHTML = haberler.slice(0, 3).map(haberHtml).join('');
  // A list only while it holds items: the placeholder line is no list item.
  liste.setAttribute('role', 'list');
  for (const haber of liste.children) haber.setAttribute('role', 'listitem');
}

// ---------------------------------------------------------------- Play and sign-out

// Before Play the patch list is asked for once more, conditionally (a 304
// costs nothing): a patch published while the launcher stood open is
// applied first, and Play follows when it is done. Any failure of this
// question leaves the start as it was.
async function yamaDegisti() {
  try {
    return (await cagir('yama_listesi_degisti', {})) === true;
  } catch {
    return false;
  }
}

// The native side says when the client's first start through Wine has to
// set Wine up, which takes a while; the text is the page's.
const WINE_HAZIRLANIYOR = 'Wine hazırlanıyor, ilk açılış biraz sürer…';
if (KOPRU_VAR) {
  try {
    Promise.resolve(sayfaKoprusu.listen('istemci_hazirlaniyor', (yuk) => {
      if (oyunBaslatiliyor && yuk && yuk.wine === true) {
        durumMetni(WINE_HAZIRLANIYOR);
        anaDuyur(WINE_HAZIRLANIYOR);
      }
    })).catch((hata) => console.warn(hataMetni(hata)));
  } catch (hata) {
    console.warn(hataMetni(hata));
  }
}

oynaDugme.addEventListener('click', async () => {
  const hesap = durumKullanici;
  oyunBaslatiliyor = true;
  oyunHatasiniKaldir();
  durumMetni('Oyun başlatılıyor…');
  dugmeKapat(oynaDugme);
  try {
    if (KOPRU_VAR && !guncellemeSuruyor && await yamaDegisti()) {
      oyunBaslatiliyor = false;
      await guncellemeyiKontrolEt(false);
      if (!guncellemeHazir || durumKullanici !== hesap || oyunAcik) return;
      oyunBaslatiliyor = true;
      durumMetni('Oyun başlatılıyor…');
      dugmeKapat(oynaDugme);
    }
    await cagir('oyunu_baslat', { kullanici: hesap });
    if (durumKullanici === hesap) {
      oyunAcik = true;
      durumMetni('Bu hesabın oyun clienti çalışıyor');
      anaDuyur('Bu hesabın oyun clienti çalışıyor');
    }
  } catch (hata) {
    if (durumKullanici === hesap) {
      oyunHatasiGoster(hataMetni(hata));
      anaDuyur(hataMetni(hata));
      // Back on, unless an update started meanwhile (the repair button).
      oynaAyarla(!guncellemeSuruyor && guncellemeHazir);
    }
  } finally {
    oyunBaslatiliyor = false;
  }
});

$('cikis-dugme').addEventListener('click', async () => {
  try {
    await cagir('cikis_yap', {});
  } catch {
    return; // nothing changes: the player is still signed in
  }
  bekleyen = null;
  durumKullanici = '';
  oyunAcik = false;
  oyunHatasiniKaldir();
  $('sifre').value = '';
  hataGoster('giris-hata', '');
  girisEkraninaDon();
});

acilis();
