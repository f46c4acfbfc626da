#pragma once
#include <string>
#include <string_view>

namespace norel::oyun_kaydi {

// The key that identifies an account's client: the account name without the
// white space around it and with ASCII letters in small case. Keys compare
// byte for byte.
std::string hesap_anahtari(std::string_view kullanici);

// The client's file name, and the same in small letters for recognising its
// processes.
inline constexpr std::string_view kIstemciDosyasi = "RarerAduvuz.exe";
inline constexpr std::string_view kIstemciDosyasiKucuk = "rareraduvuz.exe";

}  // namespace norel::oyun_kaydi
