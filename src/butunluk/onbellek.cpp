#include "butunluk/onbellek.hpp"

#include <chrono>
#include <cstdio>

namespace norel::butunluk {

namespace {

void tani_yaz(const std::string& satir) { std::fprintf(stderr, "%s\n", satir.c_str()); }

}  // namespace

void Onbellek::zamani_guncelle() {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  zaman = s.count() < 0 ? 0 : static_cast<std::uint64_t>(s.count());
}

Onbellek onbellek_yukle(const std::filesystem::path& oyun_klasoru) {
  auto klasor = norel::platform::SinirliKlasor::ac(oyun_klasoru);
  if (!klasor) return {};
  return onbellek_yukle(*klasor);
}

Onbellek onbellek_yukle(const norel::platform::SinirliKlasor& oyun_klasoru) {
  OnbellekOkumasi okuma(oyun_klasoru);
  return okuma.bitir();
}

OnbellekOkumasi::OnbellekOkumasi(const norel::platform::SinirliKlasor& oyun_klasoru) {
  using norel::platform::YolHatasi;
  // Mapped, not copied: the text is only read once, and every string the
  // records keep is copied out of it. The cache is only ever replaced by a
  // rename (`onbellek_kaydet`).
  auto metin = oyun_klasoru.icerigi_esle(kOnbellekDosyaAdi);
  if (!metin) {
    // A missing cache is the normal first start; anything else in its place
    // (a folder, a pipe, a link, a file that cannot be read) is worth a line.
    if (metin.error().tur != YolHatasi::Tur::yok) tani_yaz("Doğrulama önbelleği okunamadı: " + metin.error().metin);
    return;
  }
  metin_ = std::move(*metin);
  okuma_.emplace(metin_.metin());
  okuma_->ilk_adim();
}

const std::vector<Kayit>* OnbellekOkumasi::liste() const {
  return okuma_ && okuma_->okundu(kListe) ? &okuma_->ara_deger().liste : nullptr;
}

Onbellek OnbellekOkumasi::bitir() {
  if (!okuma_) return {};
  auto onbellek = okuma_->ikinci_adim();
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
  // A check may save while a download saves too: each save writes its own
  // temporary file, and the last rename wins with a whole document.
  auto gecici = norel::platform::GeciciDosya::olustur(oyun_klasoru, std::string(kOnbellekGeciciAdi) + ".");
  if (!gecici) {
    tani_yaz("Doğrulama önbelleği yazılamadı: " + gecici.error().metin);
    return;
  }
  if (auto y = gecici->yaz(metin); !y) {
    tani_yaz("Doğrulama önbelleği yazılamadı: " + y.error());
    return;
  }
  if (auto k = gecici->kapat(); !k) {
    tani_yaz("Doğrulama önbelleği yazılamadı: " + k.error());
    return;
  }
  // The temporary file is removed when it could not be put in place.
  if (auto t = gecici->yerine_koy(kOnbellekDosyaAdi); !t) {
    tani_yaz("Doğrulama önbelleği yerine konulamadı: " + t.error().metin);
  }
}

bool giris_gecerli(const Giris& giris, const Kayit& kayit, const norel::platform::DosyaBilgisi& bilgi) {
  return giris.b == bilgi.boyut && giris.z == bilgi.zaman_ms && ozet_esit(giris.m, kayit.md5);
}

}  // namespace norel::butunluk
