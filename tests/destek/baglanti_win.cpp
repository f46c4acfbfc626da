#include "destek/baglanti.hpp"

#include <windows.h>
// After windows.h, which they build on.
#include <aclapi.h>

#include <string>

namespace destek {

bool baglanti_mi(const std::filesystem::path& yol) {
  const DWORD a = GetFileAttributesW(yol.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool baglanti_olustur(const std::filesystem::path& klasor, const wchar_t* ad, const wchar_t* hedef, bool klasor_mu) {
  const DWORD bayrak = (klasor_mu ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  if (CreateSymbolicLinkW((klasor / ad).c_str(), hedef, bayrak) && baglanti_mi(klasor / ad)) return true;
  if (GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name") == nullptr) return false;
  std::wstring komut = std::wstring(L"ln -s ") + hedef + L" " + ad;
  for (auto& c : komut)
    if (c == L'\\') c = L'/';
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(L"Z:\\bin\\ln", komut.data(), nullptr, nullptr, FALSE, 0, nullptr, klasor.c_str(), &si, &pi))
    return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // Wine does not follow a Unix program to its end: the link is awaited.
  for (int i = 0; i < 100 && !baglanti_mi(klasor / ad); ++i) Sleep(50);
  return baglanti_mi(klasor / ad);
}

bool klasor_baglantisi_yap(const std::filesystem::path& hedef, const std::filesystem::path& baglanti) {
  const auto goreli = hedef.lexically_relative(baglanti.parent_path());
  return !goreli.empty() &&
         baglanti_olustur(baglanti.parent_path(), baglanti.filename().c_str(), goreli.c_str(), /*klasor_mu=*/true);
}

bool herkese_yazilabilir_yap(const std::filesystem::path& klasor) {
  PACL eski = nullptr;
  PSECURITY_DESCRIPTOR tanim = nullptr;
  std::wstring yol = klasor.native();
  if (GetNamedSecurityInfoW(yol.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &eski, nullptr,
                            &tanim) != ERROR_SUCCESS) {
    return false;
  }
  SID_IDENTIFIER_AUTHORITY dunya = SECURITY_WORLD_SID_AUTHORITY;
  PSID herkes = nullptr;
  bool oldu = false;
  if (AllocateAndInitializeSid(&dunya, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &herkes)) {
    EXPLICIT_ACCESSW izin{};
    izin.grfAccessPermissions = FILE_ALL_ACCESS;
    izin.grfAccessMode = GRANT_ACCESS;
    izin.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    izin.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    izin.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    izin.Trustee.ptstrName = static_cast<LPWSTR>(herkes);
    PACL yeni = nullptr;
    if (SetEntriesInAclW(1, &izin, eski, &yeni) == ERROR_SUCCESS) {
      oldu = SetNamedSecurityInfoW(yol.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, yeni,
                                   nullptr) == ERROR_SUCCESS;
      LocalFree(yeni);
    }
    FreeSid(herkes);
  }
  LocalFree(tanim);
  return oldu;
}

}  // namespace destek
