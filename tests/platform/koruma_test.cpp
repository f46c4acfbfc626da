// Protection with the key in the owner-only key file.
#include <gtest/gtest.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <thread>

#include "destek/gecici_ortam.hpp"
#include "platform/linux/lnx.koruma.hpp"

namespace norel::test {
namespace {

namespace fs = std::filesystem;
using platform::Baytlar;
using platform::lnx::koruma_dosya;

// The length is narrowed to int for RAND_bytes, so it must fit in one. Zero skips the call and
// gives an empty vector.
Baytlar rastgele(std::size_t uzunluk) {
  Baytlar sonuc(uzunluk);
  if (uzunluk > 0) RAND_bytes(sonuc.data(), static_cast<int>(uzunluk));
  return sonuc;
}

// std::search reports an empty needle as found at the start, so without the first check an empty
// needle would count as present in any non-empty haystack.
bool icinde_gecer(const Baytlar& saman, const Baytlar& igne) {
  return !igne.empty() && std::search(saman.begin(), saman.end(), igne.begin(), igne.end()) != saman.end();
}

using DosyaKorumasi = KullaniciOrtami;

// The inputs cover multi-byte UTF-8 text, no bytes at all, a lone zero byte that string handling
// would cut off, and a block of 4096 random bytes.
TEST_F(DosyaKorumasi, GidisDonusBaytiBaytinaAyni) {
  auto koruma = koruma_dosya(anahtar_dosyasi());
  const std::vector<Baytlar> acik_metinler = {
      baytlar("çğış…ÇĞİŞÖÜ-cihaz-anahtarı"),
      {},
      {0},
      rastgele(4096),
  };
  for (const auto& acik : acik_metinler) {
    SCOPED_TRACE(acik.size());
    auto blob = koruma->koru(acik);
    ASSERT_TRUE(blob.has_value());
    // A blob is always 29 bytes longer than its clear text: empty input gives 29 bytes, 4096 bytes
    // give 4125.
    EXPECT_EQ(blob->size(), 1 + 12 + acik.size() + 16);
    EXPECT_EQ((*blob)[0], platform::lnx::kBicimDosya);
    // Clear texts of up to four bytes are left out, because a single zero byte can turn up in a
    // blob by chance.
    EXPECT_FALSE(acik.size() > 4 && icinde_gecer(*blob, acik)) << "clear text in the blob";
    auto geri = koruma->ac(*blob);
    ASSERT_TRUE(geri.has_value());
    EXPECT_EQ(*geri, acik);
  }
}

// Both blobs come from one instance, one key and one text, so only something fresh in each call
// can make them differ.
TEST_F(DosyaKorumasi, HerKorumaYeniNonceKullanir) {
  auto koruma = koruma_dosya(anahtar_dosyasi());
  auto bir = koruma->koru(baytlar("aynı anahtar"));
  auto iki = koruma->koru(baytlar("aynı anahtar"));
  ASSERT_TRUE(bir && iki);
  EXPECT_NE(*bir, *iki);
}

TEST_F(DosyaKorumasi, BaskaKullaniciIcinAcilmaz) {
  auto benim = koruma_dosya(anahtar_dosyasi());
  auto blob = benim->koru(baytlar("çğış"));
  ASSERT_TRUE(blob.has_value());
  // Same key file, another user id: the user id is bound into the blob.
  auto baskasi = koruma_dosya(anahtar_dosyasi(), ::getuid() + 1);
  EXPECT_FALSE(baskasi->ac(*blob).has_value());
  // And another user's own key does not open it either.
  auto baska_anahtar = koruma_dosya(kok_.yol() / "baska" / "koruma.anahtar");
  // Protecting something first makes this instance create its key file. Without it the next check
  // would fail for want of a key and say nothing about a wrong one.
  ASSERT_TRUE(baska_anahtar->koru(baytlar("kendi anahtarı")).has_value());
  EXPECT_FALSE(baska_anahtar->ac(*blob).has_value());
  // The owner still opens the blob, so the refusals above come from the other id and the other
  // key, not from a damaged blob or key file.
  EXPECT_TRUE(benim->ac(*blob).has_value());
}

TEST_F(DosyaKorumasi, TekBitiBozulanVeyaBoyuDegisenBlobAcilmaz) {
  auto koruma = koruma_dosya(anahtar_dosyasi());
  const auto blob = koruma->koru(baytlar("çğış…"));
  ASSERT_TRUE(blob.has_value());
  // Walks through every bit of the blob, the leading format byte included. Bit 13, for example, is
  // byte 1 with mask 0x20.
  for (std::size_t bit = 0; bit < blob->size() * 8; ++bit) {
    auto bozuk = *blob;
    bozuk[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
    EXPECT_FALSE(koruma->ac(bozuk).has_value()) << "bit " << bit;
  }
  // Tries every proper prefix, from the empty blob to one that lacks only its last byte.
  for (std::size_t boy = 0; boy < blob->size(); ++boy) {
    EXPECT_FALSE(koruma->ac(Baytlar(blob->begin(), blob->begin() + boy)).has_value()) << "length " << boy;
  }
  auto uzun = *blob;
  uzun.push_back(0);
  EXPECT_FALSE(koruma->ac(uzun).has_value());
}

TEST_F(DosyaKorumasi, BosVeRastgeleBaytlarAcilmaz) {
  auto koruma = koruma_dosya(anahtar_dosyasi());
  // Creates the key file beforehand, so that the refusals below are about the bytes and not about
  // a missing key.
  ASSERT_TRUE(koruma->koru(baytlar("anahtar hazır olsun")).has_value());
  EXPECT_FALSE(koruma->ac({}).has_value());
  // The lengths sit around the fixed 29 bytes: 28 is too short for any blob, 29 would carry an
  // empty text and 30 a single byte.
  for (std::size_t boy : {1u, 28u, 29u, 30u, 64u, 300u}) {
    auto cop = rastgele(boy);
    cop[0] = platform::lnx::kBicimDosya;  // reach the decryption itself
    EXPECT_FALSE(koruma->ac(cop).has_value()) << boy;
  }
}

TEST_F(DosyaKorumasi, AnahtarDosyasiBirKezYalnizSahibineOlusturulur) {
  auto ilk = koruma_dosya(anahtar_dosyasi());
  auto blob = ilk->koru(baytlar("bir"));
  ASSERT_TRUE(blob.has_value());
  ASSERT_TRUE(fs::is_regular_file(anahtar_dosyasi()));
  EXPECT_EQ(fs::file_size(anahtar_dosyasi()), platform::lnx::kAnahtarUzunlugu);
  EXPECT_EQ(izinler(anahtar_dosyasi()), 0600u);
  EXPECT_EQ(izinler(anahtar_dosyasi().parent_path()), 0700u);
  // The inode is kept as well as the content, since a file replaced by another with the same bytes
  // would pass a comparison of content alone.
  struct stat once {};
  ASSERT_EQ(::stat(anahtar_dosyasi().c_str(), &once), 0);
  const auto anahtar = dosya_icerigi(anahtar_dosyasi());

  // A later launcher finds the same key and opens the earlier blob.
  auto sonraki = koruma_dosya(anahtar_dosyasi());
  ASSERT_TRUE(sonraki->koru(baytlar("iki")).has_value());
  EXPECT_EQ(sonraki->ac(*blob), baytlar("bir"));
  struct stat sonra {};
  ASSERT_EQ(::stat(anahtar_dosyasi().c_str(), &sonra), 0);
  EXPECT_EQ(sonra.st_ino, once.st_ino);
  EXPECT_EQ(dosya_icerigi(anahtar_dosyasi()), anahtar);
  // Nothing but the key file is left in its folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(anahtar_dosyasi().parent_path()), fs::directory_iterator()), 1);
}

// The blob is a genuine one made with another key file, so opening it gets as far as needing this
// key. Only koru may create the file; ac must fail and leave nothing behind.
TEST_F(DosyaKorumasi, AcmakAnahtarOlusturmaz) {
  auto baska = koruma_dosya(kok_.yol() / "baska.anahtar");
  auto blob = baska->koru(baytlar("x"));
  ASSERT_TRUE(blob.has_value());
  auto koruma = koruma_dosya(anahtar_dosyasi());
  EXPECT_FALSE(koruma->ac(*blob).has_value());
  EXPECT_FALSE(fs::exists(anahtar_dosyasi()));
}

// Content that is no usable key makes koru fail rather than write a new key over it, unlike a file
// whose permissions are too loose, which is replaced.
TEST_F(DosyaKorumasi, BozukAnahtarDosyasiDegistirilmezVeKullanilmaz) {
  fs::create_directories(anahtar_dosyasi().parent_path());
  dosya_yaz(anahtar_dosyasi(), baytlar("kısa"));
  auto koruma = koruma_dosya(anahtar_dosyasi());
  EXPECT_FALSE(koruma->koru(baytlar("x")).has_value());
  EXPECT_EQ(dosya_icerigi(anahtar_dosyasi()), baytlar("kısa"));
}

// A key file that others could read may be known to them: it is not used,
// and the next protection replaces it with a fresh key. Blobs of the old key
// stay closed (the player signs in again).
TEST_F(DosyaKorumasi, BaskalarinaAcikAnahtarDosyasiYenilenir) {
  // The modes open the file to group and others, to others only, and to the group only.
  for (mode_t gevsek : {0644, 0604, 0660}) {
    SCOPED_TRACE(gevsek);
    // Each round starts without a key file, so that the next koru creates one with a fresh key. In
    // the first round there is nothing to remove yet.
    fs::remove(anahtar_dosyasi());
    auto ilk = koruma_dosya(anahtar_dosyasi());
    auto eski_blob = ilk->koru(baytlar("eski"));
    ASSERT_TRUE(eski_blob.has_value());
    const auto eski_anahtar = dosya_icerigi(anahtar_dosyasi());
    ASSERT_EQ(::chmod(anahtar_dosyasi().c_str(), gevsek), 0);

    auto koruma = koruma_dosya(anahtar_dosyasi());
    EXPECT_FALSE(koruma->ac(*eski_blob).has_value());
    EXPECT_EQ(dosya_icerigi(anahtar_dosyasi()), eski_anahtar);  // opening replaces nothing
    testing::internal::CaptureStderr();
    auto yeni_blob = koruma->koru(baytlar("yeni"));
    const std::string tani = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(yeni_blob.has_value());
    EXPECT_NE(tani.find("Koruma anahtarı dosyası reddedildi"), std::string::npos) << tani;
    EXPECT_NE(dosya_icerigi(anahtar_dosyasi()), eski_anahtar);
    EXPECT_EQ(izinler(anahtar_dosyasi()), 0600u);
    EXPECT_EQ(koruma->ac(*yeni_blob), baytlar("yeni"));
    // The old blob was refused earlier because of the file's permissions; now the file is
    // accepted, but it holds a different key.
    EXPECT_FALSE(koruma->ac(*eski_blob).has_value());
  }
}

// Bits that let only the owner in are set back to 0600; the key stays.
TEST_F(DosyaKorumasi, YalnizSahibineAcikIzinler0600Olur) {
  auto ilk = koruma_dosya(anahtar_dosyasi());
  auto blob = ilk->koru(baytlar("bir"));
  ASSERT_TRUE(blob.has_value());
  // With 0200 even the owner has no read permission, so for an ordinary user the mode must be
  // corrected before the key is read. Here ac does the repair itself, without a koru call.
  for (mode_t izin : {0400, 0700, 0200}) {
    ASSERT_EQ(::chmod(anahtar_dosyasi().c_str(), izin), 0);
    EXPECT_EQ(koruma_dosya(anahtar_dosyasi())->ac(*blob), baytlar("bir")) << std::oct << izin;
    EXPECT_EQ(izinler(anahtar_dosyasi()), 0600u) << std::oct << izin;
  }
}

// Another user's key file in the user's folder is never trusted.
TEST_F(DosyaKorumasi, BaskaSahibinAnahtarDosyasiYenilenir) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another user";
  auto ilk = koruma_dosya(anahtar_dosyasi());
  auto eski_blob = ilk->koru(baytlar("eski"));
  ASSERT_TRUE(eski_blob.has_value());
  ASSERT_EQ(::chown(anahtar_dosyasi().c_str(), 65534, 65534), 0);
  auto koruma = koruma_dosya(anahtar_dosyasi());
  EXPECT_FALSE(koruma->ac(*eski_blob).has_value());
  testing::internal::CaptureStderr();
  auto yeni_blob = koruma->koru(baytlar("yeni"));
  // The captured text is dropped; capturing only keeps the diagnostic out of the test's output.
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(yeni_blob.has_value());
  struct stat bilgi {};
  ASSERT_EQ(::stat(anahtar_dosyasi().c_str(), &bilgi), 0);
  EXPECT_EQ(bilgi.st_uid, ::geteuid());
  // The mask removes the file type bits, so a regular file's 0100600 compares as 0600.
  EXPECT_EQ(bilgi.st_mode & 07777, 0600u);
  EXPECT_EQ(koruma->ac(*yeni_blob), baytlar("yeni"));
}

// Each thread has its own instance and no key file exists yet, so the threads compete to create
// it. A thread that protected with a key that did not end up in the file would leave a blob that
// the check below cannot open.
TEST_F(DosyaKorumasi, BirlikteBaslayanlarTekAnahtardaBulusur) {
  constexpr int kAdet = 8;
  std::vector<std::optional<Baytlar>> bloblar(kAdet);
  std::barrier baslangic(kAdet);
  {
    // The jthreads join when this block ends, so the blobs are complete before they are read. Each
    // thread writes only its own element, which needs no lock.
    std::vector<std::jthread> isciler;
    for (int i = 0; i < kAdet; ++i) {
      isciler.emplace_back([&, i] {
        auto koruma = koruma_dosya(anahtar_dosyasi());
        baslangic.arrive_and_wait();
        bloblar[i] = koruma->koru(baytlar("eş zamanlı " + std::to_string(i)));
      });
    }
  }
  auto koruma = koruma_dosya(anahtar_dosyasi());
  for (int i = 0; i < kAdet; ++i) {
    ASSERT_TRUE(bloblar[i].has_value()) << i;
    EXPECT_EQ(koruma->ac(*bloblar[i]), baytlar("eş zamanlı " + std::to_string(i))) << i;
  }
  // Creating the key concurrently must leave no temporary files beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(anahtar_dosyasi().parent_path()), fs::directory_iterator()), 1);
}

// A real second account on this computer: a child process running as
// another user can neither read this user's key file nor open the blob with
// a key of its own.
TEST_F(DosyaKorumasi, GercekBaskaKullaniciAnahtaraVeBlobaErisemez) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  constexpr uid_t kBaskaKullanici = 65534;
  auto koruma = koruma_dosya(anahtar_dosyasi());
  auto blob = koruma->koru(baytlar("çğış"));
  ASSERT_TRUE(blob.has_value());
  const fs::path baskasinin_evi = kok_.yol() / "baskasi";
  fs::create_directories(baskasinin_evi);
  // The child creates its own key file here, so the folder has to belong to its user.
  ASSERT_EQ(::chown(baskasinin_evi.c_str(), kBaskaKullanici, kBaskaKullanici), 0);
  ASSERT_EQ(::chmod(kok_.yol().c_str(), 0711), 0);  // let the child reach its own folder

  const pid_t cocuk = ::fork();
  ASSERT_GE(cocuk, 0);
  if (cocuk == 0) {
    // The group goes first, because after setuid the process no longer has the right to change it.
    // Exit code 10 cannot be confused with the result bits below, whose sum is at most 7.
    if (::setgid(kBaskaKullanici) != 0 || ::setuid(kBaskaKullanici) != 0) ::_exit(10);
    // Each failed expectation sets its own bit, so 5 would mean that the child both opened the
    // blob with the first key file and opened it with its own key. The child reports by exit
    // status because gtest failures recorded in it would not reach the parent.
    int sonuc = 0;
    if (koruma_dosya(anahtar_dosyasi())->ac(*blob).has_value()) sonuc |= 1;
    auto kendi = koruma_dosya(baskasinin_evi / "koruma.anahtar");
    if (!kendi->koru(baytlar("kendi")).has_value()) sonuc |= 2;
    if (kendi->ac(*blob).has_value()) sonuc |= 4;
    ::_exit(sonuc);
  }
  int durum = 0;
  ASSERT_EQ(::waitpid(cocuk, &durum, 0), cocuk);
  // A child killed by a signal has no exit status to read, so a normal exit is required first.
  ASSERT_TRUE(WIFEXITED(durum));
  EXPECT_EQ(WEXITSTATUS(durum), 0) << "1: read the key file, 2: own key failed, 4: opened the blob";
}

}  // namespace
}  // namespace norel::test
