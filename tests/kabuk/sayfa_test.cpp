// The page files carried in the executable match page/ byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "kabuk/sayfa.hpp"
#include "lib/baslangic.hpp"

namespace norel::kabuk::sayfa {
namespace {

// Compares the page table carried in the program with the source folder in both directions: each
// entry must unpack to the bytes of its file, and the two sets of names must be equal, so a
// forgotten file fails as surely as a stale one. Further tests cover a damaged stream, the icon,
// the security policy and the choice of content type by file name.
const std::filesystem::path kok = NOREL_SAYFA_KOKU;

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// so existence needs its own check.
std::string dosya_oku(const std::filesystem::path& yol) {
  std::ifstream girdi(yol, std::ios::binary);
  return {std::istreambuf_iterator<char>(girdi), std::istreambuf_iterator<char>()};
}

TEST(SayfaTablosu, HerDosyaKaynagininBaytlarinaAcilir) {
  ASSERT_FALSE(dosyalar().empty());
  for (const auto& d : dosyalar()) {
    SCOPED_TRACE(std::string(d.yol));
    auto acik = ac(d);
    ASSERT_TRUE(acik) << acik.error();
    // The leading slash has to go: joining a path that starts with one would discard kok and look
    // at the file system root.
    const auto kaynak = kok / std::string(d.yol.substr(1));
    ASSERT_TRUE(std::filesystem::exists(kaynak));
    EXPECT_EQ(*acik, dosya_oku(kaynak));
    EXPECT_EQ(d.tur, icerik_turu(d.yol));
  }
}

TEST(SayfaTablosu, SayfaKlasorununTamami) {
  std::set<std::string> tablodaki;
  for (const auto& d : dosyalar()) tablodaki.insert(std::string(d.yol));
  std::set<std::string> klasordeki;
  for (const auto& g : std::filesystem::recursive_directory_iterator(kok)) {
    if (!g.is_regular_file()) continue;
    const auto goreli = std::filesystem::relative(g.path(), kok).generic_string();
    // The build file and hidden names are not pages; the second search catches a dot name inside a
    // subfolder, such as "gorsel/.x".
    if (goreli == "CMakeLists.txt" || goreli.starts_with('.') || goreli.find("/.") != std::string::npos) continue;
    klasordeki.insert("/" + goreli);
  }
  EXPECT_EQ(tablodaki, klasordeki);
  for (const char* gerekli : {"/index.html", "/main.js", "/stil.css", "/gorsel/logo.png"}) {
    EXPECT_NE(bul(dosyalar(), gerekli), nullptr) << gerekli;
  }
  EXPECT_EQ(bul(dosyalar(), "/yok.html"), nullptr);
  // Table names begin with a slash, and the lookup does not add a missing one.
  EXPECT_EQ(bul(dosyalar(), "index.html"), nullptr);
}

TEST(SayfaTablosu, BozukAkisHataVerir) {
  const auto* d = bul(dosyalar(), "/index.html");
  ASSERT_NE(d, nullptr);
  std::vector<unsigned char> bozuk(d->veri.begin(), d->veri.end());
  // Half the packed bytes with the full unpacked size still declared: ac must report an error
  // naming the file, not return a short page.
  bozuk.resize(bozuk.size() / 2);
  Dosya kesik{d->yol, bozuk, d->acik_boyut, d->tur};
  auto sonuc = ac(kesik);
  ASSERT_FALSE(sonuc);
  EXPECT_NE(sonuc.error().find("/index.html"), std::string::npos);
}

TEST(SayfaTablosu, SimgePng) {
  const auto png = simge_png();
  // The size is asserted first because the comparison below reads eight bytes from png without
  // checking its end.
  ASSERT_GT(png.size(), 8u);
  const unsigned char imza[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(std::begin(imza), std::end(imza), png.begin()));
}

// The document and the shell's response header state one and the same policy.
TEST(SayfaTablosu, BelgeYapilandirmadakiPolitikayiTasir) {
  const auto belge = dosya_oku(kok / "index.html");
  const std::string onek = "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  const auto bas = belge.find(onek);
  ASSERT_NE(bas, std::string::npos);
  ASSERT_LT(bas, belge.find("<link")) << "the policy comes before anything it governs";
  const auto son = belge.find('"', bas + onek.size());
  ASSERT_NE(son, std::string::npos);
  auto y = yapilandirma_kur();
  ASSERT_TRUE(y && y->icerik_guvenlik_politikasi);
  EXPECT_EQ(belge.substr(bas + onek.size(), son - bas - onek.size()), *y->icerik_guvenlik_politikasi);
}

TEST(IcerikTuru, DosyaAdindan) {
  // The type comes from the ending of the last path segment, ignoring case. A dot in a folder name
  // does not count, nor does a leading one as in "/.gizli", and unknown endings fall back to
  // application/octet-stream.
  const std::pair<const char*, const char*> durumlar[] = {
      {"/index.html", "text/html"},
      {"/main.js", "text/javascript"},
      {"/stil.css", "text/css"},
      {"/gorsel/logo.png", "image/png"},
      {"/gorsel/LOGO.PNG", "image/png"},
      {"/gorsel/isaret.svg", "image/svg+xml"},
      {"/fonts/inter-latin-400-normal.woff2", "font/woff2"},
      {"/fonts/OFL-Inter.txt", "text/plain"},
      {"/veri.json", "application/json"},
      {"/BENIOKU", "application/octet-stream"},
      {"/.gizli", "application/octet-stream"},
      {"/klasor.js/dosya", "application/octet-stream"},
      {"/arsiv.tar.gz", "application/octet-stream"},
  };
  for (const auto& [yol, tur] : durumlar) EXPECT_EQ(icerik_turu(yol), tur) << yol;
}

}  // namespace
}  // namespace norel::kabuk::sayfa
