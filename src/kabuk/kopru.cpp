#include "kabuk/kopru.hpp"

#include "ortak/json.hpp"

namespace norel::kabuk {

std::string kopru_betigi(std::string_view anahtar, std::string_view tasiyici) {
  const std::string_view kaynak = kopru_kaynagi();
  std::string betik;
  betik.reserve(kaynak.size() + anahtar.size() + tasiyici.size() + 16);
  // The line break keeps a comment on the file's last line from swallowing the call.
  betik.append("(").append(kaynak).append("\n)(");
  ortak::json::dize_yaz(betik, anahtar);
  betik.append(", ").append(tasiyici).append(");");
  return betik;
}

}  // namespace norel::kabuk
