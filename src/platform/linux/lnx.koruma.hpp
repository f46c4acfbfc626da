#pragma once
// Linux protection for the current user: AES-256-GCM with one random 32-byte
// key per user. The key is kept by the Secret Service when one answers on the
// session bus, otherwise in a file that only its owner may read.
//
// A protected blob is
//   format (1 byte) | nonce (12 bytes) | ciphertext | tag (16 bytes)
// with the format byte and the user id (4 bytes, big-endian) as associated
// data. The format byte names where the key lives, so a blob made while the
// Secret Service answered is opened with that key later, and one made with
// the key file is opened with the file.
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/klasor.hpp"
#include "platform/koruma.hpp"

namespace norel::platform::lnx {

inline constexpr unsigned char kBicimGizliServis = 1;
inline constexpr unsigned char kBicimDosya = 2;
inline constexpr std::size_t kAnahtarUzunlugu = 32;
inline constexpr std::size_t kNonceUzunlugu = 12;
inline constexpr std::size_t kEtiketUzunlugu = 16;

// Attributes of the Secret Service item that holds the key.
inline constexpr const char* kGizliSema = "com.norelvivoze.Launcher.Koruma";
inline constexpr const char* kGizliUygulama = kUygulamaKlasoruAdi.data();
inline constexpr const char* kGizliAmac = "cihaz-korumasi";
// How long one Secret Service request may take before the launcher gives up
// on it (a service that never answers, or an unlock prompt nobody answers).
inline constexpr std::chrono::milliseconds kGizliServisSuresi{5000};

// The key file of the fallback: the user's local data folder joined with
// "ZiverEvorovez/koruma.anahtar"; none when that folder is not known.
std::optional<std::filesystem::path> anahtar_dosyasi_yolu();

// The key in the Secret Service (item with the attributes above; `amac`
// replaces the purpose attribute, so tests keep their own item). Protecting
// creates the key when the service has none; opening never does.
std::unique_ptr<Koruma> koruma_gizli_servis(std::string amac = kGizliAmac, uid_t kullanici = ::getuid(),
                                            std::chrono::milliseconds sure = kGizliServisSuresi);

// The key in `anahtar_dosyasi` (32 raw bytes, mode 0600). Protecting creates
// the file when it is missing, exclusively, so two launchers starting
// together settle on one key; opening never creates it. A key file of
// another owner, or one that others could read, is never used: protecting
// replaces it with a fresh key (blobs of the old key are lost, which only
// asks the player to sign in again). Other owner-only bits are set back to
// 0600.
std::unique_ptr<Koruma> koruma_dosya(std::filesystem::path anahtar_dosyasi, uid_t kullanici = ::getuid());

}  // namespace norel::platform::lnx
