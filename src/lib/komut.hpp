#pragma once
// What a native command is to the dispatcher: a name, where it runs, and a
// body that reads its own arguments and answers with JSON text or the
// player's error text.
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "hesap/jeton_yuvasi.hpp"
#include "indirme/kilit.hpp"
#include "kabuk/yanit.hpp"
#include "kimlik/cihaz_kimligi.hpp"
#include "lib/ayarlar.hpp"
#include "ortak/json.hpp"
#include "ortak/sonuc.hpp"
#include "oyun_kaydi/oyun_listesi.hpp"

namespace norel {

// A successful answer is JSON text; a failure is the Turkish text the page shows.
using Cevap = ortak::Sonuc<std::string>;

// Sends a named event with a JSON payload to the page; callable from any thread.
using kabuk::OlayYayici;

// Everything the commands share, owned by `Cekirdek` for the launcher's
// life: commands reach nothing else.
struct Baglam {
  const CekirdekAyarlari& ayarlar;
  JetonYuvasi& jeton;
  const kimlik::CihazKimligi& kimlik;
  oyun_kaydi::OyunListesi& oyunlar;
  indirme::IndirmeKayitlari& indirmeler;
  OlayYayici olay_yay;
  // Requested when the launcher closes: every command passes it on to its
  // long work (scans, digests, transfers, waits), which ends within about a
  // second; a stopped command answers nothing.
  std::stop_token durdurma;
};

// What work stopped by the closing launcher gives back inside the process.
inline constexpr std::string_view kDurduruldu = ortak::kDurduruldu;

enum class Calisma { senkron, asenkron };

struct Komut {
  std::string_view ad;
  Calisma calisma;
  // Reads the arguments (JSON object text) and runs the body.
  std::function<Cevap(Baglam&, std::string_view argumanlar)> calistir;
};

// The shell's own text for arguments that are missing or of another type.
std::string arguman_hatasi(std::string_view ayrinti);

// Wraps a body that takes its arguments as a record `A` (declare every field
// `zorunlu` and `yalniz_nesne`). The arguments are read before the body runs;
// the first missing or ill-typed one ends the call with the shell's text.
template <class A, class F>
Komut komut(std::string_view ad, Calisma calisma, F govde) {
  return Komut{ad, calisma, [govde](Baglam& b, std::string_view argumanlar) -> Cevap {
                 auto arg = ortak::json::oku<A>(argumanlar);
                 if (!arg) return ortak::hata(arguman_hatasi(arg.error()));
                 return govde(b, *arg);
               }};
}

// For commands without arguments: the argument object is not looked at.
template <class F>
Komut komut(std::string_view ad, Calisma calisma, F govde) {
  return Komut{ad, calisma, [govde](Baglam& b, std::string_view) -> Cevap { return govde(b); }};
}

// Turns a command's typed result into the JSON answer.
template <class T>
Cevap json_cevap(const ortak::Sonuc<T>& sonuc) {
  if (!sonuc) return ortak::hata(sonuc.error());
  return ortak::json::yaz(*sonuc);
}

// The ten commands, grouped by the files that implement them.
std::vector<Komut> giris_komutlari();       // kayitli_cihaz_var, cihazla_giris, giris_yap, cikis_yap
std::vector<Komut> durum_komutlari();       // sunucu_durumu, haberler
std::vector<Komut> guncelleme_komutlari();  // guncelleme_kontrol, guncellemeyi_uygula
std::vector<Komut> oyun_komutlari();        // oyunu_baslat, oyun_calisiyor
std::vector<Komut> tum_komutlar();

}  // namespace norel
