#include "indirme/uygula.hpp"

#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "butunluk/onbellek.hpp"
#include "butunluk/ozet.hpp"
#include "butunluk/yama_kaynagi.hpp"
#include "indirme/gecici_yol.hpp"
#include "indirme/kilit.hpp"
#include "indirme/yer.hpp"
#include "ortak/yol.hpp"
#include "platform/dosya.hpp"
#include "platform/http.hpp"
#include "platform/http_metni.hpp"

namespace norel::indirme {

namespace {

namespace http = norel::platform::http;
using butunluk::Kayit;
using norel::platform::GeciciDosya;
using norel::platform::SinirliKlasor;
using norel::platform::YolHatasi;

constexpr std::string_view kKaliciHataOneki =
    "4 denemede indirilemedi. Launcher'ı yeniden açınca tamamlanan dosyalar korunur. ";

// A file placed in this run, for the cache.
struct Yerlesen {
  std::string anahtar;
  butunluk::Giris giris;
};

// How one attempt ended when it did not succeed.
struct DenemeHatasi {
  std::string metin;
  bool yeniden_denenir = true;
  // The temporary file holds bytes of this entry that the next attempt may
  // continue (a transfer that broke off).
  bool devam_edilir = false;
};

// A write (or the sync after it) that failed because the disk or the quota
// is full: repeating it cannot succeed.
bool yer_kalmadi(std::string_view metin) { return metin.ends_with(norel::platform::kYerKalmadi); }

// Writes the whole piece; "" or the error text.
std::string parca_yaz(const GeciciDosya& dosya, std::string_view parca) {
  auto y = dosya.yaz(parca);
  return y ? std::string() : "Dosya yazılamadı: " + y.error();
}

// Gathers the small pieces the transfer hands over into larger writes.
class YazmaTamponu {
 public:
  static constexpr std::size_t kapasite = 256 * 1024;

  void baslat(const GeciciDosya& dosya) {
    dosya_ = &dosya;
    dolu_ = 0;
  }

  // Keeps the piece, writing out what is gathered when it would overflow;
  // "" or the error text.
  std::string ekle(std::string_view parca) {
    if (dolu_ + parca.size() > kapasite) {
      if (auto h = bosalt(); !h.empty()) return h;
      if (parca.size() >= kapasite) return parca_yaz(*dosya_, parca);
    }
    std::memcpy(veri_.get() + dolu_, parca.data(), parca.size());
    dolu_ += parca.size();
    return {};
  }

  // Writes out everything gathered; "" or the error text.
  std::string bosalt() {
    const std::size_t n = std::exchange(dolu_, 0);
    return parca_yaz(*dosya_, std::string_view(reinterpret_cast<const char*>(veri_.get()), n));
  }

 private:
  std::unique_ptr<unsigned char[]> veri_ = std::make_unique_for_overwrite<unsigned char[]>(kapasite);
  std::size_t dolu_ = 0;
  const GeciciDosya* dosya_ = nullptr;
};

class DosyaIndirici {
 public:
  DosyaIndirici(http::Istemci& istemci, const IlerlemeBildirici& bildir, const butunluk::Bekleyici& bekle,
                const std::stop_token& durdurma)
      : istemci_(istemci), bildir_(bildir), bekle_(bekle), durdurma_(durdurma) {}

  // For the text of a full disk: the bytes of the entries after the current
  // one, and the current entry's folder on disk.
  void sonrakiler(std::uint64_t bayt) { sonrakiler_ = bayt; }
  void klasor_yolu(std::filesystem::path yol) { klasor_yolu_ = std::move(yol); }

  // Downloads one entry into `klasor`, the folder that holds its target,
  // and moves it into place there. `hedef` is the target's full path, for
  // error texts. The error is the entry's own text (the caller puts the
  // display name in front).
  ortak::Sonuc<void> indir(const Kayit& kayit, const SinirliKlasor& klasor, const std::filesystem::path& hedef,
                           const std::string& adres, Ilerleme ilerleme) {
    const auto gecici = gecici_yol(hedef);
    const std::string hedef_adi = ortak::yol_metni(hedef.filename());
    const std::string gecici_adi = ortak::yol_metni(gecici.filename());
    const std::string not_adi = gecici_adi + std::string(butunluk::kGeciciNotEki);
    const auto temizle = [&] {
      (void)klasor.sil(gecici_adi);
      (void)klasor.sil(not_adi);
    };
    std::string son_hata;
    for (int k = 1; k <= kDosyaDenemeSayisi; ++k) {
      if (k > 1) bekle_(std::chrono::milliseconds(500 * (k - 1)));
      // Stopped: the temporary file stays, as after a crash.
      if (durdurma_.stop_requested()) return ortak::hata(std::string(ortak::kDurduruldu));
      auto sonuc = dene(kayit, klasor, gecici_adi, not_adi, ortak::yol_metni(gecici), adres, ilerleme);
      if (sonuc) {
        // Replaces whatever stands under the target's name, a link or a
        // pipe included, never what a link points at; a running program
        // (the launcher's own, on Windows) is set aside first. A failed
        // rename leaves the temporary file where it is.
        if (auto t = sonuc->yerine_koy(hedef_adi, butunluk::kKenarUzanti); !t) {
          return ortak::hata(std::move(t.error().metin));
        }
        (void)klasor.sil(not_adi);
        return {};
      }
      // Stopped: the partial file stays, as after a crash.
      if (durdurma_.stop_requested()) return ortak::hata(std::move(sonuc.error().metin));
      if (!sonuc.error().yeniden_denenir) {
        // A full disk: the partial file only takes the room the player must free.
        if (yer_kalmadi_) temizle();
        return ortak::hata(std::move(sonuc.error().metin));
      }
      // Bytes that failed the proof are worth nothing: the next attempt
      // starts from zero. Bytes of a broken transfer stay for it to continue.
      if (!sonuc.error().devam_edilir) temizle();
      son_hata = std::move(sonuc.error().metin);
    }
    temizle();
    return ortak::hata(std::string(kKaliciHataOneki) + son_hata);
  }

 private:
  // What the note beside a temporary file says: the entry whose bytes it holds.
  static std::string not_icerigi(const Kayit& kayit) {
    return std::string(kayit.uid) + "\n" + std::to_string(kayit.size) + "\n";
  }

  // The bytes a new attempt may continue from: the temporary file an earlier
  // attempt or an earlier run of the launcher left, when the note beside it
  // names this entry's uid and size and it is shorter than the entry. The
  // digest proof at the end decides about the whole file as always.
  static std::uint64_t devam_edilebilir(const Kayit& kayit, const SinirliKlasor& klasor, const std::string& gecici_adi,
                                        const std::string& not_adi) {
    auto not_metni = klasor.hepsini_oku(not_adi);
    if (!not_metni || *not_metni != not_icerigi(kayit)) return 0;
    auto bilgi = klasor.bilgi(gecici_adi);
    if (!bilgi || bilgi->tur != norel::platform::GirdiTuru::dosya || bilgi->boyut >= kayit.size) return 0;
    return bilgi->boyut;
  }

  // A fresh temporary file and its note. Whatever stood under the temporary
  // name (an old attempt, or a link someone placed there) is removed, not
  // written through.
  static std::expected<GeciciDosya, DenemeHatasi> yeni_dosya(const Kayit& kayit, const SinirliKlasor& klasor,
                                                             const std::string& gecici_adi,
                                                             const std::string& not_adi) {
    (void)klasor.sil(not_adi);
    auto dosya = GeciciDosya::adiyla_olustur(klasor, gecici_adi, 0644);
    if (!dosya) return std::unexpected(DenemeHatasi{std::move(dosya.error().metin), false});
    // Without its note a leftover is never continued; a note that cannot be
    // written only costs a continuation.
    if (auto n = klasor.yeni_dosya(not_adi, 0644)) (void)norel::platform::hepsini_yaz(*n, not_icerigi(kayit));
    return std::move(*dosya);
  }

  // The temporary file, complete, durable and proved, for the caller to put
  // in place.
  std::expected<GeciciDosya, DenemeHatasi> dene(const Kayit& kayit, const SinirliKlasor& klasor,
                                                const std::string& gecici_adi, const std::string& not_adi,
                                                const std::string& gecici, const std::string& adres,
                                                Ilerleme& ilerleme) {
    std::uint64_t devam = devam_edilebilir(kayit, klasor, gecici_adi, not_adi);
    ilerleme.inen = devam;
    if (auto b = bildir_(ilerleme); !b)
      return std::unexpected(DenemeHatasi{"İlerleme gösterilemedi: " + b.error(), false});
    std::optional<GeciciDosya> dosya;
    if (devam > 0) {
      std::uint64_t boyut = 0;
      if (auto d = GeciciDosya::devam_et(klasor, gecici_adi, boyut); d && boyut == devam) {
        dosya.emplace(std::move(*d));
      } else {
        devam = 0;
      }
    }
    if (!dosya) {
      auto d = yeni_dosya(kayit, klasor, gecici_adi, not_adi);
      if (!d) return std::unexpected(std::move(d.error()));
      dosya.emplace(std::move(*d));
    }
    if (devam == 0 && ilerleme.inen != 0) {
      // The leftover could not be opened after all: from zero.
      ilerleme.inen = 0;
      if (auto b = bildir_(ilerleme); !b)
        return std::unexpected(DenemeHatasi{"İlerleme gösterilemedi: " + b.error(), false});
    }
    tampon_.baslat(*dosya);

    std::string kendi_hatasi;  // why the receiver stopped the transfer
    bool bastan = false;       // the answer's bytes do not continue the file: a proof-like failure
    http::Alici alici;
    alici.bas = [&](const http::Bas& bas) {
      if (bas.durum >= 400 && bas.durum <= 599) {
        kendi_hatasi = "Bağlantı hatası: " + http::durum_aciklamasi(bas);
        return false;
      }
      if (devam == 0) return true;
      const std::string beklenen =
          "bytes " + std::to_string(devam) + "-" + std::to_string(kayit.size - 1) + "/" + std::to_string(kayit.size);
      if (bas.durum == 206 && bas.baslik("content-range") == beklenen) return true;
      if (bas.durum == 206) {
        // Some other part of the file: nothing of it can be used.
        kendi_hatasi = "Bağlantı hatası: sunucu dosyanın beklenmeyen bir bölümünü gönderdi";
        bastan = true;
        return false;
      }
      // The whole file after all (no range support): from zero, as without
      // a leftover. The leftover's handle is closed first: Windows neither
      // removes nor replaces a file that is still open.
      dosya.reset();
      auto d = yeni_dosya(kayit, klasor, gecici_adi, not_adi);
      if (!d) {
        kendi_hatasi = std::move(d.error().metin);
        bastan = true;  // nothing of this attempt is kept: no file holds it
        return false;
      }
      dosya.emplace(std::move(*d));
      tampon_.baslat(*dosya);
      devam = 0;
      ilerleme.inen = 0;
      if (auto b = bildir_(ilerleme); !b) {
        kendi_hatasi = "İlerleme gösterilemedi: " + b.error();
        return false;
      }
      return true;
    };
    alici.parca = [&](std::string_view parca) {
      if (kendi_hatasi = tampon_.ekle(parca); !kendi_hatasi.empty()) return false;
      ilerleme.inen += parca.size();
      if (auto b = bildir_(ilerleme); !b) {
        kendi_hatasi = "İlerleme gösterilemedi: " + b.error();
        return false;
      }
      // Stop at once: a server sending more than announced may never stop.
      if (ilerleme.inen > kayit.size) {
        kendi_hatasi = "Sunucudaki dosyanın boyutu yama listesiyle uyuşmuyor";
        bastan = true;
        return false;
      }
      return true;
    };
    http::Istek istek;
    istek.adres = adres;
    if (devam > 0) istek.basliklar.push_back("range: bytes=" + std::to_string(devam) + "-");
    auto aktarim = istemci_.akit(istek, alici);
    if (!kendi_hatasi.empty() && yer_kalmadi(kendi_hatasi)) return std::unexpected(yer_hatasi(kayit));

    // A transfer that broke off keeps what arrived, on disk, for the next
    // attempt to continue; bytes that cannot be kept start it from zero.
    const auto kirik = [&](std::string metin) {
      DenemeHatasi h{std::move(metin)};
      h.devam_edilir = !bastan;
      if (h.devam_edilir) {
        if (auto y = tampon_.bosalt(); !y.empty()) {
          if (yer_kalmadi(y)) return yer_hatasi(kayit);
          h.devam_edilir = false;
        }
      }
      return h;
    };
    if (!aktarim) {
      const auto& h = aktarim.error();
      if (!kendi_hatasi.empty()) return std::unexpected(kirik(kendi_hatasi));
      const std::string aciklama = http::oyuncu_aciklamasi(h, "indirme");
      if (h.asama == http::Hata::Asama::govde) return std::unexpected(kirik("Aktarım kesildi: " + aciklama));
      return std::unexpected(kirik("Bağlantı hatası: " + aciklama));
    }
    if (ilerleme.inen != kayit.size) {
      return std::unexpected(kirik("Eksik aktarım: " + std::to_string(ilerleme.inen) + " / " +
                                   std::to_string(kayit.size) + " bayt"));
    }
    if (auto h = tampon_.bosalt(); !h.empty()) {
      if (yer_kalmadi(h)) return std::unexpected(yer_hatasi(kayit));
      return std::unexpected(DenemeHatasi{std::move(h)});
    }
    // On disk before the rename, so a crash or power loss never leaves a
    // short file under the target's name.
    if (auto k = dosya->kapat(); !k) {
      if (yer_kalmadi(k.error())) return std::unexpected(yer_hatasi(kayit));
      return std::unexpected(DenemeHatasi{"Dosya yazılamadı: " + k.error()});
    }

    auto ozet = butunluk::dosya_ozeti(klasor, gecici_adi, gecici, durdurma_);
    if (!ozet) return std::unexpected(DenemeHatasi{std::move(ozet.error())});
    if (!butunluk::ozet_esit(*ozet, kayit.md5))
      return std::unexpected(DenemeHatasi{"İndirilen dosyanın doğrulaması başarısız"});
    return std::move(*dosya);
  }

  // The entry ends at once with the text of the up-front check: what is
  // still to come against what the disk has left. The partial file is
  // removed by the caller, so its bytes count as still to come.
  DenemeHatasi yer_hatasi(const Kayit& kayit) {
    yer_kalmadi_ = true;
    auto bos = norel::platform::bos_alan(klasor_yolu_);
    return DenemeHatasi{yer_yok_metni(kayit.size + sonrakiler_, bos ? *bos : 0), false};
  }

  http::Istemci& istemci_;
  const IlerlemeBildirici& bildir_;
  const butunluk::Bekleyici& bekle_;
  const std::stop_token& durdurma_;
  YazmaTamponu tampon_;
  std::uint64_t sonrakiler_ = 0;
  std::filesystem::path klasor_yolu_;
  bool yer_kalmadi_ = false;
};

bool reddedildi(const YolHatasi& h) { return h.tur == YolHatasi::Tur::reddedildi; }

// The paths have passed `yollari_denetle`, so a folder on the way that is
// refused is a link the player cannot have placed, or whose target others
// may change (on Windows, typically a folder below a second disk's root that
// lets every user modify it). The player is told which, not that the path
// leads out of the game folder.
std::string baglanti_izlenmedi_metni(std::string_view ad) {
  return "Klasör bağlantısı izlenmedi (bağlantı ya da gösterdiği klasör başka kullanıcılarca da "
         "değiştirilebilir): " +
         std::string(ad);
}

// Deletions and downloads; the files placed go to `yerlesenler` as they land.
// Every path is taken below `kok`, following only a folder link the player
// placed (see `SinirliKlasor::alt_klasor`); one whose way passes any other
// link ends the run with the refusal text naming it.
ortak::Sonuc<void> islemleri_yap(const std::filesystem::path& oyun_klasoru, const SinirliKlasor& kok,
                                 const butunluk::Rapor& rapor, const IlerlemeBildirici& bildir,
                                 const butunluk::Bekleyici& bekle, const std::stop_token& durdurma,
                                 std::vector<Yerlesen>& yerlesenler) {
  auto istemci = http::Istemci::kur(http::indirme_ayarlari(durdurma));
  if (!istemci) return ortak::hata(std::string(platform::http::kIstemciKurulamadi) + istemci.error());

  // A file that is already gone or a folder changes nothing. A running
  // program (Windows) is set aside, so that its name is gone as the list
  // asks, and removed at a later start.
  for (const auto& yol : rapor.silinecek) {
    if (durdurma.stop_requested()) return ortak::hata(std::string(ortak::kDurduruldu));
    const auto [ust, ad] = norel::platform::yolu_bol(yol);
    auto klasor = kok.alt_klasor(ust, false);
    if (!klasor) {
      if (reddedildi(klasor.error())) return ortak::hata(baglanti_izlenmedi_metni(yol));
      continue;
    }
    auto silindi = norel::platform::kenara_alarak_sil(*klasor, ad, butunluk::kKenarUzanti);
    if (!silindi && reddedildi(silindi.error())) return ortak::hata(butunluk::guvensiz_yol_metni(yol));
  }

  const std::string taban = butunluk::yama_tabani();
  DosyaIndirici indirici(*istemci, bildir, bekle, durdurma);
  const std::uint64_t adet = rapor.eksik.size();

  // Room for everything still to come, asked before a byte is fetched: a
  // full disk found halfway costs the player the download. A file system
  // that cannot say leaves the writes to find out.
  std::uint64_t gelecek = 0;
  for (const Kayit& kayit : rapor.eksik) gelecek += kayit.size;
  if (auto bos = norel::platform::bos_alan(oyun_klasoru); bos && *bos < gelecek) {
    return ortak::hata(yer_yok_metni(gelecek, *bos));
  }

  for (std::uint64_t i = 0; i < adet; ++i) {
    if (durdurma.stop_requested()) return ortak::hata(std::string(ortak::kDurduruldu));
    const Kayit& kayit = rapor.eksik[i];
    gelecek -= kayit.size;
    indirici.sonrakiler(gelecek);
    const std::string ad = butunluk::goreli_yol(kayit.name);
    const auto hedef = butunluk::hedef_yol(oyun_klasoru, ad);

    const auto [ust, dosya_adi] = norel::platform::yolu_bol(ad);
    auto klasor = kok.alt_klasor(ust, true);
    if (!klasor) {
      if (reddedildi(klasor.error())) return ortak::hata(baglanti_izlenmedi_metni(kayit.name));
      return ortak::hata("Klasör oluşturulamadı: " + klasor.error().metin);
    }
    // A name that is no file's name ("a/b/..") is refused like a link.
    if (auto b = klasor->bilgi(dosya_adi); !b && reddedildi(b.error())) {
      return ortak::hata(butunluk::guvensiz_yol_metni(kayit.name));
    }

    indirici.klasor_yolu(hedef.parent_path());
    Ilerleme ilerleme{ad, 0, kayit.size, i + 1, adet};
    if (auto s = indirici.indir(kayit, *klasor, hedef, butunluk::dosya_adresi(taban, kayit.uid), std::move(ilerleme));
        !s) {
      return ortak::hata(ad + ": " + s.error());
    }
    if (auto b = klasor->bilgi(dosya_adi); b && b->tur == norel::platform::GirdiTuru::dosya) {
      yerlesenler.push_back({butunluk::onbellek_anahtari(ad), {b->boyut, b->zaman_ms, kayit.md5}});
    }
  }
  return {};
}

}  // namespace

ortak::Sonuc<std::uint64_t> guncellemeyi_uygula(const std::filesystem::path& oyun_klasoru, const butunluk::Rapor& rapor,
                                                const IlerlemeBildirici& bildir, const butunluk::Bekleyici& bekle,
                                                const std::stop_token& durdurma) {
  // A name that points outside the game folder stops the update before the
  // folder is touched.
  for (const auto& k : rapor.eksik)
    if (!butunluk::guvenli_yol(k.name)) return ortak::hata(butunluk::guvensiz_yol_metni(k.name));
  for (const auto& s : rapor.silinecek)
    if (!butunluk::guvenli_yol(s)) return ortak::hata(butunluk::guvensiz_yol_metni(s));
  // Everything below works from this one open folder.
  auto kok = SinirliKlasor::ac(oyun_klasoru);
  if (!kok) return ortak::hata("Klasör oluşturulamadı: " + kok.error().metin);
  auto kilit = IndirmeKilidi::al(oyun_klasoru, *kok);
  if (!kilit) return ortak::hata(std::move(kilit.error()));
  // The launcher's own names are neither downloaded nor deleted. They are
  // judged by what the names open, now that the lock is in the folder: a
  // short-name alias of the lock or the cache is one of the launcher's own
  // files (Windows).
  auto denetim = butunluk::yollari_denetle(rapor.eksik, rapor.silinecek, oyun_klasoru);
  if (!denetim) return ortak::hata(std::move(denetim.error()));
  butunluk::Rapor ayiklanmis;
  if (*denetim) {
    ayiklanmis.eksik = std::move((*denetim)->kayitlar);
    ayiklanmis.silinecek = std::move((*denetim)->silinecek);
  }
  const butunluk::Rapor& yapilacak = *denetim ? ayiklanmis : rapor;

  std::vector<Yerlesen> yerlesenler;
  auto sonuc = islemleri_yap(oyun_klasoru, *kok, yapilacak, bildir, bekle, durdurma, yerlesenler);
  // Stopped by the closing launcher: every file stays as a crash at this
  // instant would leave it, the cache included (the next check reads the
  // files placed so far once more).
  if (durdurma.stop_requested()) return ortak::hata(std::string(ortak::kDurduruldu));

  // Whatever else happened, the files placed so far are recorded, so the
  // next check accepts them without reading them.
  butunluk::Onbellek onbellek = butunluk::onbellek_yukle(*kok);
  for (const auto& yol : yapilacak.silinecek) onbellek.cikar(butunluk::onbellek_anahtari(yol));
  for (auto& y : yerlesenler) onbellek.ekle(std::move(y.anahtar), std::move(y.giris));
  onbellek.zamani_guncelle();
  butunluk::onbellek_kaydet(*kok, onbellek);

  if (!sonuc) return ortak::hata(std::move(sonuc.error()));
  return static_cast<std::uint64_t>(rapor.eksik.size());
}

std::size_t kenarda_kalanlari_sil(const std::filesystem::path& oyun_klasoru) {
  auto kok = SinirliKlasor::ac(oyun_klasoru);
  if (!kok) return 0;
  // Nearly every start ends here, having listed one folder: the lock file
  // is neither made nor taken.
  const auto kenardakiler = norel::platform::kenardakiler(*kok, butunluk::kKenarUzanti);
  if (kenardakiler.empty()) return 0;
  // A download under way may have set its target aside this instant and
  // still rename it back: its folder is left alone.
  auto kilit = IndirmeKilidi::al(oyun_klasoru, *kok);
  if (!kilit) return kenardakiler.size();
  // The names found above: the folder is listed once.
  const std::size_t kalan = norel::platform::kenardakileri_sil(*kok, kenardakiler);
  kok->diske_yaz();
  return kalan;
}

}  // namespace norel::indirme
