// The verification cache file: reading, writing, the record check.
#include "butunluk/onbellek.hpp"

#include <gtest/gtest.h>
#ifdef _WIN32
#include "platform/windows/win.yardimci.hpp"
#else
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "butunluk/ozet.hpp"
#include "platform/dosya.hpp"
#include "platform/sinirli_klasor.hpp"
#include "test_klasoru.hpp"

namespace {

using namespace norel::butunluk;
using norel::platform::dosya_bilgisi;
using norel::platform::DosyaBilgisi;
using yerel::GeciciKlasor;
namespace fs = std::filesystem;

// The folders the save and load cases run in, side by side under one test
// folder: a plain one, and one whose name carries Turkish letters, so that on
// Windows every path crosses the UTF-16 boundary (not the ANSI code page).
std::vector<fs::path> klasorler(const GeciciKlasor& k) {
  std::vector<fs::path> sonuc{k / "duz", k.yol() / fs::path(u8"Türkçe_ğüşıöç")};
  for (const auto& klasor : sonuc) fs::create_directories(klasor);
  return sonuc;
}

std::string oku(const fs::path& yol) {
  std::ifstream f(yol, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The names in a folder, sorted.
std::vector<std::string> adlar(const fs::path& klasor) {
  std::vector<std::string> sonuc;
  for (const auto& g : fs::directory_iterator(klasor)) sonuc.push_back(g.path().filename().string());
  std::ranges::sort(sonuc);
  return sonuc;
}

TEST(Onbellek, EksikVeyaBozukDosyaBosOnbellekVerir) {
  GeciciKlasor k;
  EXPECT_EQ(norel::ortak::json::yaz(onbellek_yukle(k.yol())), R"({"surum":"","zaman":0,"liste":[],"dosyalar":{}})");
  const char* bozuklar[] = {
      R"({"surum":"x","dosyalar":{"a":{"b":1,"z":2}}})",  // record without `m`
      R"({"surum":"x","surum":"y"})",                     // duplicate top-level key
      R"({"zaman":-1})",                                  // negative
      R"({"liste":[{"size":1}]})",                        // entry without name
      R"({"dosyalar":{"a":{"b":1,"z":2.5,"m":"x"}}})",    // fraction
      R"({"surum":"x"} {})",                              // trailing text
      "",
  };
  for (const char* b : bozuklar) {
    k.yaz("norel_dogrulama.json", b);
    const Onbellek o = onbellek_yukle(k.yol());
    EXPECT_TRUE(o.surum.empty() && o.liste.empty() && o.dosyalar.empty()) << b;
  }
}

// The cache's text is read where the system keeps the file: a document
// that ends on the last byte of a memory page, whole or cut anywhere in its
// last record, is read to its end and no further.
TEST(Onbellek, SayfaSonundaBitenBelge) {
  GeciciKlasor k;
  const std::string son_kayit = R"("k\u0061":{"b":1234567890123,"z":98765,"m":"abcdef0123456789"}}})";
  const std::string bas = R"({"surum":")";
  const std::string orta = R"(","zaman":1,"liste":[{"name":"a","md5":"m"}],"dosyalar":{"a":{"b":1,"z":2,"m":"x"},)";
  // The whole text `boy` bytes long, the string in `surum` padding it.
  const auto dolgu = [&](std::size_t boy) { return std::string(boy - bas.size() - orta.size() - son_kayit.size(), 'e'); };
  const auto belge = [&](std::size_t boy) { return bas + dolgu(boy) + orta + son_kayit; };
  for (const std::size_t sayfa : {std::size_t{4096}, std::size_t{65536}}) {
    for (std::size_t kesik = 0; kesik < son_kayit.size(); ++kesik) {
      const std::string metin = belge(2 * sayfa + kesik).substr(0, 2 * sayfa);
      ASSERT_EQ(metin.size(), 2 * sayfa);
      k.yaz("norel_dogrulama.json", metin);
      const Onbellek o = onbellek_yukle(k.yol());
      if (kesik == 0) {
        EXPECT_EQ(o.surum, dolgu(2 * sayfa));
        ASSERT_EQ(o.dosyalar.size(), 2u);
        EXPECT_EQ(o.dosyalar.at("ka"), (Giris{1234567890123, 98765, "abcdef0123456789"}));
        EXPECT_EQ(o.liste.at(0).md5, "m");
      } else {
        EXPECT_TRUE(o.surum.empty() && o.liste.empty() && o.dosyalar.empty()) << metin.substr(metin.size() - 40);
      }
    }
  }
}

TEST(Onbellek, OkumaBicimleri) {
  GeciciKlasor k;
  // Array forms, unknown keys, a map key given twice keeps its last record.
  k.yaz(
      "norel_dogrulama.json",
      R"(["\"e1\"",5,[[0,"A\\b.dat",3]],{"a":[1,2,"x"],"a":{"m":"y","z":4,"b":3},"bilinmeyen":{"b":0,"z":0,"m":""}}])");
  Onbellek o = onbellek_yukle(k.yol());
  EXPECT_EQ(o.surum, "\"e1\"");
  EXPECT_EQ(o.zaman, 5u);
  ASSERT_EQ(o.liste.size(), 1u);
  EXPECT_EQ(o.liste[0].name, "A\\b.dat");
  ASSERT_TRUE(o.dosyalar.contains("a"));
  EXPECT_EQ(o.dosyalar.at("a"), (Giris{3, 4, "y"}));
  EXPECT_EQ(o.dosyalar.size(), 2u);
}

TEST(Onbellek, GidipGelmeBaytiBaytina) {
  GeciciKlasor k;
  Onbellek o;
  o.surum = "W/\"ab\\c\"";
  o.zaman = 1700000000;
  o.liste = {{0, "Data\\a.dat", 3, "ABC", "u/1"}};
  o.ekle("a_b", {3, 30, "z"});
  o.ekle("a/b", {2, 20, "y"});
  o.ekle("a.dat", {1, 10, "x"});
  o.ekle("ç\n", {4, 40, "w"});
  const std::string beklenen =
      R"({"surum":"W/\"ab\\c\"","zaman":1700000000,"liste":[{"delete":0,"name":"Data\\a.dat","size":3,"md5":"ABC","uid":"u/1"}],)"
      R"("dosyalar":{"a.dat":{"b":1,"z":10,"m":"x"},"a/b":{"b":2,"z":20,"m":"y"},"a_b":{"b":3,"z":30,"m":"z"},"ç\n":{"b":4,"z":40,"m":"w"}}})";
  for (const auto& klasor : klasorler(k)) {
    onbellek_kaydet(klasor, o);
    EXPECT_EQ(oku(klasor / "norel_dogrulama.json"), beklenen) << klasor;

    // Loading and saving again changes nothing.
    onbellek_kaydet(klasor, onbellek_yukle(klasor));
    EXPECT_EQ(oku(klasor / "norel_dogrulama.json"), beklenen) << klasor;
    // No temporary file of either save is left behind.
    EXPECT_EQ(adlar(klasor), std::vector<std::string>{"norel_dogrulama.json"}) << klasor;
  }
}

// A save's temporary file that a crashed save left (its lock went with its
// process) is removed by the next save.
TEST(Onbellek, CokenKaydinArtigiKaldirilir) {
  GeciciKlasor k;
  for (const auto& klasor : klasorler(k)) {
    std::ofstream(klasor / (std::string(kOnbellekGeciciAdi) + ".ABC123"), std::ios::binary) << "yarım";
    Onbellek o;
    o.surum = "1";
    onbellek_kaydet(klasor, o);
    EXPECT_EQ(adlar(klasor), std::vector<std::string>{"norel_dogrulama.json"}) << klasor;
    EXPECT_EQ(onbellek_yukle(klasor).surum, "1") << klasor;
  }
}

TEST(Onbellek, KaydedilemezseEskiDosyaKalirVeTaniSatiriYazilir) {
  GeciciKlasor k;
  k.yaz("norel_dogrulama.json", R"({"surum":"eski"})");
  Onbellek o;
  o.surum = "yeni";
  o.ekle(std::string(8192, 'a'), {});
#ifndef _WIN32
  // Windows has no file-size limit of the process to make the write fail.
  {
    // A file-size limit below the document: the write of the temporary file
    // fails part way (also for root, whom permissions do not stop).
    struct rlimit eski {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &eski), 0);
    const auto sinyal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit dar = eski;
    dar.rlim_cur = 4096;  // the diagnostic line still fits
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &dar), 0);
    testing::internal::CaptureStderr();
    onbellek_kaydet(k.yol(), o);
    const std::string hata = testing::internal::GetCapturedStderr();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &eski), 0);
    std::signal(SIGXFSZ, sinyal);
    EXPECT_EQ(k.oku("norel_dogrulama.json"), R"({"surum":"eski"})");
    EXPECT_EQ(hata, "Doğrulama önbelleği yazılamadı: " + std::system_category().message(EFBIG) + "\n");
    // The half-written temporary file is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(k.yol()), std::filesystem::directory_iterator()), 1);
  }
#endif

  // The cache name is a non-empty folder: the rename fails and the temporary file goes.
  std::filesystem::remove(k / "norel_dogrulama.json");
  k.yaz("norel_dogrulama.json/icerik", "x");
  testing::internal::CaptureStderr();
  onbellek_kaydet(k.yol(), o);
  const std::string hata2 = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(hata2.starts_with("Doğrulama önbelleği yerine konulamadı: ")) << hata2;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(k.yol()), std::filesystem::directory_iterator()), 1);
}

TEST(Onbellek, KayitDenetimi) {
  const std::map<std::string, Giris> kayitlar{{"data/a.dat", {5, 1000, "abcdef"}}, {"Data/B.dat", {5, 1000, "x"}}};
  const DosyaBilgisi bilgi{5, 1000};
  const Kayit k{0, "Data\\A.dat", 5, "ABCDEF", ""};
  const Giris& g = kayitlar.at(onbellek_anahtari(k.name));
  EXPECT_TRUE(giris_gecerli(g, k, bilgi));
  EXPECT_FALSE(giris_gecerli(g, k, DosyaBilgisi{6, 1000}));
  EXPECT_FALSE(giris_gecerli(g, k, DosyaBilgisi{5, 1001}));
  EXPECT_FALSE(giris_gecerli(g, Kayit{0, "data/a.dat", 5, "abcdee", ""}, bilgi));
  EXPECT_FALSE(giris_gecerli(g, Kayit{0, "data/a.dat", 5, "abcdef0", ""}, bilgi));
  // A record stored under capital letters is never found.
  const Kayit b{0, "Data/B.dat", 5, "x", ""};
  EXPECT_FALSE(kayitlar.contains(onbellek_anahtari(b.name)));
}

TEST(DosyaBilgisi, ZamanMilisaniyeVe1970Oncesi) {
  GeciciKlasor k;
  const auto p = k.yaz("a", "12345");
  yerel::zaman_ayarla(p, 1700000000, 123);
  auto b = dosya_bilgisi(p);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->boyut, 5u);
  EXPECT_EQ(b->zaman_ms, 1700000000123u);
  yerel::zaman_ayarla(p, -86400 * 400, 500);
  EXPECT_EQ(dosya_bilgisi(p)->zaman_ms, 0u);
  yerel::zaman_ayarla(p, -1, 999);
  EXPECT_EQ(dosya_bilgisi(p)->zaman_ms, 0u);
  EXPECT_FALSE(dosya_bilgisi(k / "yok"));
}

TEST(DosyaOzeti, BilinenOzetlerVeHatalar) {
  GeciciKlasor k;
  EXPECT_EQ(dosya_ozeti(k.yaz("bos", "")).value(), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(dosya_ozeti(k.yaz("abc", "abc")).value(), "900150983cd24fb0d6963f7d28e17f72");
  // Exactly one piece, and two and a half pieces (digests from another MD5 tool).
  k.yaz("bir_mib", std::string(1024 * 1024, 'a'));
  k.yaz("buyuk", std::string(1024 * 1024 * 5 / 2, 'a'));
  EXPECT_EQ(dosya_ozeti(k / "bir_mib").value(), "7202826a7791073fe2787f0c94603278");
  EXPECT_EQ(dosya_ozeti(k / "buyuk").value(), "f31ecd4106278b5fb1aeabdedd43036a");

  auto yok = dosya_ozeti(k / "yok");
  ASSERT_FALSE(yok);
  auto klasor = dosya_ozeti(k.yol());
  ASSERT_FALSE(klasor);
#ifdef _WIN32
  // The system's own texts (Wine's differ from Windows'); the code a folder
  // gives differs between the two, and Wine has no text for the one it gives.
  EXPECT_EQ(yok.error(), (k / "yok").string() + ": " + norel::platform::win::sistem_aciklamasi(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(klasor.error().starts_with(k.yol().string() + ": ")) << klasor.error();
  EXPECT_GT(klasor.error().size(), k.yol().string().size() + 2) << klasor.error();
#else
  EXPECT_EQ(yok.error(), (k / "yok").string() + ": " + std::system_category().message(ENOENT));
  EXPECT_EQ(klasor.error(), k.yol().string() + ": " + std::system_category().message(EISDIR));
#endif
}

// A check may save the cache while a download saves it too. Whatever the
// order, anyone who reads the cache during or after the saves finds one of
// the two documents whole, and the file stays its owner's alone.
TEST(Onbellek, AyniAndaIkiKayitBirbiriniBozmaz) {
  GeciciKlasor k;
  // In the folder with Turkish letters: on Windows every save's and read's
  // path crosses the UTF-16 boundary.
  const fs::path yer = klasorler(k).back();
  const auto belge = [](char harf) {
    Onbellek o;
    o.surum = std::string(1, harf);
    for (int i = 0; i < 2000; ++i)
      o.ekle(std::string(1, harf) + "/dosya_" + std::to_string(i), {1u * i, 2u * i, "0123456789abcdef"});
    return o;
  };
  const Onbellek a = belge('a');
  const Onbellek b = belge('b');
  const std::string metin_a = norel::ortak::json::yaz(a);
  const std::string metin_b = norel::ortak::json::yaz(b);
  onbellek_kaydet(yer, a);
  // Read as the launcher reads: on Windows every other opener's access is
  // shared, so that a reader never stands in the way of a rename.
  const auto klasor = norel::platform::SinirliKlasor::ac(yer);
  ASSERT_TRUE(klasor);

  testing::internal::CaptureStderr();
  std::vector<std::string> bozuklar;
  for (int tur = 0; tur < 100 && bozuklar.empty(); ++tur) {
    std::atomic<int> biten{0};
    // The start gate is a future, not a std::latch: MinGW's libstdc++ 12 has
    // no futex on Windows, and its latch can lose the last arrival's wake-up.
    std::promise<void> ac;
    const std::shared_future<void> basla = ac.get_future().share();
    const auto kaydet = [&](const Onbellek& o) {
      basla.wait();
      onbellek_kaydet(yer, o);
      ++biten;
    };
    std::thread t1(kaydet, std::cref(a));
    std::thread t2(kaydet, std::cref(b));
    ac.set_value();
    // Reads while the two saves run and once more after both ended.
    for (bool son = false; !son;) {
      son = biten.load() == 2;
      const auto okunan = klasor->hepsini_oku("norel_dogrulama.json");
      if (!okunan) {
        bozuklar.push_back(okunan.error().metin);
      } else if (*okunan != metin_a && *okunan != metin_b) {
        bozuklar.push_back(okunan->substr(0, 40));
      }
#ifdef _WIN32
      // A breath between reads: without POSIX rename semantics (Wine) a
      // target held open cannot be replaced, and a reader that never lets go
      // would starve both writers past their retries.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
#endif
    }
    t1.join();
    t2.join();
  }
  // Neither save failed: none found its temporary file taken by the other.
  const std::string hatalar = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(hatalar.empty()) << hatalar.substr(0, hatalar.find('\n'));
  EXPECT_TRUE(bozuklar.empty()) << bozuklar.size() << " bozuk okuma, ilki: \"" << bozuklar.front() << "\"";

#ifndef _WIN32
  // Windows has no permission bits: there the file takes its folder's rights.
  struct stat st {};
  ASSERT_EQ(::stat((yer / "norel_dogrulama.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
  // No temporary file of either save is left behind.
  EXPECT_EQ(adlar(yer), std::vector<std::string>{"norel_dogrulama.json"});
}

}  // namespace
