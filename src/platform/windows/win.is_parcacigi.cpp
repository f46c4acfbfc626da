#include <process.h>

#include <bit>
#include <climits>
#include <cstdint>

#include "platform/is_parcacigi.hpp"
#include "platform/windows/win.yardimci.hpp"

namespace norel::platform {

namespace {

unsigned __stdcall yigin_girisi(void* veri) {
  (*static_cast<std::function<void()>*>(veri))();
  return 0;
}

}  // namespace

bool ayri_yiginda_calistir(std::size_t yigin, std::function<void()> is) {
  if (yigin > UINT_MAX) return false;
  // The C runtime's own thread start, so that its per-thread state is set up;
  // the size is a reservation, committed page by page as the stack grows.
  const auto kimlik = _beginthreadex(nullptr, static_cast<unsigned>(yigin), yigin_girisi, &is,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (kimlik == 0) return false;
  Tanitici is_parcacigi(static_cast<Tanitici::Yerel>(kimlik));
  WaitForSingleObject(win::tutamak(is_parcacigi), INFINITE);
  return true;
}

std::size_t kullanilabilir_islemci_sayisi() {
  // The mask covers the process's processor group (at most 64 processors),
  // the group its threads are placed in.
  DWORD_PTR surec = 0;
  DWORD_PTR sistem = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &surec, &sistem) != 0 && surec != 0) {
    return static_cast<std::size_t>(std::popcount(static_cast<std::uint64_t>(surec)));
  }
  return 1;
}

void is_parcacigini_yerlestir(std::size_t sira) {
  DWORD_PTR surec = 0;
  DWORD_PTR sistem = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &surec, &sistem) == 0 || surec == 0) return;
  const int adet = std::popcount(static_cast<std::uint64_t>(surec));
  if (adet <= 1) return;
  int kalan = static_cast<int>(sira % static_cast<std::size_t>(adet));
  for (DWORD i = 0; i < sizeof(DWORD_PTR) * CHAR_BIT; ++i) {
    if ((surec >> i & 1) == 0 || kalan-- > 0) continue;
    SetThreadIdealProcessor(GetCurrentThread(), i);
    return;
  }
}

}  // namespace norel::platform
