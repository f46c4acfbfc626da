#include "butunluk/onbellek.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace butunluk {

namespace {

void tani_yaz(const std::string& satir) { std::fprintf(stderr, "%s\n", satir.c_str()); }

// Writes everything, repeating interrupted or partial writes; errno or 0.
int hepsini_yaz(int fd, std::string_view veri) {
  while (!veri.empty()) {
    const ssize_t yazilan = ::write(fd, veri.data(), veri.size());
    if (yazilan < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (yazilan == 0) return EIO;
    veri.remove_prefix(static_cast<std::size_t>(yazilan));
  }
  return 0;
}

// Writes the temporary file and makes its content durable; errno or 0.
int gecici_yaz(const std::filesystem::path& yol, std::string_view metin) {
  Tanitici dosya(::open(yol.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!dosya) return errno;
  if (int h = hepsini_yaz(dosya.fd(), metin)) return h;
  // Durable before the rename: a crash or power loss right after it must not
  // leave an empty or partial cache under the real name.
  if (::fsync(dosya.fd()) != 0) return errno;
  return dosya.kapat();
}

}  // namespace

const Giris* Onbellek::bul(const std::string& anahtar) const {
  auto it = dosyalar.find(anahtar);
  return it == dosyalar.end() ? nullptr : &it->second;
}

Onbellek onbellek_yukle(const std::filesystem::path& oyun_klasoru) {
  std::ifstream dosya(oyun_klasoru / onbellek_dosya_adi, std::ios::binary);
  if (!dosya) return {};
  std::string metin((std::istreambuf_iterator<char>(dosya)), std::istreambuf_iterator<char>());
  if (dosya.bad()) return {};
  auto onbellek = ortak::json::oku<Onbellek>(metin);
  return onbellek ? std::move(*onbellek) : Onbellek{};
}

void onbellek_kaydet(const std::filesystem::path& oyun_klasoru, const Onbellek& onbellek) {
  std::string metin;
  try {
    metin = ortak::json::yaz(onbellek);
  } catch (const std::exception& e) {
    tani_yaz(std::string("Doğrulama önbelleği hazırlanamadı: ") + e.what());
    return;
  }
  const auto gecici = oyun_klasoru / onbellek_gecici_adi;
  if (int h = gecici_yaz(gecici, metin)) {
    tani_yaz("Doğrulama önbelleği yazılamadı: " + sistem_metni(h));
    return;
  }
  if (::rename(gecici.c_str(), (oyun_klasoru / onbellek_dosya_adi).c_str()) != 0) {
    tani_yaz("Doğrulama önbelleği yerine konulamadı: " + sistem_metni(errno));
    ::unlink(gecici.c_str());
    return;
  }
  // Makes the rename itself durable; failing here changes nothing for now.
  Tanitici klasor(::open(oyun_klasoru.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (klasor) ::fsync(klasor.fd());
}

bool kayit_gecerli(const std::map<std::string, Giris>& kayitlar, const std::string& anahtar, const Kayit& kayit,
                   const DosyaBilgisi& bilgi) {
  auto it = kayitlar.find(anahtar);
  return it != kayitlar.end() && giris_gecerli(it->second, kayit, bilgi);
}

bool giris_gecerli(const Giris& giris, const Kayit& kayit, const DosyaBilgisi& bilgi) {
  return giris.b == bilgi.boyut && giris.z == bilgi.zaman_ms && ozet_esit(giris.m, kayit.md5);
}

}  // namespace butunluk
