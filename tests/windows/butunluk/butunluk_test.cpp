// The integrity core on Windows, under Wine: the file digest, the scan over a
// real game folder and the verification cache with its durable replace —
// the same cases as the Linux suites where the system allows, with paths
// that carry Turkish letters through the UTF-16 boundary.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "butunluk/kayit.hpp"
#include "butunluk/onbellek.hpp"
#include "butunluk/ozet.hpp"
#include "butunluk/tarama.hpp"
#include "gecici_klasor.hpp"
#include "indirme/gecici_yol.hpp"
#include "ortak/yol.hpp"
#include "platform/dosya.hpp"

namespace {

namespace fs = std::filesystem;
using namespace norel::butunluk;
using norel::test::adlar;
using norel::test::dosya_oku;
using norel::test::u8;
using norel::test::WinGeciciKlasor;

void yaz(const fs::path& kok, std::string_view goreli, const std::string& icerik) {
  const fs::path p = kok / u8(goreli);
  fs::create_directories(p.parent_path());
  norel::test::dosya_yaz(p, icerik);
}

constexpr const char* kMd5Abc = "900150983cd24fb0d6963f7d28e17f72";
constexpr const char* kMd5Hello = "5d41402abc4b2a76b9719d911017c592";

TEST(WinDosyaOzeti, BilinenOzetlerVeHatalar) {
  WinGeciciKlasor k;
  const struct {
    const char* ad;
    std::string icerik;
    const char* ozet;
  } durumlar[] = {
      {"boş", "", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "abc", kMd5Abc},
      {"bir_mib", std::string(1024 * 1024, 'a'), "7202826a7791073fe2787f0c94603278"},
      {"büyük", std::string(1024 * 1024 * 5 / 2, 'a'), "f31ecd4106278b5fb1aeabdedd43036a"},
  };
  for (const auto& d : durumlar) {
    yaz(k.yol(), d.ad, d.icerik);
    const fs::path yol = k.yol() / u8(d.ad);
    EXPECT_EQ(dosya_ozeti(yol).value(), d.ozet) << d.ad;
    const auto metin = yol.u8string();
    EXPECT_EQ(dosya_ozeti(reinterpret_cast<const char*>(metin.c_str())).value(), d.ozet) << d.ad;
  }
  // Errors name the path in UTF-8 and carry the system's text.
  const fs::path yok = k.yol() / u8("yok-ş");
  const auto yok_metni = yok.u8string();
  auto hata = dosya_ozeti(yok);
  ASSERT_FALSE(hata);
  EXPECT_TRUE(hata.error().starts_with(std::string(yok_metni.begin(), yok_metni.end()) + ": ")) << hata.error();
  EXPECT_GT(hata.error().size(), yok_metni.size() + 2);
  EXPECT_FALSE(dosya_ozeti(k.yol()));
}

// Names from the patch list are UTF-8: the target and its temporary name
// keep their Turkish letters on Windows (not the ANSI code page's reading),
// and read back as the same text.
TEST(WinYama, TurkceAdlarUtf8OlarakYolOlur) {
  const fs::path oyun = L"C:\\Oyun";
  const struct {
    const char* ad;
    const wchar_t* hedef;
    const wchar_t* gecici;
  } durumlar[] = {
      {"data/şarkı.dat", L"C:\\Oyun\\data\\şarkı.dat", L"C:\\Oyun\\data\\şarkı.norel_indiriliyor"},
      {"ĞÜŞİÖÇ/ığ", L"C:\\Oyun\\ĞÜŞİÖÇ\\ığ", L"C:\\Oyun\\ĞÜŞİÖÇ\\ığ.norel_indiriliyor"},
  };
  for (const auto& d : durumlar) {
    const fs::path hedef = hedef_yol(oyun, goreli_yol(d.ad));
    EXPECT_EQ(hedef.lexically_normal().wstring(), fs::path(d.hedef).wstring()) << d.ad;
    EXPECT_EQ(norel::indirme::gecici_yol(hedef).lexically_normal().wstring(), d.gecici) << d.ad;
    EXPECT_EQ(norel::ortak::yol_metni(norel::ortak::utf8_yol(d.ad)), d.ad);
  }
}

TEST(WinTarama, DurumTablosu) {
  WinGeciciKlasor k;
  yaz(k.yol(), "doğru.dat", "abc");
  yaz(k.yol(), "Data/Büyük.DAT", "hello");  // right digest in capital letters
  yaz(k.yol(), "yanlis_ozet.dat", "abd");
  yaz(k.yol(), "yanlis_boy.dat", "abcd");
  yaz(k.yol(), "sil.dat", "x");
  fs::create_directory(k.yol() / "sil_klasor");
  fs::create_directory(k.yol() / "klasor.dat");
  const std::vector<Kayit> liste{
      {0, "doğru.dat", 3, kMd5Abc, "u1"},
      {0, "Data\\Büyük.DAT", 5, "5D41402ABC4B2A76B9719D911017C592", "u2"},
      {0, "yanlis_ozet.dat", 3, kMd5Abc, "u3"},
      {0, "yanlis_boy.dat", 3, kMd5Abc, "u4"},
      {0, "yok.dat", 7, kMd5Abc, "u5"},
      {0, "klasor.dat", 3, kMd5Abc, "u6"},
      {1, "sil.dat", 0, "", ""},
      {1, "Sil_Yok.dat", 0, "", ""},
      {1, "sil_klasor", 0, "", ""},
  };
  for (const bool tam : {false, true}) {
    const auto s = tara(k.yol(), liste, {}, tam);
    ASSERT_TRUE(s) << s.error();
    std::vector<std::string> eksik;
    for (const auto& e : s->rapor.eksik) eksik.push_back(e.name);
    EXPECT_EQ(eksik, (std::vector<std::string>{"yanlis_ozet.dat", "yanlis_boy.dat", "yok.dat", "klasor.dat"})) << tam;
    EXPECT_EQ(s->rapor.silinecek, (std::vector<std::string>{"sil.dat", "sil_klasor"})) << tam;
    EXPECT_EQ(s->rapor.hash_edilen, 3u) << tam;
    ASSERT_EQ(s->yeni_kayitlar.size(), 2u) << tam;
    EXPECT_EQ(s->yeni_kayitlar.at("doğru.dat").m, kMd5Abc);
    EXPECT_EQ(s->yeni_kayitlar.at("data/büyük.dat").m, kMd5Hello);
    EXPECT_EQ(s->yeni_kayitlar.at("data/büyük.dat").z,
              norel::platform::dosya_bilgisi(k.yol() / u8("Data/Büyük.DAT"))->zaman_ms);
  }
}

TEST(WinOnbellek, GidipGelmeBaytiBaytina) {
  WinGeciciKlasor k;
  Onbellek o;
  o.surum = "W/\"ab\\c\"";
  o.zaman = 1700000000;
  o.liste = {{0, "Data\\a.dat", 3, "ABC", "u/1"}};
  o.ekle("a_b", {3, 30, "z"});
  o.ekle("a.dat", {1, 10, "x"});
  o.ekle("ç\n", {4, 40, "w"});
  onbellek_kaydet(k.yol(), o);
  const std::string beklenen =
      R"({"surum":"W/\"ab\\c\"","zaman":1700000000,"liste":[{"delete":0,"name":"Data\\a.dat","size":3,"md5":"ABC","uid":"u/1"}],)"
      R"("dosyalar":{"a.dat":{"b":1,"z":10,"m":"x"},"a_b":{"b":3,"z":30,"m":"z"},"ç\n":{"b":4,"z":40,"m":"w"}}})";
  EXPECT_EQ(dosya_oku(k.yol() / "norel_dogrulama.json"), beklenen);
  onbellek_kaydet(k.yol(), onbellek_yukle(k.yol()));
  EXPECT_EQ(dosya_oku(k.yol() / "norel_dogrulama.json"), beklenen);
  EXPECT_EQ(adlar(k.yol()), std::vector<std::string>{"norel_dogrulama.json"});
}

// A save's temporary file that a crashed save left (its lock went with its
// process) is removed by the next save.
TEST(WinOnbellek, CokenKaydinArtigiKaldirilir) {
  WinGeciciKlasor k;
  yaz(k.yol(), std::string(kOnbellekGeciciAdi) + ".ABC123", "yarım");
  Onbellek o;
  o.surum = "1";
  onbellek_kaydet(k.yol(), o);
  EXPECT_EQ(adlar(k.yol()), std::vector<std::string>{"norel_dogrulama.json"});
  EXPECT_EQ(onbellek_yukle(k.yol()).surum, "1");
}

// Two saves at once: every read finds one document whole, no save fails
// and no temporary file is left.
TEST(WinOnbellek, AyniAndaIkiKayitBirbiriniBozmaz) {
  WinGeciciKlasor k;
  const auto belge = [](char harf) {
    Onbellek o;
    o.surum = std::string(1, harf);
    for (int i = 0; i < 500; ++i)
      o.ekle(std::string(1, harf) + "/dosya_" + std::to_string(i), {1u * i, 2u * i, "0123456789abcdef"});
    return o;
  };
  const Onbellek a = belge('a'), b = belge('b');
  const std::string metin_a = norel::ortak::json::yaz(a), metin_b = norel::ortak::json::yaz(b);
  onbellek_kaydet(k.yol(), a);
  const auto klasor = norel::platform::SinirliKlasor::ac(k.yol());
  ASSERT_TRUE(klasor);
  testing::internal::CaptureStderr();
  std::vector<std::string> bozuklar;
  for (int tur = 0; tur < 5 && bozuklar.empty(); ++tur) {
    std::atomic<int> biten{0};
    // The start gate is a future, not a std::latch: MinGW's libstdc++ 12 has
    // no futex on Windows, and the latch's waiters re-check nothing under the
    // lock that its last arrival notifies without, so a wake-up that falls
    // between a waiter's look and its sleep is lost and both sleep for good.
    std::promise<void> ac;
    const std::shared_future<void> basla = ac.get_future().share();
    const auto kaydet = [&](const Onbellek& o) {
      basla.wait();
      onbellek_kaydet(k.yol(), o);
      ++biten;
    };
    std::thread t1(kaydet, std::cref(a)), t2(kaydet, std::cref(b));
    ac.set_value();
    // Read as the launcher reads: every other opener's access shared, so
    // that a reader never stands in the way of a rename.
    for (bool son = false; !son;) {
      son = biten.load() == 2;
      const auto okunan = klasor->hepsini_oku("norel_dogrulama.json");
      if (!okunan) {
        bozuklar.push_back(okunan.error().metin);
      } else if (*okunan != metin_a && *okunan != metin_b) {
        bozuklar.push_back(okunan->substr(0, 40));
      }
      // A breath between reads: Wine refuses a rename over an open target,
      // and a reader that never lets go would starve both writers.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    t1.join();
    t2.join();
  }
  const std::string hatalar = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(hatalar.empty()) << hatalar.substr(0, hatalar.find('\n'));
  EXPECT_TRUE(bozuklar.empty()) << bozuklar.size() << " bozuk okuma, ilki: \"" << bozuklar.front() << "\"";
  EXPECT_EQ(adlar(k.yol()), std::vector<std::string>{"norel_dogrulama.json"});
}

}  // namespace
