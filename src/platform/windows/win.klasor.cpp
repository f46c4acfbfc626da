// Per-user folders and the whole-file replace on Windows. The folders under
// the user's profile carry the profile's access list (the user, SYSTEM and
// the administrators); new folders and files inherit it, which is how
// Windows keeps them the owner's.
#include "platform/windows/win.yardimci.hpp"
// After windows.h, which they build on.
#include <shlobj.h>

#include "platform/klasor.hpp"

namespace norel::platform {

namespace {

std::optional<std::filesystem::path> bilinen_klasor(const KNOWNFOLDERID& kimlik) {
  wchar_t* yol = nullptr;
  const HRESULT sonuc = SHGetKnownFolderPath(kimlik, 0, nullptr, &yol);
  std::optional<std::filesystem::path> klasor;
  if (SUCCEEDED(sonuc) && yol != nullptr && yol[0] != L'\0') klasor = std::filesystem::path(yol);
  // Released on failure too: the shell may hand out a buffer either way.
  CoTaskMemFree(yol);
  return klasor;
}

bool klasor_mu(const std::filesystem::path& yol) {
  const DWORD oznitelik = GetFileAttributesW(win::sistem_yolu(yol).c_str());
  return oznitelik != INVALID_FILE_ATTRIBUTES && (oznitelik & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::optional<std::filesystem::path> dolasan_veri_klasoru() { return bilinen_klasor(FOLDERID_RoamingAppData); }

std::optional<std::filesystem::path> yerel_veri_klasoru() { return bilinen_klasor(FOLDERID_LocalAppData); }

bool klasor_olustur(const std::filesystem::path& klasor) {
  if (klasor.empty()) return false;
  if (klasor_mu(klasor)) return true;
  const auto ust = klasor.parent_path();
  if (!ust.empty() && ust != klasor && !klasor_olustur(ust)) return false;
  if (CreateDirectoryW(win::sistem_yolu(klasor).c_str(), nullptr)) return true;
  // Another process may have made it meanwhile.
  return GetLastError() == ERROR_ALREADY_EXISTS && klasor_mu(klasor);
}

// Windows has no permission bits for others to take away: a folder under
// the user's profile is already the owner's, and one elsewhere keeps the
// access list its place gives it.
bool ozel_klasor_olustur(const std::filesystem::path& klasor) { return klasor_olustur(klasor); }

ortak::Sonuc<void> dosyayi_degistir(const std::filesystem::path& yol, std::span<const unsigned char> icerik) {
  std::error_code hata_kodu;
  const auto mutlak = std::filesystem::absolute(yol, hata_kodu);
  if (hata_kodu) return ortak::hata(hata_kodu.message());
  const auto hedef = win::sistem_yolu(mutlak);
  const auto ayrac = hedef.rfind(L'\\');
  const std::wstring klasor = hedef.substr(0, ayrac + 1);
  const std::wstring ad = hedef.substr(ayrac + 1);

  std::wstring gecici;
  Tanitici dosya;
  DWORD hata = ERROR_FILE_EXISTS;
  for (int deneme = 0; deneme < 100 && !dosya && hata == ERROR_FILE_EXISTS; ++deneme) {
    gecici = klasor + L"." + ad + L"." + win::genis(win::rastgele_ek());
    dosya = win::tanitici(
        CreateFileW(gecici.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!dosya) hata = GetLastError();
  }
  if (!dosya) return win::sistem_hatasi(hata);

  // Durable before the rename: a crash or a power cut right after it must
  // never leave an empty or short file under the target's name.
  auto yazildi = hepsini_yaz(dosya, icerik);
  if (yazildi) yazildi = diske_yaz(dosya);
  if (yazildi) yazildi = dosya.kapat();
  if (yazildi && !MoveFileExW(gecici.c_str(), hedef.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    yazildi = win::sistem_hatasi();
  if (!yazildi) {
    (void)dosya.kapat();
    DeleteFileW(gecici.c_str());
  }
  return yazildi;
}

}  // namespace norel::platform
