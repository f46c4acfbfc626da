// The file layer on Windows: handles, reading and writing, metadata, the
// whole-file replace, the lock, and the system's error texts.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gecici_klasor.hpp"
#include "platform/dosya.hpp"
#include "platform/dosya_kilidi.hpp"
#include "platform/is_parcacigi.hpp"
#include "platform/klasor.hpp"

namespace {

namespace fs = std::filesystem;
using norel::platform::Tanitici;
using norel::test::dosya_oku;
using norel::test::dosya_yaz;
using norel::test::WinGeciciKlasor;

// CreateFileW signals failure with INVALID_HANDLE_VALUE, not null, so it is turned into an empty
// Tanitici that callers check with ASSERT_TRUE. The default sharing lets others read and write but
// leaves out FILE_SHARE_DELETE, so the file cannot be renamed or deleted while the handle is open.
Tanitici ac(const fs::path& yol, DWORD erisim, DWORD olusturma, DWORD paylasim = FILE_SHARE_READ | FILE_SHARE_WRITE) {
  const HANDLE h = CreateFileW(yol.c_str(), erisim, paylasim, nullptr, olusturma, FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? Tanitici() : Tanitici(reinterpret_cast<Tanitici::Yerel>(h));
}

// The span points into the string's own storage and owns nothing. A temporary argument lives until
// the end of the full expression, long enough for the call it is passed to; a span kept in a
// variable would outlive it.
std::span<const unsigned char> baytlar(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// A system text as FormatMessageW gives it, without its line break, and not
// the fallback for codes without a text.
void sistem_metni_gibi(const std::string& metin) {
  EXPECT_FALSE(metin.empty());
  EXPECT_EQ(metin.find_first_of("\r\n"), std::string::npos) << metin;
  EXPECT_EQ(metin.find("Windows hata kodu"), std::string::npos) << metin;
}

TEST(WinDosyaTest, YazilaniParcaParcaGeriOkur) {
  WinGeciciKlasor klasor;
  const auto yol = klasor.yol() / L"veri-ş.bin";
  // 48 buffers of 65536 bytes and 17 bytes more, so the data does not end on a buffer boundary and
  // the reading loop has to cope with a short last piece.
  std::string veri(3 * 1024 * 1024 + 17, '\0');
  // The pattern repeats every 251 bytes, which does not divide 65536 (25 remain), so a lost,
  // doubled or swapped buffer shifts it and the final comparison fails.
  for (std::size_t i = 0; i < veri.size(); ++i) veri[i] = static_cast<char>(i * 131 % 251);
  {
    auto dosya = ac(yol, GENERIC_WRITE, CREATE_NEW);
    ASSERT_TRUE(dosya);
    ASSERT_TRUE(norel::platform::hepsini_yaz(dosya, veri));
    ASSERT_TRUE(norel::platform::diske_yaz(dosya));
    ASSERT_TRUE(dosya.kapat());
    EXPECT_FALSE(dosya);
  }
  auto dosya = ac(yol, GENERIC_READ, OPEN_EXISTING);
  ASSERT_TRUE(dosya);
  std::string okunan;
  std::vector<unsigned char> tampon(65536);
  for (;;) {
    auto n = norel::platform::oku(dosya, tampon);
    ASSERT_TRUE(n) << n.error();
    // Zero bytes read means the end of the file; a failed read arrives as an error instead and has
    // already stopped the test.
    if (*n == 0) break;
    okunan.append(reinterpret_cast<const char*>(tampon.data()), *n);
  }
  EXPECT_EQ(okunan, veri);
}

TEST(WinDosyaTest, OkumaIcinAcikDosyayaYazmaSistemMetniVerir) {
  WinGeciciKlasor klasor;
  const auto yol = klasor.yol() / L"salt-okunur.txt";
  dosya_yaz(yol, "abc");
  // The handle carries no write right, so the write below must be refused by the system even
  // though the file itself is writable.
  auto dosya = ac(yol, GENERIC_READ, OPEN_EXISTING);
  ASSERT_TRUE(dosya);
  auto yazildi = norel::platform::hepsini_yaz(dosya, std::string_view("x"));
  ASSERT_FALSE(yazildi);
  sistem_metni_gibi(yazildi.error());
}

// The cast keeps the low 32 bits and the shift brings down the high ones: 0x019DB1DED53E8000, the
// Unix epoch, becomes low 0xD53E8000 and high 0x019DB1DE.
FILETIME dosya_zamani(std::uint64_t windows_zamani) {
  return FILETIME{static_cast<DWORD>(windows_zamani), static_cast<DWORD>(windows_zamani >> 32)};
}

TEST(WinDosyaTest, BilgiBoyutVeUnixDonemindenMilisaniye) {
  WinGeciciKlasor klasor;
  const auto yol = klasor.yol() / L"zaman-ğ.txt";
  dosya_yaz(yol, "12345");
  struct Durum {
    std::uint64_t windows_zamani;  // 100 ns steps since 1601
    std::uint64_t beklenen_ms;
  };
  // The first time is 1614834367891.9999 ms after the epoch and must be cut to ...891, not rounded
  // to ...892. The last lies before the epoch and must give 0, since an unsigned difference would
  // wrap to a huge number.
  const Durum durumlar[] = {
      {116444736000000000ULL + 16148343678919999ULL, 1614834367891},  // 2021-03-04 05:06:07.8919999 UTC
      {116444736000000000ULL, 0},                                     // the Unix epoch itself
      {116444736000000000ULL - 10000000ULL, 0},                       // a second before it
  };
  for (const auto& d : durumlar) {
    {
      auto dosya = ac(yol, FILE_WRITE_ATTRIBUTES, OPEN_EXISTING);
      ASSERT_TRUE(dosya);
      const FILETIME zaman = dosya_zamani(d.windows_zamani);
      // Only the last-write time is set; the null pointers leave the creation and access times
      // alone, so zaman_ms has to come from the last write.
      ASSERT_TRUE(SetFileTime(reinterpret_cast<HANDLE>(dosya.yerel()), nullptr, nullptr, &zaman));
    }
    const auto bilgi = norel::platform::dosya_bilgisi(yol);
    ASSERT_TRUE(bilgi);
    EXPECT_EQ(bilgi->boyut, 5u);
    EXPECT_EQ(bilgi->zaman_ms, d.beklenen_ms) << d.windows_zamani;
  }
  EXPECT_FALSE(norel::platform::dosya_bilgisi(klasor.yol() / L"yok.txt"));
  // A folder has information too; only the missing name above yields none.
  EXPECT_TRUE(norel::platform::dosya_bilgisi(klasor.yol()));
}

TEST(WinDosyaTest, CalisanDosyaBuSinamaProgrami) {
  const auto yol = norel::platform::calisan_dosya_yolu();
  ASSERT_TRUE(yol) << yol.error();
  // Tied to the name of the built test program; renaming that target means changing this text as
  // well.
  EXPECT_EQ(yol->filename(), L"win_platform_test.exe");
  EXPECT_TRUE(yol->is_absolute());
  EXPECT_TRUE(fs::is_regular_file(*yol));
}

// ---------------------------------------------------------------------------
// The whole-file replace.

// Listed with the `\\?\` form, which, unlike the C++ library here, also
// reaches folders past MAX_PATH.
std::vector<fs::path> icindekiler(const fs::path& klasor) {
  std::vector<fs::path> adlar;
  WIN32_FIND_DATAW girdi{};
  // The prefix switches off path normalisation, so the folder has to be absolute and written with
  // backslashes.
  const HANDLE arama = FindFirstFileW((LR"(\\?\)" + klasor.native() + LR"(\*)").c_str(), &girdi);
  // A failed listing returns a marker name instead of an empty list, so it cannot pass for an
  // empty folder and shows up in the failure text.
  if (arama == INVALID_HANDLE_VALUE) return {fs::path(L"<okunamadı>")};
  // FindFirstFileW has already filled in the first entry, hence the test at the end of the loop.
  // Names come in the file system's order, unsorted, which is enough for the one-name lists
  // compared here.
  do {
    const std::wstring_view ad = girdi.cFileName;
    if (ad != L"." && ad != L"..") adlar.emplace_back(ad);
  } while (FindNextFileW(arama, &girdi));
  FindClose(arama);
  return adlar;
}

TEST(WinDosyaDegistirmeTest, YeniDosyaVeYerineKoymaArkasindaDosyaBirakmaz) {
  WinGeciciKlasor klasor;
  // Deep enough that the whole path passes MAX_PATH (260 characters).
  fs::path derin = klasor.yol();
  // Six levels of 51 characters and a separator add 312, so the path passes 300 wherever the
  // temporary folder lies, while each name stays below the 255 a component may have.
  for (int i = 0; i < 6; ++i) derin /= std::wstring(50, static_cast<wchar_t>(L'a' + i)) + L"ı";
  ASSERT_GT(derin.native().size(), 300u);
  ASSERT_TRUE(norel::platform::klasor_olustur(derin));
  const auto hedef = derin / L"oyunlar-ç.txt";

  ASSERT_TRUE(norel::platform::dosyayi_degistir(hedef, baytlar("ilk içerik")));
  EXPECT_EQ(norel::platform::dosya_bilgisi(hedef)->boyut, std::string("ilk içerik").size());
  // The new content is shorter than the old, so a size of exactly 6 shows that no tail of the
  // first text remains.
  ASSERT_TRUE(norel::platform::dosyayi_degistir(hedef, baytlar("ikinci")));
  EXPECT_EQ(norel::platform::dosya_bilgisi(hedef)->boyut, 6u);
  EXPECT_EQ(icindekiler(derin), std::vector<fs::path>{L"oyunlar-ç.txt"});

  const auto kisa = klasor.yol() / L"kısa.txt";
  ASSERT_TRUE(norel::platform::dosyayi_degistir(kisa, baytlar("")));
  EXPECT_EQ(dosya_oku(kisa), "");
  ASSERT_TRUE(norel::platform::dosyayi_degistir(kisa, baytlar("dolu")));
  EXPECT_EQ(dosya_oku(kisa), "dolu");
}

TEST(WinDosyaDegistirmeTest, HedefBaskasincaKilitliykenEskiIcerikKalir) {
  WinGeciciKlasor klasor;
  const auto hedef = klasor.yol() / L"cihaz.bin";
  dosya_yaz(hedef, "eski");
  {
    // An open without FILE_SHARE_DELETE keeps any rename over the file out.
    auto tutan = ac(hedef, GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
    ASSERT_TRUE(tutan);
    auto sonuc = norel::platform::dosyayi_degistir(hedef, baytlar("yeni"));
    ASSERT_FALSE(sonuc);
    sistem_metni_gibi(sonuc.error());
  }
  EXPECT_EQ(dosya_oku(hedef), "eski");
  // The failed replace must also leave no extra file beside the target.
  EXPECT_EQ(icindekiler(klasor.yol()), std::vector<fs::path>{L"cihaz.bin"});
}

TEST(WinDosyaDegistirmeTest, KlasoruYoksaSistemMetniVerir) {
  WinGeciciKlasor klasor;
  // The replace does not create the missing parent folder; it reports the failure.
  auto sonuc = norel::platform::dosyayi_degistir(klasor.yol() / L"yok" / L"dosya.txt", baytlar("x"));
  ASSERT_FALSE(sonuc);
  sistem_metni_gibi(sonuc.error());
}

// ---------------------------------------------------------------------------
// The lock.

TEST(WinDosyaKilidiTest, IkinciTutamakKilitliyiAlamazBirakilincaAlir) {
  WinGeciciKlasor klasor;
  const auto yol = klasor.yol() / L"oyunlar.kilit";
  // OPEN_EXISTING never creates the file, so this opens only if DosyaKilidi::al has made it. Each
  // call gives a separate handle, and the lock must hold between handles of the same process.
  auto ikinci_ac = [&] { return ac(yol, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING); };
  {
    auto kilit = norel::platform::DosyaKilidi::al(yol);
    ASSERT_TRUE(kilit.tutuyor());
    auto ikinci = ikinci_ac();
    ASSERT_TRUE(ikinci);
    EXPECT_EQ(norel::platform::hemen_kilitle(ikinci), norel::platform::AnlikKilit::baskasinda);

    // A second waiting lock gets it only once the first lets go.
    std::atomic<bool> alindi{false};
    // The waiting thread's lock is a local of the lambda, gone by the time the thread ends; the
    // last check of this test needs that.
    std::thread bekleyen([&] {
      auto ikinci_kilit = norel::platform::DosyaKilidi::al(yol);
      alindi = ikinci_kilit.tutuyor();
    });
    Sleep(300);
    EXPECT_FALSE(alindi);
    { auto birakilan = std::move(kilit); }
    // Joining has to follow the release above: with the first lock still held, the thread would
    // wait for it and the join would never return.
    bekleyen.join();
    EXPECT_TRUE(alindi);
  }
  auto ucuncu = ikinci_ac();
  ASSERT_TRUE(ucuncu);
  EXPECT_EQ(norel::platform::hemen_kilitle(ucuncu), norel::platform::AnlikKilit::alindi);
  // The lock file stays.
  EXPECT_TRUE(fs::exists(yol));
}

TEST(WinDosyaKilidiTest, AcilamayanDosyaKilitsizDevamEder) {
  WinGeciciKlasor klasor;
  // With its folder missing the lock file cannot be made; al then hands back an object that holds
  // nothing, and the caller can go on.
  auto kilit = norel::platform::DosyaKilidi::al(klasor.yol() / L"yok" / L"kilit");
  EXPECT_FALSE(kilit.tutuyor());
}

// ---------------------------------------------------------------------------
// A thread with a stack of the caller's size.

TEST(WinIsParcacigiTest, BuyukYiginIsteyenIsCalisir) {
  bool calisti = false;
  // Far beyond the 2 MB that mingw-w64 gives a thread by default.
  ASSERT_TRUE(norel::platform::ayri_yiginda_calistir(64u << 20, [&] {
    // Half of the 64 MiB asked for. Volatile keeps the compiler from dropping the array, and
    // writing its first and last bytes touches both ends; 1 + 2 == 3 shows that both kept their
    // values.
    volatile char yigin[32u << 20];
    yigin[0] = 1;
    yigin[sizeof yigin - 1] = 2;
    calisti = yigin[0] + yigin[sizeof yigin - 1] == 3;
  }));
  EXPECT_TRUE(calisti);
}

// The processors counted are the ones the process's mask allows.
TEST(WinIsParcacigiTest, IslemciSayisiIzinVerilenlerdir) {
  DWORD_PTR surec = 0;
  DWORD_PTR sistem = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &surec, &sistem));
  EXPECT_EQ(norel::platform::kullanilabilir_islemci_sayisi(),
            static_cast<std::size_t>(std::popcount(static_cast<std::uint64_t>(surec))));
  // Only the lowest allowed processor.
  const DWORD_PTR tek = surec & (~surec + 1);
  // Adding one to the complement and masking keeps the lowest set bit: 0b1100 gives 0b0100. The
  // count must follow the change, so a value remembered from the call above would fail.
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), tek));
  EXPECT_EQ(norel::platform::kullanilabilir_islemci_sayisi(), 1u);
  // The mask belongs to the whole process; without this, tests run later in it would stay on one
  // processor.
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), surec));
}

}  // namespace
