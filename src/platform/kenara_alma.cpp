// Setting an entry in use aside, the same on every system: the system's side
// only sorts its refusals (`YolHatasi::Tur::kullanimda`) and lists names.
#include <chrono>
#include <random>
#include <thread>
#include <utility>

#include "platform/sinirli_klasor.hpp"

namespace norel::platform {

namespace {

// A program that is starting or ending, or a scanner that has just opened
// the file, lets go within moments; a running program never does, and then
// the first refusal stands after a fraction of a second.
constexpr int kKenaraDeneme = 5;
constexpr auto kKenaraBekleme = std::chrono::milliseconds(20);

bool kullanimda(const YolSonucu<void>& s) { return !s && s.error().tur == YolHatasi::Tur::kullanimda; }

// Renames `ad` to a new set-aside name and returns that name; the error of
// the last try when it stays in use or fails otherwise.
YolSonucu<std::string> kenara_al(std::string_view ad, std::string_view kenar_eki, const Tasiyici& tasi) {
  YolSonucu<void> son;
  for (int deneme = 0; deneme < kKenaraDeneme; ++deneme) {
    if (deneme > 0) std::this_thread::sleep_for(kKenaraBekleme);
    std::string kenar = kenar_adi(ad, kenar_eki);
    son = tasi(ad, kenar);
    if (son) return kenar;
    if (!kullanimda(son)) break;
  }
  return std::unexpected(std::move(son.error()));
}

Tasiyici klasorde_tasiyan(const SinirliKlasor& klasor) {
  return [&klasor](std::string_view ad, std::string_view yeni_ad) { return klasor.tasi(ad, klasor, yeni_ad); };
}

}  // namespace

std::string kenar_adi(std::string_view ad, std::string_view kenar_eki) {
  static constexpr char harfler[] = "0123456789abcdef";
  std::random_device kaynak;
  std::string ad_metni(ad);
  ad_metni += '.';
  for (int i = 0; i < 4; ++i) {
    auto sayi = static_cast<std::uint32_t>(kaynak());
    for (int j = 0; j < 4; ++j, sayi >>= 4) ad_metni += harfler[sayi & 0xF];
  }
  ad_metni += '.';
  ad_metni += kenar_eki;
  return ad_metni;
}

YolSonucu<void> kenara_alarak_tasi(const SinirliKlasor& klasor, std::string_view ad, std::string_view hedef_adi,
                                   std::string_view kenar_eki, const Tasiyici& tasiyici) {
  const Tasiyici tasi = tasiyici ? tasiyici : klasorde_tasiyan(klasor);
  auto ilk = tasi(ad, hedef_adi);
  if (!kullanimda(ilk)) return ilk;
  // Earlier set-aside files of this folder go first where they can, so a
  // program updated many times while it runs leaves one behind, not many.
  (void)kenardakileri_sil(klasor, kenar_eki);
  auto kenar = kenara_al(hedef_adi, kenar_eki, tasi);
  if (!kenar) return ilk;
  auto yeni = tasi(ad, hedef_adi);
  if (!yeni) {
    // The old file goes back under its name; a refusal here is as brief as
    // the ones above.
    for (int deneme = 0; deneme < kKenaraDeneme && !tasi(*kenar, hedef_adi); ++deneme) {
      std::this_thread::sleep_for(kKenaraBekleme);
    }
    return yeni;
  }
  // A target that was only held open goes now; a running program stays
  // until the next start of one of the launcher's programs.
  (void)klasor.sil(*kenar);
  return {};
}

YolSonucu<void> kenara_alarak_sil(const SinirliKlasor& klasor, std::string_view ad, std::string_view kenar_eki) {
  auto silindi = klasor.sil(ad);
  if (!kullanimda(silindi)) return silindi;
  auto kenar = kenara_al(ad, kenar_eki, klasorde_tasiyan(klasor));
  if (!kenar) return silindi;
  (void)klasor.sil(*kenar);
  return {};
}

std::vector<std::string> kenardakiler(const SinirliKlasor& klasor, std::string_view kenar_eki) {
  return klasor.sonu_olan_adlar("." + std::string(kenar_eki));
}

std::size_t kenardakileri_sil(const SinirliKlasor& klasor, const std::vector<std::string>& adlar) {
  std::size_t kalan = 0;
  for (const auto& ad : adlar) {
    auto s = klasor.sil(ad);
    if (!s && s.error().tur != YolHatasi::Tur::yok) ++kalan;
  }
  return kalan;
}

std::size_t kenardakileri_sil(const SinirliKlasor& klasor, std::string_view kenar_eki) {
  return kenardakileri_sil(klasor, kenardakiler(klasor, kenar_eki));
}

}  // namespace norel::platform
