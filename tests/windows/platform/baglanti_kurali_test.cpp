// The rule that decides whether a folder may stand in a followed link's way,
// over owners and access lists as Windows volumes carry them: the table
// holds what Wine cannot show (other owners, the system's folders, a second
// disk's root, inherit-only and deny entries).
#include "platform/windows/win.baglanti_kurali.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using norel::platform::win::ErisimGirdisi;
using norel::platform::win::Guvenlik;
using norel::platform::win::Kimlik;
using norel::platform::win::Yer;
using norel::platform::win::yol_guvenli;

constexpr std::uint32_t kTam = 0x001F01FF;         // FILE_ALL_ACCESS
constexpr std::uint32_t kOkuCalistir = 0x001200A9;  // read and execute
constexpr std::uint32_t kDegistir = 0x001301BF;     // modify: read, write, delete
constexpr std::uint32_t kKlasorEkle = 0x00000004;   // create folders / append data

ErisimGirdisi izin(Kimlik kim, std::uint32_t maske) { return {true, false, maske, kim}; }

// The access list a folder under the user's profile carries.
std::vector<ErisimGirdisi> profil() {
  return {izin(Kimlik::sistem, kTam), izin(Kimlik::yoneticiler, kTam), izin(Kimlik::kullanici, kTam)};
}

std::vector<ErisimGirdisi> arti(std::vector<ErisimGirdisi> liste, ErisimGirdisi g) {
  liste.push_back(g);
  return liste;
}

TEST(BaglantiKurali, SahipVeErisimListesiTablosu) {
  // Expected for: the link's way, the target, a folder above it, the root.
  struct Beklenen {
    bool yol, hedef, ata, kok;
  };
  const struct {
    const char* ad;
    Kimlik sahip;
    bool liste_var;
    std::vector<ErisimGirdisi> girdiler;
    Beklenen beklenen;
  } durumlar[] = {
      {"kullanıcının profili", Kimlik::kullanici, true, profil(), {true, true, true, true}},
      {"herkes okur", Kimlik::kullanici, true, arti(profil(), izin(Kimlik::baska, kOkuCalistir)),
       {true, true, true, true}},
      {"liste yok (FAT, null DACL)", Kimlik::kullanici, false, {}, {false, false, false, false}},
      {"başkasının", Kimlik::baska, true, profil(), {false, false, false, false}},
      {"yöneticilerin", Kimlik::yoneticiler, true, profil(), {false, true, true, true}},
      {"sistemin", Kimlik::sistem, true, profil(), {false, true, true, true}},
      {"kurucunun (Program Files)", Kimlik::guvenilir_kurucu, true,
       arti(profil(), izin(Kimlik::guvenilir_kurucu, kTam)), {false, true, true, true}},
      {"kurucu yazar, sahip kullanıcı", Kimlik::kullanici, true,
       arti(profil(), izin(Kimlik::guvenilir_kurucu, kTam)), {false, true, true, true}},
      // C:\ and a second disk's root: Authenticated Users may add folders.
      {"sistemin kökü, başkaları klasör ekler", Kimlik::sistem, true,
       arti(profil(), izin(Kimlik::baska, kOkuCalistir | kKlasorEkle)), {false, false, true, true}},
      {"kullanıcının kökü, başkaları klasör ekler", Kimlik::kullanici, true,
       arti(profil(), izin(Kimlik::baska, kKlasorEkle)), {false, false, false, false}},
      // A data disk whose root lets Authenticated Users modify it: harmless
      // on the root itself (it cannot be renamed), not on a folder below.
      {"sistemin, başkaları değiştirir", Kimlik::yoneticiler, true,
       arti(profil(), izin(Kimlik::baska, kDegistir)), {false, false, false, true}},
      {"başkaları alt girdiyi siler", Kimlik::sistem, true, arti(profil(), izin(Kimlik::baska, 0x40)),
       {false, false, false, false}},
      {"başkaları listeyi değiştirir", Kimlik::sistem, true, arti(profil(), izin(Kimlik::baska, 0x00040000)),
       {false, false, false, false}},
      {"başkaları sahip olur", Kimlik::sistem, true, arti(profil(), izin(Kimlik::baska, 0x00080000)),
       {false, false, false, false}},
      {"başkalarına genel yazma", Kimlik::sistem, true, arti(profil(), izin(Kimlik::baska, 0x40000000)),
       {false, false, false, false}},
      {"başkalarına genel her şey", Kimlik::kullanici, true, arti(profil(), izin(Kimlik::baska, 0x10000000)),
       {false, false, false, false}},
      {"başkalarına en çok izin", Kimlik::kullanici, true, arti(profil(), izin(Kimlik::baska, 0x02000000)),
       {false, false, false, false}},
      {"başkaları silebilir", Kimlik::kullanici, true, arti(profil(), izin(Kimlik::baska, 0x00010000)),
       {false, false, false, false}},
      {"başkaları dosya yazar", Kimlik::kullanici, true, arti(profil(), izin(Kimlik::baska, 0x2)),
       {false, false, false, false}},
      {"başkaları öznitelik yazar", Kimlik::kullanici, true, arti(profil(), izin(Kimlik::baska, 0x100)),
       {false, false, false, false}},
      {"başkaları ek öznitelik yazar", Kimlik::kullanici, true, arti(profil(), izin(Kimlik::baska, 0x10)),
       {false, false, false, false}},
      // Entries that grant nothing on this folder.
      {"yalnız alttakilere", Kimlik::kullanici, true, arti(profil(), {true, true, kTam, Kimlik::baska}),
       {true, true, true, true}},
      {"başkalarına ret", Kimlik::kullanici, true, arti(profil(), {false, false, kTam, Kimlik::baska}),
       {true, true, true, true}},
      {"okunamayan izin girdisi", Kimlik::kullanici, true,
       arti(profil(), izin(Kimlik::baska, ~std::uint32_t{0})), {false, false, false, false}},
  };
  for (const auto& d : durumlar) {
    const Guvenlik g{d.sahip, d.liste_var, d.girdiler};
    EXPECT_EQ(yol_guvenli(g, Yer::baglanti_yolu), d.beklenen.yol) << d.ad;
    EXPECT_EQ(yol_guvenli(g, Yer::hedef), d.beklenen.hedef) << d.ad;
    EXPECT_EQ(yol_guvenli(g, Yer::hedef_atasi), d.beklenen.ata) << d.ad;
    EXPECT_EQ(yol_guvenli(g, Yer::birim_koku), d.beklenen.kok) << d.ad;
  }
}

}  // namespace
