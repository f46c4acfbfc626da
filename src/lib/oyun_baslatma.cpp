#include "lib/oyun_baslatma.hpp"

#include <system_error>

#include "ortak/yol.hpp"
#include "oyun_kaydi/hesap_anahtari.hpp"
#include "platform/istemci_baslatma.hpp"
#include "platform/komut_satiri.hpp"

namespace norel {

namespace {

// The client's own folders; the client expects them, the launcher only makes
// sure they exist.
constexpr std::string_view kIstemciKlasorleri[] = {"shop", "UserData", "screenshot"};

}  // namespace

ortak::Sonuc<void> oyunu_baslat(JetonYuvasi& jeton_yuvasi, const BaslatmaOrtami& ortam, std::string_view kullanici) {
  const std::string hesap = oyun_kaydi::hesap_anahtari(kullanici);
  if (hesap.empty()) return ortak::hata(std::string(kHesapYok));
  // From the check to the registration: a second Play of the same account,
  // in this launcher or another one of the same user, waits here and then
  // finds the client that the first one started.
  const auto baslatma = ortam.liste->baslatma_kilidi(hesap, ortam.durdurma);
  if (!baslatma) return ortak::hata(std::string(ortak::kDurduruldu));
  if (ortam.liste->calisiyor(hesap)) return ortak::hata(std::string(kZatenAcik));

  std::string jeton = jeton_yuvasi.oku();
  // A remembered device gets a fresh token; any failure keeps the one from
  // the last sign-in.
  if (ortam.cihaz_var()) {
    if (const auto cevap = ortam.cihazla_giris(); cevap && cevap->ok && !cevap->jeton.empty()) {
      jeton = cevap->jeton;
      jeton_yuvasi.yaz(jeton);
    }
  }
  if (jeton.empty()) return ortak::hata(std::string(kOturumYok));

  const auto klasor = ortam.oyun_klasoru();
  if (!klasor) return ortak::hata(klasor.error());
  const std::filesystem::path istemci = *klasor / oyun_kaydi::kIstemciDosyasi;
  std::error_code hata;
  [[maybe_unused]] const auto bilgi = std::filesystem::status(istemci, hata);
  if (hata) return ortak::hata(std::string(kIstemciYok) + ortak::yol_metni(istemci));

  // Windows cuts nothing short: a command line over its limit either fails
  // to start or, under Wine, starts a client that the running check cannot
  // recognise. Refused before anything starts.
  const std::vector<std::string> argumanlar = {"-ncs", hesap, jeton};
  if (!platform::windows_komut_satirina_sigar(ortak::yol_metni(istemci), argumanlar))
    return ortak::hata(std::string(kHesapCokUzun));

  for (const auto ad : kIstemciKlasorleri) std::filesystem::create_directories(*klasor / ad, hata);

  auto surec = platform::istemci_baslat(istemci, argumanlar, *klasor, ortam.hazirlaniyor, ortam.durdurma);
  if (!surec) return ortak::hata(std::string(kBaslatilamadi) + surec.error());

  ortam.liste->kayit_ekle(hesap, surec->kimlik());
  if (!ortam.liste->ekle(hesap, std::move(*surec))) return ortak::hata(std::string(kKayitAcilamadi));
  return {};
}

}  // namespace norel
