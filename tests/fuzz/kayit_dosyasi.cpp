// The running-client record file.
//
// Every record read from a text has a non-empty account key, and there are
// no more records than lines. What was read, written back by the launcher's
// writer as one line a record (keys with white space or control characters
// included), reads again to the same records,
// and that text is a fixed point of the writer. The file functions agree
// with the text functions: the input stored as the file reads to the same
// records, and the records rewritten through the file read back unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "oyun_kaydi/kayit_dosyasi.hpp"
#include "ozellik.hpp"

namespace {

using norel::oyun_kaydi::IstemciKaydi;

std::string dokum(const std::vector<IstemciKaydi>& kayitlar) { return norel::oyun_kaydi::kayitlari_yaz(kayitlar); }

// The records as written: a key written as it is may also read as an
// earlier launcher meant it, which the writer cannot take back.
bool ayni_yazilmis(const std::vector<IstemciKaydi>& a, const std::vector<IstemciKaydi>& b) {
  return std::ranges::equal(a, b, [](const IstemciKaydi& x, const IstemciKaydi& y) {
    return x.hesap == y.hesap && x.surec == y.surec && x.olusma == y.olusma &&
           (x.eski_okunus.empty() || x.eski_okunus == y.eski_okunus);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* veri, std::size_t boyut) {
  namespace ok = norel::oyun_kaydi;
  const std::string_view metin(reinterpret_cast<const char*>(veri), boyut);

  const auto kayitlar = ok::kayitlari_coz(metin);
  const auto satirlar = static_cast<std::size_t>(std::ranges::count(metin, '\n')) + 1;
  OZELLIK(kayitlar.size() <= satirlar, metin, dokum(kayitlar));
  for (const auto& k : kayitlar) {
    OZELLIK(!k.hesap.empty(), metin, "boş hesap");
  }

  const std::string yazilan = ok::kayitlari_yaz(kayitlar);
  const auto yazilan_satirlar = static_cast<std::size_t>(std::ranges::count(yazilan, '\n'));
  OZELLIK(yazilan_satirlar == kayitlar.size(), metin, "yazılan:\n" + yazilan);
  const auto yeniden = ok::kayitlari_coz(yazilan);
  OZELLIK(ayni_yazilmis(kayitlar, yeniden), metin, "yazılan:\n" + yazilan + "yeniden okunan:\n" + dokum(yeniden));
  OZELLIK(ok::kayitlari_yaz(yeniden) == yazilan, metin, "yazılan:\n" + yazilan);

  const auto yol = fuzz::gecici_klasor() / "oyunlar.txt";
  {
    std::ofstream dosya(yol, std::ios::binary | std::ios::trunc);
    dosya.write(metin.data(), static_cast<std::streamsize>(metin.size()));
  }
  OZELLIK(ok::kayit_dosyasini_oku(yol) == kayitlar, metin, "dosyadan okunan farklı");
  OZELLIK(ok::kayit_dosyasini_yaz(yol, kayitlar), metin, "dosya yazılamadı");
  OZELLIK(ayni_yazilmis(kayitlar, ok::kayit_dosyasini_oku(yol)), metin, "yazılıp okunan: " + dokum(ok::kayit_dosyasini_oku(yol)));
  return 0;
}
