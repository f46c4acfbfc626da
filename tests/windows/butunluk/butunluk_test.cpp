// The integrity core on Windows, under Wine: the file digest, the scan over
// a real game folder and the launcher's own files under their short names,
// with paths that carry Turkish letters through the UTF-16
// boundary. The verification cache's cases are the shared suite's
// (tests/butunluk/onbellek_test.cpp, in win.butunluk.cekirdek), which runs
// them in a folder with Turkish letters too.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "butunluk/kayit.hpp"
#include "butunluk/ozet.hpp"
#include "butunluk/tarama.hpp"
#include "gecici_klasor.hpp"
#include "indirme/gecici_yol.hpp"
#include "indirme/uygula.hpp"
#include "platform/kisa_ad.hpp"
#include "ortak/yol.hpp"
#include "platform/dosya.hpp"

namespace {

namespace fs = std::filesystem;
using namespace norel::butunluk;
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

// The short name Windows (here Wine) gives the entry, as UTF-8.
std::string kisa_ad(const fs::path& yol) {
  wchar_t kisa[MAX_PATH];
  const DWORD n = GetShortPathNameW(yol.c_str(), kisa, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  const std::wstring ad = fs::path(kisa).filename().wstring();
  std::string u(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, ad.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, ad.c_str(), -1, u.data(), static_cast<int>(u.size()), nullptr, nullptr);
  u.pop_back();
  return u;
}

// A list or report entry under the short name of the download lock or the
// verification cache ("NORE~VL3.KIL") opens that file as its own name would:
// it is taken for the launcher's own file and never deleted.
TEST(WinKisaAd, BaslaticiDosyasininKisaAdiKendiAdiGibiSayilir) {
  WinGeciciKlasor k;
  for (const std::string ad : {"norel_indirme.kilit", "norel_dogrulama.json"}) {
    SCOPED_TRACE(ad);
    yaz(k.yol(), ad, "kendi");
    yaz(k.yol(), "alt/dosya.dat", "x");
    const std::string kisa = kisa_ad(k.yol() / ad);
    ASSERT_FALSE(kisa.empty());
    ASSERT_NE(kisa, ad) << "the prefix gives no short names";
    ASSERT_NE(kisa.find('~'), std::string::npos) << kisa;
    EXPECT_EQ(norel::platform::kisa_adlari_coz(k.yol(), kisa), ad);
    EXPECT_EQ(norel::platform::kisa_adlari_coz(k.yol(), "alt/../" + kisa), "alt/../" + ad);
    EXPECT_EQ(norel::platform::kisa_adlari_coz(k.yol(), "yok/" + kisa), "yok/" + kisa);
    EXPECT_TRUE(baslatici_dosyasi_diskte(k.yol(), kisa));
    EXPECT_TRUE(baslatici_dosyasi_diskte(k.yol(), "alt\\..\\" + kisa));
    EXPECT_FALSE(baslatici_dosyasi_diskte(k.yol(), "alt/dosya.dat"));

    // Passed over as the name itself is, and the file stays as it was.
    const auto uzun_karari = yollari_denetle({}, {ad}, k.yol());
    const auto kisa_karari = yollari_denetle({}, {kisa}, k.yol());
    ASSERT_TRUE(uzun_karari.has_value());
    ASSERT_TRUE(kisa_karari.has_value()) << kisa_karari.error();
    ASSERT_TRUE(kisa_karari->has_value()) << "the short name was not passed over";
    EXPECT_TRUE((*kisa_karari)->silinecek.empty());
    ASSERT_TRUE(uzun_karari->has_value());
    EXPECT_TRUE((*uzun_karari)->silinecek.empty());
    Rapor rapor;
    rapor.silinecek = {kisa};
    const auto s = norel::indirme::guncellemeyi_uygula(
        k.yol(), rapor, [](const norel::indirme::Ilerleme&) -> norel::ortak::Sonuc<void> { return {}; },
        [](std::chrono::milliseconds) {});
    EXPECT_TRUE(s.has_value()) << s.error();
    // Never deleted; the cache is the download's own to rewrite when it saves.
    EXPECT_TRUE(fs::exists(k.yol() / ad));
  }
}

}  // namespace
