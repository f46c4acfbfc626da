/*
 * Locates the launcher's data folder and builds file paths inside it. `uygulama_klasoru_yolu` only
 * computes the location, while the other functions also create the folder or tighten its access,
 * again at each call.
 */
#include "kimlik/uygulama_klasoru.hpp"

#include "ortak/yol.hpp"
#include "platform/klasor.hpp"

namespace norel::kimlik {

std::optional<std::filesystem::path> uygulama_klasoru_yolu() {
  auto kok = platform::dolasan_veri_klasoru();
  if (!kok) return std::nullopt;
  return *kok / platform::kUygulamaKlasoruAdi;
}

std::optional<std::filesystem::path> uygulama_klasoru() {
  auto klasor = uygulama_klasoru_yolu();
  // The folder holds the device key and the list of the user's accounts.
  if (!klasor || !platform::ozel_klasor_olustur(*klasor)) return std::nullopt;
  return klasor;
}

std::optional<std::filesystem::path> uygulama_dosyasi(const std::filesystem::path& klasor, std::string_view dosya_adi) {
  // Comes before the join, so no caller gets a path inside a folder that could not be made
  // private.
  if (!platform::ozel_klasor_olustur(klasor)) return std::nullopt;
  return klasor / ortak::utf8_yol(dosya_adi);
}

std::optional<std::filesystem::path> uygulama_dosyasi(std::string_view dosya_adi) {
  auto klasor = uygulama_klasoru();
  if (!klasor) return std::nullopt;
  return *klasor / ortak::utf8_yol(dosya_adi);
}

}  // namespace norel::kimlik
