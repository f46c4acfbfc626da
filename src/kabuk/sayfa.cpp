/*
 * Unpacks one Brotli-compressed page file in a single call, into a buffer sized from its recorded
 * length.
 */
#include "kabuk/sayfa.hpp"

#include <brotli/decode.h>

#include <cstdint>

namespace norel::kabuk::sayfa {

ortak::Sonuc<std::string> ac(const Dosya& dosya) {
  std::string cikti(dosya.acik_boyut, '\0');
  std::size_t boyut = cikti.size();
  const auto durum = BrotliDecoderDecompress(dosya.veri.size(), dosya.veri.data(), &boyut,
                                             reinterpret_cast<std::uint8_t*>(cikti.data()));
  // boyut now holds the bytes written; a shorter result would leave zeros at the end of cikti.
  if (durum != BROTLI_DECODER_RESULT_SUCCESS || boyut != dosya.acik_boyut) {
    return ortak::hata("Sayfa dosyası açılamadı: " + std::string(dosya.yol));
  }
  return cikti;
}

}  // namespace norel::kabuk::sayfa
