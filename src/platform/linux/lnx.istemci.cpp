// Starting the game client on Linux. The client is a Windows program: the
// kernel cannot run a PE file, so it goes through Wine, in a prefix of the
// launcher's own so that the game never depends on the player's ~/.wine.
// Anything else (a Linux build or a script with its run bit) starts directly.
#include <chrono>

#include "platform/istemci_baslatma.hpp"
#include "platform/klasor.hpp"
#include "platform/linux/lnx.wine.hpp"

extern char** environ;

namespace norel::platform {

namespace {

// The first start in a fresh prefix waits for Wine to set the prefix up,
// which takes tens of seconds on a slow machine; only this start waits.
constexpr auto kWineBekleme = std::chrono::minutes(3);

}  // namespace

ortak::Sonuc<Surec> istemci_baslat(const std::filesystem::path& istemci, const std::vector<std::string>& argumanlar,
                                   const std::filesystem::path& calisma_klasoru,
                                   const std::function<void()>& hazirlaniyor, const std::stop_token& durdurma) {
  std::vector<std::string> argv = {istemci.string()};
  argv.insert(argv.end(), argumanlar.begin(), argumanlar.end());
  if (!lnx::pe_dosyasi_mi(istemci)) return surec_baslat(istemci, argv, calisma_klasoru);

  const auto wine = lnx::programi_bul("wine");
  if (!wine) return ortak::hata(std::string(lnx::kWineYok));
  const auto onek = lnx::wine_oneki();
  // Wine writes system.reg last when it sets a prefix up; without it this
  // start sets the prefix up first.
  std::error_code yok;
  const bool hazir = onek && std::filesystem::exists(*onek / "system.reg", yok);
  if (!onek || !klasor_olustur(*onek)) return ortak::hata(std::string("Wine klasörü oluşturulamadı."));
  if (!hazir && hazirlaniyor) hazirlaniyor();

  std::vector<std::string> ortam;
  for (char** d = environ; *d != nullptr; ++d) ortam.emplace_back(*d);
  argv.insert(argv.begin(), wine->string());
  // Wine turns these words into the Windows command line itself, quoting each
  // as the Windows splitting rules need.
  auto baslatilan = surec_baslat(*wine, argv, calisma_klasoru, lnx::wine_ortami(ortam, *onek));
  if (!baslatilan) return baslatilan;
  return lnx::wine_istemcisini_bekle(std::move(*baslatilan), {istemci, argumanlar, calisma_klasoru}, kWineBekleme,
                                     durdurma);
}

}  // namespace norel::platform
