#include "kabuk/sayfa.hpp"

#include <brotli/decode.h>

#include <cstdint>

namespace norel::kabuk::sayfa {

const Dosya* bul(std::span<const Dosya> tablo, std::string_view yol) {
  for (const auto& d : tablo) {
    if (d.yol == yol) return &d;
  }
  return nullptr;
}

ortak::Sonuc<std::string> ac(const Dosya& dosya) {
  std::string cikti(dosya.acik_boyut, '\0');
  std::size_t boyut = cikti.size();
  const auto durum = BrotliDecoderDecompress(dosya.sikistirilmis.size(), dosya.sikistirilmis.data(), &boyut,
                                             reinterpret_cast<std::uint8_t*>(cikti.data()));
  if (durum != BROTLI_DECODER_RESULT_SUCCESS || boyut != dosya.acik_boyut) {
    return ortak::hata("Sayfa dosyası açılamadı: " + std::string(dosya.yol));
  }
  return cikti;
}

}  // namespace norel::kabuk::sayfa
