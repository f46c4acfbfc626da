#include "butunluk/tarama.hpp"

#include "butunluk/ozet.hpp"
#include "butunluk/sistem.hpp"

namespace butunluk {

TaramaSonucu tara(const std::filesystem::path& oyun_klasoru, const std::vector<Kayit>& liste,
                  const std::map<std::string, Giris>& eski_kayitlar, bool tam) {
  TaramaSonucu s;
  Rapor& r = s.rapor;
  auto eksik = [&r](const Kayit& k) {
    r.eksik.push_back(k);
    r.toplam_bayt += k.size;
  };
  for (const Kayit& k : liste) {
    const std::string goreli = goreli_yol(k.name);
    const auto hedef = hedef_yol(oyun_klasoru, goreli);
    const std::string anahtar = onbellek_anahtari(k.name);

    if (k.silinecek_mi()) {
      if (dosya_bilgisi(hedef)) r.silinecek.push_back(goreli);
      continue;
    }
    // One metadata query serves both the player-file test and the checks below.
    const auto bilgi = dosya_bilgisi(hedef);
    if (bilgi && oyuncu_dosyasi(anahtar)) continue;

    ++r.kontrol_edilen;
    if (!bilgi || bilgi->boyut != k.size) {
      eksik(k);
      continue;
    }
    if (!tam && kayit_gecerli(eski_kayitlar, anahtar, k, *bilgi)) {
      r.atlanan_bayt += bilgi->boyut;
      s.yeni_kayitlar.insert_or_assign(anahtar, Giris{bilgi->boyut, bilgi->zaman_ms, eski_kayitlar.at(anahtar).m});
      continue;
    }
    ++r.hash_edilen;
    auto ozet = dosya_ozeti(hedef);
    if (ozet && ozet_esit(*ozet, k.md5)) {
      s.yeni_kayitlar.insert_or_assign(anahtar, Giris{bilgi->boyut, bilgi->zaman_ms, std::move(*ozet)});
    } else {
      eksik(k);
    }
  }
  return s;
}

}  // namespace butunluk
