// Protection as the launcher chooses it, in the two sessions a player may
// have: with a Secret Service on the session bus (suite GizliServis, run by
// gizli_servis_ile.sh inside dbus-run-session) and with no session bus at all
// (suite Oturumsuz). CTest runs each suite in its own process and session.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <algorithm>

#include "destek/gecici_ortam.hpp"
#include "kimlik/cihaz_kimligi.hpp"
#include "platform/linux/lnx.koruma.hpp"

namespace norel::test {
namespace {

namespace fs = std::filesystem;
namespace lnx = platform::lnx;

// Lookups find the launcher's item only if the schema name and both attribute names match the ones
// it was stored with; SECRET_SCHEMA_NONE makes the name part of the match. The static object is
// built once and outlives the calls that receive its address.
const SecretSchema* sema() {
  static const SecretSchema sema = [] {
    // Zeroed first, because libsecret reads the attribute list up to the first entry without a
    // name.
    SecretSchema s{};
    s.name = lnx::kGizliSema;
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"uygulama", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"amac", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &sema;
}

// What the Secret Service holds for `amac`, asked directly.
std::optional<std::string> gizli_deger(const std::string& amac) {
  GError* hata = nullptr;
  // The attributes are passed as name and value pairs, and the final nullptr ends the list.
  gchar* deger = secret_password_lookup_sync(sema(), nullptr, &hata, "uygulama", lnx::kGizliUygulama, "amac",
                                             amac.c_str(), nullptr);
  // A service error fails the test here, so that it cannot pass for "no such item", which is a
  // null result without an error.
  if (hata != nullptr) {
    ADD_FAILURE() << hata->message;
    g_error_free(hata);
    return std::nullopt;
  }
  if (deger == nullptr) return std::nullopt;
  std::string sonuc(deger);
  secret_password_free(deger);
  return sonuc;
}

// True means that an item was really removed. No error is collected, so a failed call and a
// missing item both give false.
bool gizli_sil(const std::string& amac) {
  return secret_password_clear_sync(sema(), nullptr, nullptr, "uygulama", lnx::kGizliUygulama, "amac", amac.c_str(),
                                    nullptr) == TRUE;
}

// Used as the purpose of the key, so tests that share one service do not share a key. It needs a
// running test, since there is no current test info outside one.
std::string test_adi() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// ---------------------------------------------------------------------------

using GizliServis = KullaniciOrtami;

TEST_F(GizliServis, AnahtarHizmetteTutulurVeGidisDonusCalisir) {
  const auto amac = test_adi();
  auto koruma = lnx::koruma_gizli_servis(amac);
  auto blob = koruma->koru(baytlar("çğış…"));
  ASSERT_TRUE(blob.has_value()) << "the Secret Service did not answer";
  EXPECT_EQ((*blob)[0], lnx::kBicimGizliServis);
  EXPECT_EQ(koruma->ac(*blob), baytlar("çğış…"));

  const auto deger = gizli_deger(amac);
  ASSERT_TRUE(deger.has_value());
  EXPECT_EQ(deger->size(), 64u);
  EXPECT_TRUE(std::all_of(deger->begin(), deger->end(), [](char c) { return std::isxdigit(c) != 0; }));
  EXPECT_FALSE(fs::exists(anahtar_dosyasi())) << "the key went to a file although the service answered";
}

TEST_F(GizliServis, AnahtarBirKezOlusturulurSonrakilerAyniAnahtariKullanir) {
  const auto amac = test_adi();
  auto blob = lnx::koruma_gizli_servis(amac)->koru(baytlar("ilk"));
  ASSERT_TRUE(blob.has_value());
  const auto deger = gizli_deger(amac);
  auto sonraki = lnx::koruma_gizli_servis(amac);
  ASSERT_TRUE(sonraki->koru(baytlar("ikinci")).has_value());
  // A second object must find the stored key and leave it alone; replacing it would make every
  // earlier blob unreadable, which the next line checks with the first one.
  EXPECT_EQ(gizli_deger(amac), deger);
  EXPECT_EQ(sonraki->ac(*blob), baytlar("ilk"));
}

TEST_F(GizliServis, BaskaKullaniciVeBozukBlobAcilmaz) {
  const auto amac = test_adi();
  auto blob = lnx::koruma_gizli_servis(amac)->koru(baytlar("çğış"));
  ASSERT_TRUE(blob.has_value());
  // The purpose, and so the stored key, is the same here; the different user id alone must keep
  // the blob closed.
  EXPECT_FALSE(lnx::koruma_gizli_servis(amac, ::getuid() + 1)->ac(*blob).has_value());
  // One flipped bit is tried right after the format byte, in the middle and in the last byte. Byte
  // 0 is left out because it names the format and is not part of this check.
  for (std::size_t konum : {std::size_t{1}, blob->size() / 2, blob->size() - 1}) {
    auto bozuk = *blob;
    bozuk[konum] ^= 0x01;
    EXPECT_FALSE(lnx::koruma_gizli_servis(amac)->ac(bozuk).has_value()) << konum;
  }
}

TEST_F(GizliServis, HizmettekiAnahtarSilinirseBlobAcilmazVeAcmakAnahtarUretmez) {
  const auto amac = test_adi();
  auto koruma = lnx::koruma_gizli_servis(amac);
  auto blob = koruma->koru(baytlar("x"));
  ASSERT_TRUE(blob.has_value());
  ASSERT_TRUE(gizli_sil(amac));
  // The same object made the blob a moment ago, so a key remembered in memory would still open it;
  // the service has to be asked again. Opening must not store a new key either, as that would hide
  // the loss.
  EXPECT_FALSE(koruma->ac(*blob).has_value());
  EXPECT_FALSE(gizli_deger(amac).has_value());
}

TEST_F(GizliServis, VarsayilanKorumaHizmetiSecerDosyaBlobunuDaAcar) {
  auto varsayilan = platform::koruma_varsayilan();
  auto blob = varsayilan->koru(baytlar("çğış"));
  ASSERT_TRUE(blob.has_value());
  EXPECT_EQ((*blob)[0], lnx::kBicimGizliServis);
  // Checked before the file protection is used below, because that one needs the key file.
  EXPECT_FALSE(fs::exists(anahtar_dosyasi()));
  EXPECT_EQ(varsayilan->ac(*blob), baytlar("çğış"));

  // A blob made in an earlier session without the service still opens.
  auto dosyadan = lnx::koruma_dosya(anahtar_dosyasi())->koru(baytlar("eski oturum"));
  ASSERT_TRUE(dosyadan.has_value());
  EXPECT_EQ(varsayilan->ac(*dosyadan), baytlar("eski oturum"));
}

TEST_F(GizliServis, CihazKimligiVarsayilanKorumaylaSaklanir) {
  kimlik::CihazKimligi depo;
  ASSERT_TRUE(depo.kaydet("çğış…ÇĞİŞÖÜ").has_value());
  EXPECT_EQ(depo.oku(), "çğış…ÇĞİŞÖÜ");
  const auto icerik = dosya_icerigi(uygulama() / "cihaz.bin");
  // Stops the test before icerik[0] would read from an empty buffer.
  ASSERT_FALSE(icerik.empty());
  EXPECT_EQ(icerik[0], lnx::kBicimGizliServis);
  depo.sil();
  EXPECT_FALSE(depo.var());
}

// ---------------------------------------------------------------------------

class Oturumsuz : public KullaniciOrtami {
 protected:
  // No bus address, no display to start one from, and a runtime folder
  // without a bus socket.
  OrtamDegiskeni adres_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  OrtamDegiskeni ekran_{"DISPLAY", std::nullopt};
  // kok_ belongs to the base class, which is constructed before these members, so its path is
  // ready here.
  OrtamDegiskeni calisma_{"XDG_RUNTIME_DIR", (kok_.yol()).string()};
};

TEST_F(Oturumsuz, GizliServisYanitVermez) {
  EXPECT_FALSE(lnx::koruma_gizli_servis(test_adi())->koru(baytlar("x")).has_value());
}

TEST_F(Oturumsuz, VarsayilanKorumaAnahtarDosyasinaDoner) {
  auto varsayilan = platform::koruma_varsayilan();
  auto blob = varsayilan->koru(baytlar("çğış…"));
  ASSERT_TRUE(blob.has_value());
  EXPECT_EQ((*blob)[0], lnx::kBicimDosya);
  EXPECT_EQ(varsayilan->ac(*blob), baytlar("çğış…"));
  ASSERT_TRUE(fs::is_regular_file(anahtar_dosyasi()));
  EXPECT_EQ(izinler(anahtar_dosyasi()), 0600u);

  // A blob that names the Secret Service cannot be opened without it.
  auto hizmetli = *blob;
  // Only the format byte changes and the rest is still a valid file blob, so this shows that the
  // byte alone picks the protection and that there is no second try with the file key.
  hizmetli[0] = lnx::kBicimGizliServis;
  EXPECT_FALSE(varsayilan->ac(hizmetli).has_value());
}

TEST_F(Oturumsuz, CihazKimligiAnahtarDosyasiylaSaklanirAnahtarCihazDosyasininYanindaDurmaz) {
  kimlik::CihazKimligi depo;
  ASSERT_TRUE(depo.kaydet("çğış…ÇĞİŞÖÜ").has_value());
  EXPECT_EQ(depo.oku(), "çğış…ÇĞİŞÖÜ");
  const auto cihaz = uygulama() / "cihaz.bin";
  EXPECT_EQ(dosya_icerigi(cihaz)[0], lnx::kBicimDosya);
  ASSERT_TRUE(fs::exists(anahtar_dosyasi()));
  // Canonical paths are compared so that a symbolic link or another spelling cannot make one
  // folder look like two.
  EXPECT_NE(fs::canonical(anahtar_dosyasi().parent_path()), fs::canonical(cihaz.parent_path()));
  for (const auto& girdi : fs::directory_iterator(uygulama())) EXPECT_EQ(girdi.path().filename(), "cihaz.bin");
  const auto anahtar = dosya_icerigi(anahtar_dosyasi());
  const auto icerik = dosya_icerigi(cihaz);
  // The raw key must not occur inside the blob. An empty key file would fail as well, since
  // std::search finds an empty sequence at the beginning.
  EXPECT_EQ(std::search(icerik.begin(), icerik.end(), anahtar.begin(), anahtar.end()), icerik.end());
}

// ---------------------------------------------------------------------------
// A Secret Service that takes every request and never answers (run inside a
// bare dbus-run-session): the launcher gives up after its time limit instead
// of waiting for the bus's own 25-second limit, and falls back to the file.

class SessizHizmet : public KullaniciOrtami {
 protected:
  // The test process itself plays the silent service. The filter goes in before the name is
  // requested, so no call can arrive unfiltered, and it runs on GDBus's worker thread, so it works
  // while the test thread is blocked in a call.
  void SetUp() override {
    GError* hata = nullptr;
    baglanti_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &hata);
    ASSERT_NE(baglanti_, nullptr) << (hata ? hata->message : "");
    filtre_ = g_dbus_connection_add_filter(
        baglanti_,
        [](GDBusConnection*, GDBusMessage* ileti, gboolean gelen, gpointer) -> GDBusMessage* {
          const char* yol = g_dbus_message_get_path(ileti);
          // Only incoming calls are dropped: GLib shares one session connection within the
          // process, so requests going out to the same path may pass through this filter too.
          if (gelen && g_dbus_message_get_message_type(ileti) == G_DBUS_MESSAGE_TYPE_METHOD_CALL && yol != nullptr &&
              g_str_has_prefix(yol, "/org/freedesktop/secrets")) {
            // The filter owns the message it is given, so it must release it when it returns null
            // instead of passing it on.
            g_object_unref(ileti);  // swallowed: no reply ever goes back
            return nullptr;
          }
          return ileti;
        },
        nullptr, nullptr);
    GVariant* yanit = g_dbus_connection_call_sync(
        baglanti_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.secrets", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &hata);
    ASSERT_NE(yanit, nullptr) << (hata ? hata->message : "");
    guint sonuc = 0;
    g_variant_get(yanit, "(u)", &sonuc);
    g_variant_unref(yanit);
    // 1 is the bus's answer that this connection now owns the name.
    ASSERT_EQ(sonuc, 1u) << "another program owns the Secret Service name";
  }
  // GoogleTest also runs this after a failed assertion in SetUp, when there may be no connection.
  // The filter is removed explicitly because the shared connection can outlive this reference.
  void TearDown() override {
    if (baglanti_ != nullptr) {
      g_dbus_connection_remove_filter(baglanti_, filtre_);
      g_object_unref(baglanti_);
    }
  }

  GDBusConnection* baglanti_ = nullptr;
  guint filtre_ = 0;
};

TEST_F(SessizHizmet, SureDolunecaVazgecerVarsayilanDosyayaDoner) {
  EXPECT_FALSE(
      lnx::koruma_gizli_servis(test_adi(), ::getuid(), std::chrono::milliseconds(200))->koru(baytlar("x")).has_value());
  // No limit is passed here, so this part runs with the launcher's own default.
  auto varsayilan = platform::koruma_varsayilan();
  auto blob = varsayilan->koru(baytlar("çğış"));
  ASSERT_TRUE(blob.has_value());
  EXPECT_EQ((*blob)[0], lnx::kBicimDosya);
  EXPECT_EQ(varsayilan->ac(*blob), baytlar("çğış"));
  EXPECT_TRUE(fs::is_regular_file(anahtar_dosyasi()));
}

}  // namespace
}  // namespace norel::test
