#pragma once
// Scripted faults: what the simulator does wrong, for which path, how often.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace benzetici {

enum class ArizaTuru {
  durum,          // answer with a given status, body and content type
  govde,          // answer 200 with a given raw body
  yavas,          // wait, then answer normally
  kes,            // read the request, close without any answer
  kes_ortasinda,  // head and part of the body, then reset the connection
  eksik,          // full content-length, part of the body, then close
  fazla,          // more bytes than the real body (content-length says so)
  yanlis,         // right length, every byte changed
  hiz,            // normal answer at a limited rate
  sonsuz,         // 200 with a body that never ends (or a huge announced length)
  yonlendir,      // a redirect: status `kod` with a Location header
  aralik_yok,     // a file answered whole (200) whatever Range the request asks for
};

struct Ariza {
  std::string yol;
  bool onek = false;                  // `yol` is a prefix of the request path
  std::optional<std::string> yontem;  // only this method, when given
  std::optional<std::int64_t> kez;    // remaining uses; none: always
  ArizaTuru tur = ArizaTuru::durum;
  int kod = 500;
  std::string govde;
  std::string icerik_turu;
  std::int64_t gecikme_ms = 0;
  std::optional<std::uint64_t> bayt;  // bytes sent (eksik, kes_ortasinda) or added (fazla)
  std::uint64_t bayt_saniye = 0;      // hiz
  std::string konum;                  // yonlendir: the Location header

  bool uyar(std::string_view istek_yontemi, std::string_view istek_yolu) const;
};

// Reads a fault from the control API's JSON.
std::expected<Ariza, std::string> ariza_oku(const nlohmann::json& j);

}  // namespace benzetici
