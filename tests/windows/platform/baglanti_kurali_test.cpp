// The rule that decides whether a folder may stand in a followed link's way,
// over owners and access lists as Windows volumes carry them: the table
// holds what Wine cannot show (other owners, the system's folders, a second
// disk's root, inherit-only and deny entries, no list at all).
#include "platform/windows/win.baglanti_kurali.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using norel::platform::win::ErisimGirdisi;
using norel::platform::win::Guvenlik;
using norel::platform::win::Kimlik;
using norel::platform::win::Yer;
using norel::platform::win::yol_guvenli;

constexpr std::uint32_t kTam = 0x001F01FF;          // FILE_ALL_ACCESS
constexpr std::uint32_t kOkuCalistir = 0x001200A9;  // read and execute
constexpr std::uint32_t kDegistir = 0x001301BF;     // modify: read, write, delete
constexpr std::uint32_t kKlasorEkle = 0x00000004;   // create folders / append data

ErisimGirdisi izin(Kimlik kim, std::uint32_t maske) { return {true, false, maske, kim}; }

// The access list a folder under the user's profile carries, and one more
// entry after it.
std::vector<ErisimGirdisi> profil(std::vector<ErisimGirdisi> ek = {}) {
  std::vector<ErisimGirdisi> liste{izin(Kimlik::sistem, kTam), izin(Kimlik::yoneticiler, kTam),
                                   izin(Kimlik::kullanici, kTam)};
  liste.insert(liste.end(), ek.begin(), ek.end());
  return liste;
}
std::vector<ErisimGirdisi> baskasina(std::uint32_t maske) { return profil({izin(Kimlik::baska, maske)}); }

TEST(BaglantiKurali, SahipVeErisimListesiTablosu) {
  // Expected, one sign for each place: the link's way, the target, a folder
  // above the target, the volume's root.
  const struct {
    const char* ad;
    Kimlik sahip;
    std::vector<ErisimGirdisi> girdiler;
    const char* beklenen;
  } durumlar[] = {
      {"kullanıcının profili", Kimlik::kullanici, profil(), "++++"},
      {"herkes okur", Kimlik::kullanici, baskasina(kOkuCalistir), "++++"},
      {"başkasının", Kimlik::baska, profil(), "----"},
      {"yöneticilerin", Kimlik::yoneticiler, profil(), "-+++"},
      {"sistemin", Kimlik::sistem, profil(), "-+++"},
      {"kurucunun (Program Files)", Kimlik::guvenilir_kurucu, profil({izin(Kimlik::guvenilir_kurucu, kTam)}), "-+++"},
      {"kurucu yazar, sahip kullanıcı", Kimlik::kullanici, profil({izin(Kimlik::guvenilir_kurucu, kTam)}), "-+++"},
      // C:\ and a second disk's root: Authenticated Users may add folders.
      {"sistemin kökü, başkaları klasör ekler", Kimlik::sistem, baskasina(kOkuCalistir | kKlasorEkle), "--++"},
      {"kullanıcının kökü, başkaları klasör ekler", Kimlik::kullanici, baskasina(kKlasorEkle), "----"},
      // A data disk whose root lets Authenticated Users modify it: harmless
      // on the root itself (it cannot be renamed), not on a folder below.
      {"sistemin, başkaları değiştirir", Kimlik::yoneticiler, baskasina(kDegistir), "---+"},
      {"başkaları alt girdiyi siler", Kimlik::sistem, baskasina(0x40), "----"},
      {"başkaları listeyi değiştirir", Kimlik::sistem, baskasina(0x00040000), "----"},
      {"başkaları sahip olur", Kimlik::sistem, baskasina(0x00080000), "----"},
      {"başkalarına genel yazma", Kimlik::sistem, baskasina(0x40000000), "----"},
      {"başkalarına genel her şey", Kimlik::kullanici, baskasina(0x10000000), "----"},
      {"başkalarına en çok izin", Kimlik::kullanici, baskasina(0x02000000), "----"},
      {"başkaları silebilir", Kimlik::kullanici, baskasina(0x00010000), "----"},
      {"başkaları dosya yazar", Kimlik::kullanici, baskasina(0x2), "----"},
      {"başkaları öznitelik yazar", Kimlik::kullanici, baskasina(0x100), "----"},
      {"başkaları ek öznitelik yazar", Kimlik::kullanici, baskasina(0x10), "----"},
      // Entries that grant nothing on this folder, and one not understood.
      {"yalnız alttakilere", Kimlik::kullanici, profil({{true, true, kTam, Kimlik::baska}}), "++++"},
      {"başkalarına ret", Kimlik::kullanici, profil({{false, false, kTam, Kimlik::baska}}), "++++"},
      {"okunamayan izin girdisi", Kimlik::kullanici, baskasina(~std::uint32_t{0}), "----"},
  };
  const Yer yerler[] = {Yer::baglanti_yolu, Yer::hedef, Yer::hedef_atasi, Yer::birim_koku};
  for (const auto& d : durumlar) {
    std::string sonuc;
    for (const Yer y : yerler) sonuc += yol_guvenli({d.sahip, true, d.girdiler}, y) ? '+' : '-';
    EXPECT_EQ(sonuc, d.beklenen) << d.ad;
  }
  // No list at all (a null DACL, a FAT disk) lets anyone do anything.
  for (const Yer y : yerler) {
    EXPECT_FALSE(yol_guvenli({Kimlik::kullanici, false, {}}, y));
    EXPECT_TRUE(yol_guvenli({Kimlik::kullanici, true, {}}, y));
  }
}

}  // namespace
