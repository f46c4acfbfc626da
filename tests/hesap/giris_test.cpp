// Sign-in, device sign-in and sign-out against the service simulator, with
// the real device identity store in a temporary user folder.
#include "hesap/giris.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <fstream>
#include <future>
#include <optional>

#include "destek/hesap_ortami.hpp"
#include "lib/cekirdek.hpp"

#ifndef _WIN32
// Checks how sign-in, device sign-in and sign-out change two pieces of state, the token slot in
// memory and the stored device key, under different answers of the service. A marker token is put
// in the slot first, so that a slot left alone can be told from one emptied or refilled. A test
// then prepares an account or a fault in the simulator, runs the call and compares slot and key
// with the answers the simulator recorded. Later groups start from a registered device, let two
// sign-ins overlap in threads or processes, and finally send the commands through the dispatcher
// as JSON.
extern char** environ;
#endif

namespace {

using norel::GirisIstegi;
using norel::GirisSonucu;
using norel::JetonYuvasi;
using norel::ServisYaniti;
using norel::kimlik::CihazKimligi;

// Holds a dash outside ASCII, so the exact comparison of a request body below also shows that such
// text is sent as plain UTF-8 and not as an escape.
constexpr const char* kCihazAdi = "Ziver Evorovez — Linux x86_64";

// The answer the simulator sent to one recorded request.
ServisYaniti gonderilen_yanit(const destek::KayitliIstek& istek) {
  // Tokens and keys are made up by the simulator, so tests read the expected values from its
  // recorded answer. An unreadable answer marks the test as failed and yields an empty
  // ServisYaniti, since ASSERT cannot be used in a function that returns a value.
  auto y = norel::ortak::json::oku<ServisYaniti>(istek.yanit_govdesi);
  EXPECT_TRUE(y.has_value()) << istek.yanit_govdesi;
  return y.value_or(ServisYaniti{});
}

// Keeps the order of the record, so one comparison checks the number, the targets and the sequence
// of the requests.
std::vector<std::string> yollar(const std::vector<destek::KayitliIstek>& istekler) {
  std::vector<std::string> y;
  for (const auto& i : istekler) y.push_back(i.yol);
  return y;
}

class Giris : public destek::HesapOrtami {
 protected:
  void SetUp() override {
    HesapOrtami::SetUp();
    // Tests that expect an untouched slot look for this text. Without it, an emptied slot would
    // look the same as one that was never written.
    jeton_.yaz("onceki-jeton");
  }

  norel::ortak::Sonuc<GirisSonucu> giris(const std::string& kullanici, const std::string& sifre, const std::string& kod,
                                         bool hatirla) {
    return norel::giris_yap(servis_, jeton_, kimlik_, GirisIstegi{kullanici, sifre, kod, kCihazAdi}, hatirla);
  }

  JetonYuvasi jeton_;
  // Constructed before SetUp runs, so before the user folders of the test exist. The test with
  // separate launcher processes replaces it for that reason.
  CihazKimligi kimlik_;
};

// A refusal is an answer and not an error: the call returns a value with ok false and the
// service's text, and the old token is dropped.
TEST_F(Giris, YanlisSifreYuvayiBosaltir) {
  hesap({.kullanici = "Ayşe", .sifre = "dogru"});
  auto s = giris("Ayşe", "yanlis", "", false);
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_FALSE(s->ok);
  EXPECT_EQ(s->hata, "Kullanıcı adı veya parola hatalı.");
  EXPECT_EQ(jeton_.oku(), "");
}

// Without `hatirla` only the token path is asked, and a key stored earlier stays as it was. The
// name typed in small letters comes back as the account spells it, so it is taken from the answer
// and not from the input.
TEST_F(Giris, YalnizSifreTekIstekYaparCihazDosyasinaDokunmaz) {
  hesap({.kullanici = "Ayşe", .sifre = "dogru"});
  ASSERT_TRUE(kimlik_.kaydet("eski-anahtar").has_value());
  auto s = giris("ayşe", "dogru", "", false);
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_TRUE(s->ok);
  EXPECT_EQ(s->kullanici, "Ayşe");
  const auto kayit = istekler();
  ASSERT_EQ(yollar(kayit), std::vector<std::string>{"/api/launcher/jeton"});
  EXPECT_FALSE(jeton_.oku().empty());
  EXPECT_EQ(jeton_.oku(), gonderilen_yanit(kayit[0]).jeton);
  EXPECT_EQ(kimlik_.oku(), "eski-anahtar");
}

// A missing code is not an error either: ok is false, iki_adim asks for the code and the slot is
// emptied. The second call sends name and password again, now with the code.
TEST_F(Giris, IkiAdimKoduIkinciCagrida) {
  hesap({.kullanici = "Ayşe", .sifre = "dogru", .kod = "123456"});
  auto ilk = giris("Ayşe", "dogru", "", false);
  ASSERT_TRUE(ilk.has_value()) << ilk.error();
  EXPECT_FALSE(ilk->ok);
  EXPECT_TRUE(ilk->iki_adim);
  EXPECT_EQ(jeton_.oku(), "");

  auto ikinci = giris("Ayşe", "dogru", "123456", false);
  ASSERT_TRUE(ikinci.has_value()) << ikinci.error();
  EXPECT_TRUE(ikinci->ok);
  EXPECT_FALSE(ikinci->iki_adim);
  EXPECT_EQ(ikinci->kullanici, "Ayşe");
  EXPECT_FALSE(jeton_.oku().empty());
}

// Remembering a device takes two requests: the registration, which brings the device key, and then
// the same body to the token path. The repeat needs an accepted registration, so the first call
// stops after one request and leaves no file.
TEST_F(Giris, IkiAdimlaHatirlaAnahtariSaklarVeIstegiYineler) {
  hesap({.kullanici = "Ayşe", .sifre = "dogru", .kod = "123456"});
  auto ilk = giris("Ayşe", "dogru", "", true);
  ASSERT_TRUE(ilk.has_value()) << ilk.error();
  EXPECT_TRUE(ilk->iki_adim);
  EXPECT_FALSE(std::filesystem::exists(cihaz_dosyasi()));
  EXPECT_EQ(yollar(istekler()), std::vector<std::string>{"/api/launcher/cihaz"});
  // Empties the record, so that kayit[0] and kayit[1] below belong to the second call.
  ASSERT_TRUE(hizmet().istekleri_temizle().has_value());

  auto ikinci = giris("Ayşe", "dogru", "123456", true);
  ASSERT_TRUE(ikinci.has_value()) << ikinci.error();
  EXPECT_TRUE(ikinci->ok);
  EXPECT_EQ(ikinci->kullanici, "Ayşe");
  const auto kayit = istekler();
  ASSERT_EQ(yollar(kayit), (std::vector<std::string>{"/api/launcher/cihaz", "/api/launcher/jeton"}));
  EXPECT_EQ(kayit[0].govde, kayit[1].govde);
  EXPECT_EQ(kayit[1].govde,
            std::string(R"({"kullanici":"Ayşe","sifre":"dogru","kod":"123456","cihaz_adi":")") + kCihazAdi + "\"}");
  // The key of the registration is stored; the token is the repeated request's.
  EXPECT_EQ(kimlik_.oku(), gonderilen_yanit(kayit[0]).cihaz_anahtari);
  EXPECT_EQ(jeton_.oku(), gonderilen_yanit(kayit[1]).jeton);
  // The registration's answer carries a token too. If both were equal, the line above could not
  // tell which of them was kept.
  EXPECT_NE(jeton_.oku(), gonderilen_yanit(kayit[0]).jeton);
}

// The same recovery code goes out twice, in the registration and in the repeat, and has to be
// accepted both times for ok to be true.
TEST_F(Giris, KurtarmaKoduylaHatirla) {
  hesap({.kullanici = "Ayşe", .sifre = "dogru", .kod = "123456", .kurtarma = {"KURTAR-1"}});
  auto s = giris("Ayşe", "dogru", "KURTAR-1", true);
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_TRUE(s->ok);
  EXPECT_TRUE(kimlik_.oku().has_value());
  EXPECT_EQ(istekler().size(), 2u);
}

// The fault replaces only the answer of the token path and contradicts the registration on
// purpose, so each field shows its source. The name "başka" and iki_adim true must not come
// through, while ok, hata and the token must.
TEST_F(Giris, KesinYanitOkVeHatayiYinelenenIstektenAlir) {
  hesap({.kullanici = "Ayşe", .sifre = "dogru"});
  ariza({.yol = "/api/launcher/jeton",
         .tur = "govde",
         .govde = R"({"ok":false,"kullanici":"başka","jeton":"","iki_adim":true,"hata":"Hesap kilitli."})"});
  auto s = giris("Ayşe", "dogru", "", true);
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_FALSE(s->ok);
  EXPECT_EQ(s->hata, "Hesap kilitli.");
  EXPECT_EQ(s->kullanici, "Ayşe");  // from the registration
  EXPECT_FALSE(s->iki_adim);        // from the registration
  EXPECT_EQ(jeton_.oku(), "");
  // The key was stored before the repeat was sent, so a refused repeat does not take it away.
  EXPECT_TRUE(kimlik_.oku().has_value());
}

// An accepted registration without a key ends the sign-in there: nothing is written, no repeat
// follows, and the registration's own token goes into the slot.
TEST_F(Giris, VerilmisAnahtarYoksaHatirlaHicbirSeyYazmaz) {
  hesap({.kullanici = "Ayşe", .sifre = "dogru", .anahtar_ver = false});
  auto s = giris("Ayşe", "dogru", "", true);
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_TRUE(s->ok);
  EXPECT_FALSE(std::filesystem::exists(cihaz_dosyasi()));
  const auto kayit = istekler();
  ASSERT_EQ(yollar(kayit), std::vector<std::string>{"/api/launcher/cihaz"});
  EXPECT_EQ(jeton_.oku(), gonderilen_yanit(kayit[0]).jeton);
}

TEST_F(Giris, SaklanamayanAnahtarGirisiBitirir) {
  hesap({.kullanici = "Ayşe", .sifre = "dogru"});
  // A directory with a folder inside now stands where the key file belongs, so the key cannot be
  // written. The sign-in must then stop before the repeat and leave the slot alone.
  std::filesystem::create_directories(cihaz_dosyasi() / "engel");
  auto s = giris("Ayşe", "dogru", "", true);
  ASSERT_FALSE(s.has_value());
  EXPECT_TRUE(s.error().starts_with("Cihaz anahtarı yazılamadı: ")) << s.error();
  EXPECT_EQ(yollar(istekler()), std::vector<std::string>{"/api/launcher/cihaz"});
  EXPECT_EQ(jeton_.oku(), "onceki-jeton");
}

// The registration succeeds and its key is stored; only the repeat is cut. The call fails, but the
// device can still sign in later with that key.
TEST_F(Giris, BasarisizYinelemeSaklananAnahtariVeYuvayiKorur) {
  hesap({.kullanici = "Ayşe", .sifre = "dogru"});
  ariza({.yol = "/api/launcher/jeton", .tur = "kes"});
  auto s = giris("Ayşe", "dogru", "", true);
  ASSERT_FALSE(s.has_value());
  EXPECT_TRUE(s.error().starts_with("Sunucuya ulaşılamadı: ")) << s.error();
  EXPECT_TRUE(kimlik_.oku().has_value());
  EXPECT_EQ(jeton_.oku(), "onceki-jeton");
}

// The slot follows the token in the answer and not ok: an accepted sign-in with an empty token
// still replaces the old one.
TEST_F(Giris, YanittakiBosJetonYuvayiBosaltir) {
  ariza({.yol = "/api/launcher/jeton", .tur = "govde", .govde = R"({"ok":true,"kullanici":"Ayşe","jeton":""})"});
  auto s = giris("Ayşe", "x", "", false);
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_TRUE(s->ok);
  EXPECT_EQ(jeton_.oku(), "");
}

// Unlike a refusal, a body that cannot be read says nothing about the account, so the call fails
// and the old token stays. No account is needed, because the fault answers in its place.
TEST_F(Giris, OkunamayanYanitYuvayaDokunmaz) {
  ariza({.yol = "/api/launcher/jeton", .tur = "durum", .kod = 502, .govde = "<html>Bad Gateway</html>"});
  auto s = giris("Ayşe", "x", "", false);
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error(), "Sunucudan beklenmeyen yanıt geldi.");
  EXPECT_EQ(jeton_.oku(), "onceki-jeton");
}

// ---------------------------------------------------------------- device sign-in

// The second launcher (cihaz_girisi_surucusu) as a process of its own, with
// this process's environment; on Windows it lies beside the test program.
class Surucu {
 public:
  // Starts the process without waiting for it, so two objects built in a row run side by side. A
  // failed start throws nothing; it only leaves basladi_ false.
  Surucu() {
#ifdef _WIN32
    std::wstring yol(MAX_PATH, L'\0');
    // GetModuleFileNameW returns the length without the final null, and the outer resize cuts the
    // buffer to it. Otherwise the unused rest of the buffer would stay in the path.
    yol.resize(GetModuleFileNameW(nullptr, yol.data(), static_cast<DWORD>(yol.size())));
    std::wstring komut = L"\"" + yol.substr(0, yol.rfind(L'\\') + 1) + L"" CIHAZ_GIRISI_SURUCUSU "\"";
    STARTUPINFOW bilgi{};
    bilgi.cb = sizeof bilgi;
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer
    // and not a literal.
    basladi_ = CreateProcessW(nullptr, komut.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &bilgi, &surec_);
    // Only the process handle is needed later; bekle waits on it and closes it.
    if (basladi_) CloseHandle(surec_.hThread);
#else
    char* argv[] = {const_cast<char*>(CIHAZ_GIRISI_SURUCUSU), nullptr};
    // posix_spawn returns an error number and not -1, so only 0 means that the child was started.
    basladi_ = ::posix_spawn(&kimlik_, CIHAZ_GIRISI_SURUCUSU, nullptr, nullptr, argv, environ) == 0;
#endif
  }
  // Two copies would both wait for the same child, and on Windows close its handle twice.
  Surucu(const Surucu&) = delete;
  Surucu& operator=(const Surucu&) = delete;
  // Waits for the child even when a test stops early at an ASSERT, so no launcher outlives the
  // object that started it.
  ~Surucu() { (void)bekle(); }

  bool basladi() const { return basladi_; }

  // Its exit status once it has ended; none when it did not end by itself.
  std::optional<int> bekle() {
    if (!basladi_) return std::nullopt;
    // Cleared before the wait, so that a second call, such as the destructor's after an explicit
    // bekle, returns none at once and does not touch the process again.
    basladi_ = false;
#ifdef _WIN32
    DWORD cikis = 0;
    const bool bitti =
        WaitForSingleObject(surec_.hProcess, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(surec_.hProcess, &cikis);
    CloseHandle(surec_.hProcess);
    return bitti ? std::optional<int>(static_cast<int>(cikis)) : std::nullopt;
#else
    int durum = 0;
    // WEXITSTATUS has a meaning only after a normal exit, so a child ended by a signal yields none
    // and not a number that looks like a status.
    if (::waitpid(kimlik_, &durum, 0) != kimlik_ || !WIFEXITED(durum)) return std::nullopt;
    return WEXITSTATUS(durum);
#endif
  }

 private:
  // True from a successful start until bekle takes over the child.
  bool basladi_ = false;
#ifdef _WIN32
  PROCESS_INFORMATION surec_{};
#else
  // The process id of the child, unlike the member of the same name in the Giris fixture, which is
  // the device identity.
  pid_t kimlik_ = 0;
#endif
};

class CihazGirisi : public Giris {
 protected:
  // Registers a device for the account through the service and returns its key.
  std::string kayitli_anahtar(bool dondur = false) {
    // Goes through a real sign-in with `hatirla`, so the service and the local store hold the same
    // key. With `dondur` the service replaces that key at a device sign-in.
    hesap({.kullanici = "Ayşe", .sifre = "dogru", .dondur = dondur});
    auto s = giris("Ayşe", "dogru", "", true);
    EXPECT_TRUE(s.has_value() && s->ok);
    auto anahtar = kimlik_.oku();
    EXPECT_TRUE(anahtar.has_value());
    // Drops the registration's own requests. Together with the marker token written next, this
    // leaves the tests with only what the device sign-in does.
    EXPECT_TRUE(hizmet().istekleri_temizle().has_value());
    jeton_.yaz("onceki-jeton");
    return anahtar.value_or("");
  }
};

// A file that cannot be turned back into a key counts as no device: same text as for a missing
// file, and no request in either case.
TEST_F(CihazGirisi, OkunurAnahtarYoksaHicbirSeyGonderilmez) {
  auto s = norel::cihazla_giris(servis_, jeton_, kimlik_);
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error(), "Kayıtlı cihaz yok.");

  // An ofstream does not create folders, so without this the damaged file would not be written and
  // the second half would repeat the first.
  std::filesystem::create_directories(cihaz_dosyasi().parent_path());
  std::ofstream(cihaz_dosyasi(), std::ios::binary) << "bozuk baytlar, korunmus bir blob degil";
  s = norel::cihazla_giris(servis_, jeton_, kimlik_);
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error(), "Kayıtlı cihaz yok.");
  EXPECT_TRUE(istekler().empty());
  EXPECT_EQ(jeton_.oku(), "onceki-jeton");
}

TEST_F(CihazGirisi, KabulEdilenAnahtarJetonuKoyarDosyayiKorur) {
  const std::string anahtar = kayitli_anahtar();
  auto s = norel::cihazla_giris(servis_, jeton_, kimlik_);
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_TRUE(s->ok);
  EXPECT_EQ(s->kullanici, "Ayşe");
  const auto kayit = istekler();
  ASSERT_EQ(yollar(kayit), std::vector<std::string>{"/api/launcher/cihaz/giris"});
  EXPECT_EQ(kayit[0].govde, R"({"anahtar":")" + anahtar + "\"}");
  EXPECT_EQ(jeton_.oku(), gonderilen_yanit(kayit[0]).jeton);
  EXPECT_EQ(kimlik_.oku(), anahtar);
}

TEST_F(CihazGirisi, YenilenenAnahtarDosyayiDegistirirVeSonrakiSefereSunulur) {
  const std::string ilk = kayitli_anahtar(/*dondur=*/true);
  auto s = norel::cihazla_giris(servis_, jeton_, kimlik_);
  ASSERT_TRUE(s.has_value()) << s.error();
  ASSERT_TRUE(s->ok);
  auto kayit = istekler();
  ASSERT_EQ(kayit.size(), 1u);
  const std::string yeni = gonderilen_yanit(kayit[0]).yeni_anahtar;
  ASSERT_FALSE(yeni.empty());
  EXPECT_NE(yeni, ilk);
  EXPECT_EQ(kimlik_.oku(), yeni);

  s = norel::cihazla_giris(servis_, jeton_, kimlik_);
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_TRUE(s->ok);
  // The record was not cleared in between, so it now holds both sign-ins and kayit[1] is the
  // second. Its body proves that the new key was read back from the store.
  kayit = istekler();
  ASSERT_EQ(kayit.size(), 2u);
  EXPECT_EQ(kayit[1].govde, R"({"anahtar":")" + yeni + "\"}");
}

TEST_F(CihazGirisi, ReddedilenAnahtarDosyayiSiler) {
  kayitli_anahtar();
  // Forgets the devices on the service only; the local key stays and is refused at the next
  // sign-in.
  ASSERT_TRUE(hizmet().cihazlari_sil().has_value());
  auto s = norel::cihazla_giris(servis_, jeton_, kimlik_);
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_FALSE(s->ok);
  EXPECT_FALSE(s->hata.empty());
  EXPECT_EQ(jeton_.oku(), "");
  EXPECT_FALSE(std::filesystem::exists(cihaz_dosyasi()));
  EXPECT_FALSE(norel::kayitli_cihaz_var(kimlik_));
}

// Without an answer nothing is known about the key, so both the key and the old token have to
// stay.
TEST_F(CihazGirisi, UlasilamayanServisDosyayiVeYuvayiKorur) {
  const std::string anahtar = kayitli_anahtar();
  ariza({.yol = "/api/launcher/cihaz/giris", .tur = "kes"});
  auto s = norel::cihazla_giris(servis_, jeton_, kimlik_);
  ASSERT_FALSE(s.has_value());
  EXPECT_TRUE(s.error().starts_with("Sunucuya ulaşılamadı: ")) << s.error();
  EXPECT_EQ(kimlik_.oku(), anahtar);
  EXPECT_EQ(jeton_.oku(), "onceki-jeton");
}

// Only the service's own refusal of the key (a 2xx or 4xx answer) drops the
// device; a gateway's answer during maintenance keeps it and says why.
TEST_F(CihazGirisi, DosyayiYalnizServisinReddiSiler) {
  // One answer to the device sign-in and the outcome expected for it.
  struct Durum {
    int kod;
    std::string govde;
    std::string icerik_turu;
    std::optional<std::string> hata;  // none: answered with `ok` false and the file removed
  };
  // The 5xx rows are errors even with a readable body: its hata text is used if there is one,
  // otherwise the HTTP status is named. The 403 and 200 rows carry the same body and must end
  // alike.
  const std::vector<Durum> durumlar = {
      {503, R"({"ok":false,"hata":"Bakım çalışması"})", "application/json", "Bakım çalışması"},
      {502, R"({"ok":false})", "application/json", "Sunucuya ulaşılamadı: HTTP 502"},
      {500, "<html>Internal Server Error</html>", "text/html", "Sunucudan beklenmeyen yanıt geldi."},
      {403, R"({"ok":false,"hata":"Cihaz tanınmadı."})", "application/json", std::nullopt},
      {200, R"({"ok":false,"hata":"Cihaz tanınmadı."})", "application/json", std::nullopt},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::to_string(d.kod) + " " + d.govde);
    // The fault of the previous row has no `kez`, so it is taken away before the next one is set.
    hizmet().arizalari_temizle();
    // Registers again for every row, because a refusal removes the file and the next row needs
    // both a key and the marker token.
    const std::string anahtar = kayitli_anahtar();
    ariza({.yol = "/api/launcher/cihaz/giris",
           .tur = "durum",
           .kod = d.kod,
           .govde = d.govde,
           .icerik_turu = d.icerik_turu});
    auto s = norel::cihazla_giris(servis_, jeton_, kimlik_);
    if (d.hata) {
      ASSERT_FALSE(s.has_value());
      EXPECT_TRUE(s.error().starts_with(*d.hata)) << s.error();
      EXPECT_EQ(kimlik_.oku(), anahtar) << "the device stays for the next start";
      EXPECT_EQ(jeton_.oku(), "onceki-jeton");
    } else {
      ASSERT_TRUE(s.has_value()) << s.error();
      EXPECT_FALSE(s->ok);
      EXPECT_EQ(s->hata, "Cihaz tanınmadı.");
      EXPECT_FALSE(std::filesystem::exists(cihaz_dosyasi()));
    }
  }
}

// An accepted device without an account name cannot show the main screen:
// the command fails, the device stays with the key it was just given.
TEST_F(CihazGirisi, HesapAdsizKabulBasarisizSayilirCihazKalir) {
  kayitli_anahtar();
  ariza({.yol = "/api/launcher/cihaz/giris",
         .tur = "durum",
         .kod = 200,
         .govde = R"({"ok":true,"kullanici":"  ","jeton":"yeni-jeton","yeni_anahtar":"donmus-anahtar"})"});
  auto s = norel::cihazla_giris(servis_, jeton_, kimlik_);
  // The name consists of two blanks, which counts as none even with ok true. The answer's token is
  // given up as well, so the slot keeps the old one.
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error(), "Hesap bilgisi bulunamadı, tekrar giriş yap.");
  EXPECT_EQ(kimlik_.oku(), "donmus-anahtar");
  EXPECT_EQ(jeton_.oku(), "onceki-jeton");
}

// The service hands out a new key at every device sign-in. Two at once (the
// start-up sign-in and Play's token refresh) must not present the same key.
TEST_F(CihazGirisi, AyniAndakiGirislerHerBiriSonAnahtariSunar) {
  kayitli_anahtar(/*dondur=*/true);
  // The delay keeps the first sign-in under way while the second starts. Without taking turns,
  // both would read the same stored key.
  ariza({.yol = "/api/launcher/cihaz/giris", .tur = "yavas", .gecikme_ms = 300});
  // std::launch::async forces a thread for each call; the default policy could put both off until
  // get() and run them one after the other.
  auto biri = std::async(std::launch::async, [&] { return norel::cihazla_oturum_ac(servis_, kimlik_); });
  auto digeri = std::async(std::launch::async, [&] { return norel::cihazla_oturum_ac(servis_, kimlik_); });
  for (auto* f : {&biri, &digeri}) {
    const auto y = f->get();
    ASSERT_TRUE(y.has_value()) << y.error();
    EXPECT_TRUE(y->ok) << y->hata;
  }
  const auto kayit = istekler();
  ASSERT_EQ(kayit.size(), 2u);
  EXPECT_NE(kayit[0].govde, kayit[1].govde) << "the second presents the key the first received";
  // The key of the later answer has to remain; a late write of the first would leave a key that
  // has already been replaced.
  EXPECT_EQ(kimlik_.oku(), gonderilen_yanit(kayit[1]).yeni_anahtar);
}

// The same between two launchers of one user: each is a process of its own
// and both sign in at once, in a few rounds.
TEST_F(CihazGirisi, AyniAndaGirenIkiBaslaticiCihaziKorur) {
  // The protection key as the other launchers find it: in this test's user
  // folders, which exist only now.
  kimlik_ = CihazKimligi();
  kayitli_anahtar(/*dondur=*/true);
  ariza({.yol = "/api/launcher/cihaz/giris", .tur = "yavas", .gecikme_ms = 200});
  for (int tur = 0; tur < 3; ++tur) {
    SCOPED_TRACE("tur " + std::to_string(tur));
    // Both launchers are started while the array is built, before either is waited for, so their
    // sign-ins can overlap.
    Surucu surecler[2];
    for (const auto& p : surecler) ASSERT_TRUE(p.basladi());
    for (auto& p : surecler) {
      const auto durum = p.bekle();
      ASSERT_TRUE(durum.has_value());
      EXPECT_EQ(*durum, 0) << "both launchers are signed in";
    }
    EXPECT_TRUE(std::filesystem::exists(cihaz_dosyasi()));
  }
  const auto kayit = istekler();
  // Three rounds of two launchers with one request each; a repeated or skipped sign-in would
  // change the six.
  ASSERT_EQ(kayit.size(), 6u);
  EXPECT_EQ(kimlik_.oku(), gonderilen_yanit(kayit.back()).yeni_anahtar);
}

// cihazla_oturum_ac takes no slot: it returns the token and leaves storing it to the caller,
// whereas cihazla_giris fills the slot itself.
TEST_F(CihazGirisi, YalnizCihazGirisiYuvayaDokunmaz) {
  kayitli_anahtar();
  auto y = norel::cihazla_oturum_ac(servis_, kimlik_);
  ASSERT_TRUE(y.has_value()) << y.error();
  EXPECT_TRUE(y->ok);
  EXPECT_FALSE(y->jeton.empty());
  EXPECT_EQ(jeton_.oku(), "onceki-jeton");
}

TEST_F(CihazGirisi, CikisDosyayiSilerVeYuvayiBosaltir) {
  kayitli_anahtar();
  ASSERT_TRUE(norel::kayitli_cihaz_var(kimlik_));
  norel::cikis_yap(jeton_, kimlik_);
  EXPECT_FALSE(std::filesystem::exists(cihaz_dosyasi()));
  EXPECT_EQ(jeton_.oku(), "");
  // Again without a file: nothing to remove, the slot emptied all the same.
  jeton_.yaz("baska");
  norel::cikis_yap(jeton_, kimlik_);
  EXPECT_EQ(jeton_.oku(), "");
  // Signing out is a local matter: the service receives no request about it.
  EXPECT_TRUE(istekler().empty());
}

// ---------------------------------------------------------------- through the dispatcher

class GirisKomutlari : public Giris {
 protected:
  // The launcher's own context, built from this test's user folders.
  void SetUp() override {
    Giris::SetUp();
    cekirdek_ = std::make_unique<norel::Cekirdek>(norel::ortamdan_ayarlar(), nullptr, norel::giris_komutlari());
    // The base class wrote its marker into jeton_, which the commands do not use. They work on the
    // slot in the core's context, so that one needs a marker of its own.
    jeton().yaz("onceki-jeton");
  }

  JetonYuvasi& jeton() { return cekirdek_->baglam().jeton; }

  // Runs one invocation and waits for its single answer.
  std::optional<norel::Cevap> cagir(std::string_view ad, std::string argumanlar) {
    // The callback shares ownership of the promise, so the promise lives as long as the callback
    // does, even if that is longer than this call.
    auto soz = std::make_shared<std::promise<norel::Cevap>>();
    auto gelecek = soz->get_future();
    cekirdek_->dagitici().dagit(ad, std::move(argumanlar), [soz](norel::Cevap c) { soz->set_value(std::move(c)); });
    // The optional is filled on every return, so c.has_value() says nothing about the command;
    // success or failure is in the Cevap inside it.
    return gelecek.get();
  }

  std::unique_ptr<norel::Cekirdek> cekirdek_;
};

TEST_F(GirisKomutlari, YanitlarGizliBilgiTasimazAlanSirasinaUyar) {
  hesap({.kullanici = "Ayşe", .sifre = "dogru", .dondur = true});
  EXPECT_EQ(cagir("kayitli_cihaz_var", "{}"), norel::Cevap("false"));
  // The arguments come in another order and with an unknown member, and are still accepted: they
  // are matched by name.
  auto c =
      cagir("giris_yap", R"({"cihazAdi":"PC","hatirla":true,"kod":"","sifre":"dogru","kullanici":"Ayşe","fazla":1})");
  ASSERT_TRUE(c.has_value() && c->has_value());
  // The whole text is compared, so a token or device key that slipped into the page's answer would
  // fail here, as would a change in field order.
  EXPECT_EQ(**c, R"({"ok":true,"kullanici":"Ayşe","iki_adim":false,"hata":""})");
  EXPECT_EQ(cagir("kayitli_cihaz_var", "{}"), norel::Cevap("true"));

  c = cagir("cihazla_giris", "{}");
  ASSERT_TRUE(c.has_value() && c->has_value());
  EXPECT_EQ(**c, R"({"ok":true,"kullanici":"Ayşe","iki_adim":false,"hata":""})");
  const auto kayit = istekler();
  // Two requests for the remembered sign-in and one for the device sign-in, so kayit[2] is the
  // latter. Its answer did carry a new key, which the page's text above does not show.
  ASSERT_EQ(kayit.size(), 3u);
  EXPECT_FALSE(gonderilen_yanit(kayit[2]).yeni_anahtar.empty());
  EXPECT_EQ(jeton().oku(), gonderilen_yanit(kayit[2]).jeton);

  EXPECT_EQ(cagir("cikis_yap", "{}"), norel::Cevap("null"));
  EXPECT_EQ(jeton().oku(), "");
  EXPECT_EQ(cagir("kayitli_cihaz_var", "{}"), norel::Cevap("false"));
  c = cagir("cihazla_giris", "{}");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(*c, norel::Cevap(std::unexpect, "Kayıtlı cihaz yok."));
}

// Command names are case-sensitive. A missing argument, a string in place of a boolean and a null
// password are all refused before a request is made, so the slot keeps its marker too.
TEST_F(GirisKomutlari, BadInvocationsReachNoService) {
  hesap({.kullanici = "Ayşe", .sifre = "dogru"});
  EXPECT_EQ(cagir("GIRIS_YAP", R"({"kullanici":"Ayşe","sifre":"dogru","kod":"","hatirla":false,"cihazAdi":"PC"})"),
            norel::Cevap(std::unexpect, norel::bilinmeyen_komut("GIRIS_YAP")));
  for (const char* arg : {R"({"kullanici":"Ayşe","sifre":"dogru","kod":"","hatirla":false})",
                          R"({"kullanici":"Ayşe","sifre":"dogru","kod":"","hatirla":"true","cihazAdi":"PC"})",
                          R"({"kullanici":"Ayşe","sifre":null,"kod":"","hatirla":false,"cihazAdi":"PC"})"}) {
    SCOPED_TRACE(arg);
    auto c = cagir("giris_yap", arg);
    ASSERT_TRUE(c.has_value());
    ASSERT_FALSE(c->has_value());
    EXPECT_TRUE(c->error().starts_with(norel::arguman_hatasi(""))) << c->error();
  }
  EXPECT_TRUE(istekler().empty());
  EXPECT_EQ(jeton().oku(), "onceki-jeton");
}

TEST_F(GirisKomutlari, ArdArdaGirislerinHerBiriKendiYanitiniAlir) {
  hesap({.kullanici = "Ayşe", .sifre = "bir"});
  hesap({.kullanici = "Mehmet", .sifre = "iki"});
  std::promise<norel::Cevap> a, b;
  // The second call goes out without waiting for the first. Different names and passwords make an
  // answer handed to the wrong caller visible.
  cekirdek_->dagitici().dagit("giris_yap",
                              R"({"kullanici":"Ayşe","sifre":"bir","kod":"","hatirla":false,"cihazAdi":"PC"})",
                              [&](norel::Cevap c) { a.set_value(std::move(c)); });
  cekirdek_->dagitici().dagit("giris_yap",
                              R"({"kullanici":"Mehmet","sifre":"iki","kod":"","hatirla":false,"cihazAdi":"PC"})",
                              [&](norel::Cevap c) { b.set_value(std::move(c)); });
  EXPECT_EQ(a.get_future().get(), norel::Cevap(R"({"ok":true,"kullanici":"Ayşe","iki_adim":false,"hata":""})"));
  EXPECT_EQ(b.get_future().get(), norel::Cevap(R"({"ok":true,"kullanici":"Mehmet","iki_adim":false,"hata":""})"));
  // Each call sends its own request; neither is answered from the other's result.
  EXPECT_EQ(istekler().size(), 2u);
}

}  // namespace
