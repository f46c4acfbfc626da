#pragma once
// Server status and announcements: one anonymous GET each to the service at
// the base address `servis`, nothing kept between calls.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ortak/json.hpp"
#include "ortak/sonuc.hpp"

namespace norel {

inline constexpr std::string_view kDurumOkunamadi = "Durum bilgisi okunamadı.";
inline constexpr std::string_view kDuyurularAlinamadi = "Duyurular alınamadı: ";
inline constexpr std::string_view kDuyurularCozulemedi = "Duyurular çözülemedi: ";
inline constexpr std::string_view kDuyuruServisiYanitVermiyor = "Duyuru servisi şu an yanıt vermiyor.";

// Passed to the page as the service wrote it.
struct DurumYanit {
  bool ok = false;
  bool acik = false;
  std::int64_t oyuncu = 0;
};

struct Haber {
  std::string baslik{};
  std::string etiket{};
  std::string tarih{};
  std::string renk{};
};

struct HaberYanit {
  bool ok = false;
  std::vector<Haber> haberler{};
};

// Whatever the status code, the body alone decides. Errors: "HTTP istemcisi
// kurulamadi: " / "Sunucuya ulaşılamadı: " + description, or "Durum bilgisi
// okunamadı.".
ortak::Sonuc<DurumYanit> sunucu_durumu(std::string_view servis);

// The announcements in the service's order. A status from 400 to 599 or a
// body whose `ok` is not true is a failure.
ortak::Sonuc<std::vector<Haber>> haberler(std::string_view servis);

}  // namespace norel

template <>
struct norel::ortak::json::Tanim<norel::DurumYanit> {
  static constexpr auto alanlar = std::tuple{alan("ok", &norel::DurumYanit::ok), alan("acik", &norel::DurumYanit::acik),
                                             alan("oyuncu", &norel::DurumYanit::oyuncu)};
};

template <>
struct norel::ortak::json::Tanim<norel::Haber> {
  static constexpr auto alanlar =
      std::tuple{alan("baslik", &norel::Haber::baslik), alan("etiket", &norel::Haber::etiket),
                 alan("tarih", &norel::Haber::tarih), alan("renk", &norel::Haber::renk)};
};

template <>
struct norel::ortak::json::Tanim<norel::HaberYanit> {
  static constexpr auto alanlar =
      std::tuple{alan("ok", &norel::HaberYanit::ok), alan("haberler", &norel::HaberYanit::haberler)};
};
