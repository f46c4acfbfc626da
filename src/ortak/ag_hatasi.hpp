#pragma once
// What the player reads when the network fails: one short Turkish sentence
// per kind of failure, the same on every system and in every locale. The
// HTTP client says which kind a failure is (from libcurl's or WinHTTP's own
// code); its raw technical chain goes to the standard error stream only.
#include <string_view>

namespace norel::ortak {

enum class AgHatasi {
  baglanamadi,       // connection refused or the host not reachable
  ad_cozulemedi,     // the server's name not resolved
  zaman_asimi,       // a time limit ran out
  guvenli_baglanti,  // TLS: handshake or certificate
  baglanti_koptu,    // reset, closed early, nothing or garbage received
  vekil,             // the proxy
  cok_yonlendirme,   // too many redirects
  adres_gecersiz,    // a malformed or unsupported address
  kendi,             // the client ended it itself and says why in our words (a body over its cap)
  diger,
};

inline std::string_view ag_hatasi_metni(AgHatasi tur) {
  switch (tur) {
    case AgHatasi::baglanamadi:
      return "sunucuya bağlanılamadı; hizmet kapalı olabilir ya da internet bağlantın yok";
    case AgHatasi::ad_cozulemedi:
      return "sunucunun adresi bulunamadı; internet bağlantını denetle";
    case AgHatasi::zaman_asimi:
      return "sunucu zamanında yanıt vermedi; bağlantın yavaş ya da kesik olabilir";
    case AgHatasi::guvenli_baglanti:
      return "güvenli bağlantı kurulamadı (sertifika doğrulanamadı); bilgisayarının saatini denetle";
    case AgHatasi::baglanti_koptu:
      return "bağlantı koptu; internet bağlantını denetleyip tekrar dene";
    case AgHatasi::vekil:
      return "vekil sunucuya (proxy) bağlanılamadı; ağ ayarlarını denetle";
    case AgHatasi::cok_yonlendirme:
      return "sunucu çok fazla yönlendirme yaptı";
    case AgHatasi::adres_gecersiz:
      return "sunucu adresi geçersiz";
    case AgHatasi::kendi:
    case AgHatasi::diger:
      break;
  }
  return "beklenmeyen bir ağ hatası oluştu";
}

}  // namespace norel::ortak
