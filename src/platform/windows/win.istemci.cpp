// Starting the game client on Windows: an ordinary process start, and the
// process started is the client itself.
#include "platform/istemci_baslatma.hpp"
#include "platform/windows/win.yardimci.hpp"

namespace norel::platform {

ortak::Sonuc<Surec> istemci_baslat(const std::filesystem::path& istemci, const std::vector<std::string>& argumanlar,
                                   const std::filesystem::path& calisma_klasoru, const std::function<void()>&,
                                   const std::stop_token&) {
  std::vector<std::string> argv = {win::yol_utf8(istemci)};
  argv.insert(argv.end(), argumanlar.begin(), argumanlar.end());
  return surec_baslat(istemci, argv, calisma_klasoru);
}

}  // namespace norel::platform
