/*
 * Picks a configuration root from the environment, then creates the launcher's folder beneath it.
 */
#include "oyun_kaydi/uygulama_klasoru.hpp"

#include <cstdlib>
#include <system_error>

namespace norel::oyun_kaydi {

std::optional<std::filesystem::path> uygulama_klasoru() {
  std::filesystem::path kok;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* ev = std::getenv("HOME");
  // An empty or relative value counts as unset, so HOME decides.
  if (xdg && std::filesystem::path(xdg).is_absolute()) kok = xdg;
  else if (ev && *ev) kok = std::filesystem::path(ev) / ".config";
  else return std::nullopt;
  auto klasor = kok / "ZiverEvorovez";
  std::error_code hata;
  std::filesystem::create_directories(klasor, hata);
  // An existing folder sets no error; create_directories merely returns false then.
  if (hata) return std::nullopt;
  return klasor;
}

}  // namespace norel::oyun_kaydi
