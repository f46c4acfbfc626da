#include "butunluk/onbellek.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace norel::butunluk {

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

// Writes the temporary file and makes its content durable; the error text or "".
std::string gecici_yaz(const norel::platform::SinirliKlasor& klasor, std::string_view metin) {
  auto dosya = klasor.yeni_dosya(onbellek_gecici_adi, 0644);
  if (!dosya) return dosya.error().metin;
  if (int h = hepsini_yaz(dosya->fd(), metin)) return sistem_metni(h);
  // Durable before the rename: a crash or power loss right after it must not
  // leave an empty or partial cache under the real name.
  if (::fsync(dosya->fd()) != 0) return sistem_metni(errno);
  if (int h = dosya->kapat()) return sistem_metni(h);
  return {};
}

}  // namespace

const Giris* Onbellek::bul(const std::string& anahtar) const {
  auto it = dosyalar.find(anahtar);
  return it == dosyalar.end() ? nullptr : &it->second;
}

Onbellek onbellek_yukle(const std::filesystem::path& oyun_klasoru) {
  auto klasor = norel::platform::SinirliKlasor::ac(oyun_klasoru);
  if (!klasor) return {};
  return onbellek_yukle(*klasor);
}

Onbellek onbellek_yukle(const norel::platform::SinirliKlasor& oyun_klasoru) {
  using norel::platform::YolHatasi;
  auto metin = oyun_klasoru.hepsini_oku(onbellek_dosya_adi);
  if (!metin) {
    // A missing cache is the normal first start; anything else in its place
    // (a folder, a pipe, a link, a file that cannot be read) is worth a line.
    if (metin.error().tur != YolHatasi::Tur::yok) tani_yaz("Doğrulama önbelleği okunamadı: " + metin.error().metin);
    return {};
  }
  auto onbellek = ortak::json::oku<Onbellek>(*metin);
  return onbellek ? std::move(*onbellek) : Onbellek{};
}

void onbellek_kaydet(const std::filesystem::path& oyun_klasoru, const Onbellek& onbellek) {
  auto klasor = norel::platform::SinirliKlasor::ac(oyun_klasoru);
  if (!klasor) {
    tani_yaz("Doğrulama önbelleği yazılamadı: " + klasor.error().metin);
    return;
  }
  onbellek_kaydet(*klasor, onbellek);
}

void onbellek_kaydet(const norel::platform::SinirliKlasor& oyun_klasoru, const Onbellek& onbellek) {
  std::string metin;
  try {
    metin = ortak::json::yaz(onbellek);
  } catch (const std::exception& e) {
    tani_yaz(std::string("Doğrulama önbelleği hazırlanamadı: ") + e.what());
    return;
  }
  if (auto h = gecici_yaz(oyun_klasoru, metin); !h.empty()) {
    tani_yaz("Doğrulama önbelleği yazılamadı: " + h);
    return;
  }
  if (auto t = oyun_klasoru.tasi(onbellek_gecici_adi, oyun_klasoru, onbellek_dosya_adi); !t) {
    tani_yaz("Doğrulama önbelleği yerine konulamadı: " + t.error().metin);
    (void)oyun_klasoru.sil(onbellek_gecici_adi);
    return;
  }
  // Makes the rename itself durable; failing here changes nothing for now.
  oyun_klasoru.diske_yaz();
}

bool kayit_gecerli(const std::map<std::string, Giris>& kayitlar, const std::string& anahtar, const Kayit& kayit,
                   const DosyaBilgisi& bilgi) {
  auto it = kayitlar.find(anahtar);
  return it != kayitlar.end() && giris_gecerli(it->second, kayit, bilgi);
}

bool giris_gecerli(const Giris& giris, const Kayit& kayit, const DosyaBilgisi& bilgi) {
  return giris.b == bilgi.boyut && giris.z == bilgi.zaman_ms && ozet_esit(giris.m, kayit.md5);
}

}  // namespace norel::butunluk
