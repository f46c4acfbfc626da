// The Linux simulator started from a Windows test under Wine. Given a Unix
// program, Wine's CreateProcessW runs it detached from the starter (no
// process handle, no id; its parent is not the test), so it cannot end with
// its parent. Its standard input is one end of a loopback connection
// instead, whose other end only this process holds, and it runs with
// --girdi-kapaninca-bit: closing that end, or the test ending in any way,
// ends it. (Wine gives a Unix program only what has a Unix descriptor: a
// pipe of CreatePipe arrives as /dev/null, a socket arrives whole.) Paths
// cross between the two sides through Wine's own converters in kernel32.
#include <winsock2.h>

#include "destek/benzetici_sureci.hpp"
#include "destek/winsock.hpp"
#include "platform/komut_satiri.hpp"
#include "platform/windows/win.yardimci.hpp"

namespace destek::ayrinti {

struct BenzeticiSureci {
  SOCKET girdi = INVALID_SOCKET;  // our end of the simulator's input
};

namespace {

using DosAdi = WCHAR*(CDECL*)(const char*);
using UnixAdi = char*(CDECL*)(const WCHAR*);

template <class F>
F wine_islevi(const char* ad) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), ad)));
}

std::string sistem_hatasi(const char* ne, DWORD kod = GetLastError()) {
  return std::string(ne) + ": " + norel::platform::win::sistem_aciklamasi(kod);
}

// A connected pair of loopback sockets; false when one cannot be made.
bool soket_cifti(SOCKET& bizim, SOCKET& onun, std::string& hata) {
  if (!winsock_hazirla()) {
    hata = sistem_hatasi("WSAStartup", WSAGetLastError());
    return false;
  }
  const SOCKET dinleyen = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in adres{};
  adres.sin_family = AF_INET;
  adres.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int boy = sizeof adres;
  bizim = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  const bool tamam = dinleyen != INVALID_SOCKET && bizim != INVALID_SOCKET &&
                     ::bind(dinleyen, reinterpret_cast<sockaddr*>(&adres), sizeof adres) == 0 &&
                     ::listen(dinleyen, 1) == 0 &&
                     ::getsockname(dinleyen, reinterpret_cast<sockaddr*>(&adres), &boy) == 0 &&
                     ::connect(bizim, reinterpret_cast<sockaddr*>(&adres), sizeof adres) == 0 &&
                     (onun = ::accept(dinleyen, nullptr, nullptr)) != INVALID_SOCKET;
  if (!tamam) hata = sistem_hatasi("loopback bağlantısı", WSAGetLastError());
  if (dinleyen != INVALID_SOCKET) ::closesocket(dinleyen);
  if (!tamam && bizim != INVALID_SOCKET) ::closesocket(bizim);
  return tamam;
}

}  // namespace

Sonuc<SurecTutucu> sureci_baslat(std::vector<std::string> argumanlar) {
  const auto dos_adi = wine_islevi<DosAdi>("wine_get_dos_file_name");
  if (dos_adi == nullptr) return std::unexpected(std::string("hizmet_benzetici yalnız Wine altında başlatılabilir"));
  // The Linux build's path, plain ASCII as the build folders are.
  const std::string unix_yolu = benzetici_yolu().string();
  WCHAR* program = dos_adi(unix_yolu.c_str());
  if (program == nullptr) return std::unexpected("hizmet_benzetici yolu çevrilemedi: " + unix_yolu);
  const std::wstring program_adi = program;
  HeapFree(GetProcessHeap(), 0, program);

  argumanlar.push_back("--girdi-kapaninca-bit");
  std::wstring komut = norel::platform::win::genis(norel::platform::windows_komut_satiri(unix_yolu, argumanlar));

  SOCKET bizim = INVALID_SOCKET;
  SOCKET onun = INVALID_SOCKET;
  std::string hata;
  if (!soket_cifti(bizim, onun, hata)) return std::unexpected("hizmet_benzetici başlatılamadı: " + hata);
  // Only the simulator's end goes to the child.
  SetHandleInformation(reinterpret_cast<HANDLE>(bizim), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(reinterpret_cast<HANDLE>(onun), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  STARTUPINFOW baslangic{};
  baslangic.cb = sizeof baslangic;
  baslangic.dwFlags = STARTF_USESTDHANDLES;
  baslangic.hStdInput = reinterpret_cast<HANDLE>(onun);
  baslangic.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  baslangic.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION bilgi{};
  const BOOL tamam = CreateProcessW(program_adi.c_str(), komut.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                    &baslangic, &bilgi);
  if (!tamam) hata = sistem_hatasi("CreateProcessW");
  ::closesocket(onun);
  // Wine gives a Unix program no handles; Windows would.
  if (bilgi.hProcess != nullptr) CloseHandle(bilgi.hProcess);
  if (bilgi.hThread != nullptr) CloseHandle(bilgi.hThread);
  if (!tamam) {
    ::closesocket(bizim);
    return std::unexpected("hizmet_benzetici başlatılamadı: " + hata);
  }
  return SurecTutucu(new BenzeticiSureci{bizim});
}

// Our end of its input reads its end once the simulator has gone.
std::optional<std::string> surec_bitti(BenzeticiSureci& s) {
  fd_set okunacak;
  FD_ZERO(&okunacak);
  FD_SET(s.girdi, &okunacak);
  timeval hemen{0, 0};
  if (::select(0, &okunacak, nullptr, nullptr, &hemen) != 1) return std::nullopt;
  char bayt;
  if (::recv(s.girdi, &bayt, 1, MSG_PEEK) > 0) return std::nullopt;
  return std::string("girdisinin öbür ucu kapandı");
}

std::int64_t surec_kimligi(const BenzeticiSureci&) { return -1; }

std::string benzetici_icin_yol(const std::filesystem::path& yol) {
  const auto unix_adi = wine_islevi<UnixAdi>("wine_get_unix_file_name");
  if (unix_adi == nullptr) return yol.string();
  char* ad = unix_adi(std::filesystem::absolute(yol).wstring().c_str());
  if (ad == nullptr) return yol.string();
  std::string sonuc = ad;
  HeapFree(GetProcessHeap(), 0, ad);
  return sonuc;
}

void SureciDurdur::operator()(BenzeticiSureci* s) const {
  // The simulator reads the end of its input and ends.
  ::closesocket(s->girdi);
  delete s;
}

}  // namespace destek::ayrinti
