#include "platform/linux/lnx.koruma.hpp"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/klasor.hpp"
#include "platform/linux/lnx.dosya.hpp"
#include "platform/linux/lnx.klasor.hpp"

namespace norel::platform {

void bellegi_temizle(void* bellek, std::size_t uzunluk) {
  if (bellek != nullptr && uzunluk > 0) OPENSSL_cleanse(bellek, uzunluk);
}

namespace lnx {

namespace {

// ---------------------------------------------------------------------------
// Secret bytes live in OpenSSL's secure heap (where one is set up) and are
// wiped when released.

struct GuvenliBirak {
  std::size_t uzunluk;
  void operator()(unsigned char* bellek) const { OPENSSL_secure_clear_free(bellek, uzunluk); }
};
using GizliBellek = std::unique_ptr<unsigned char[], GuvenliBirak>;

GizliBellek gizli_bellek(std::size_t uzunluk) {
  return GizliBellek(static_cast<unsigned char*>(OPENSSL_secure_zalloc(uzunluk)), GuvenliBirak{uzunluk});
}

// The 32-byte key; empty when it could not be had.
using Anahtar = GizliBellek;

Anahtar rastgele_anahtar() {
  auto anahtar = gizli_bellek(kAnahtarUzunlugu);
  if (!anahtar || RAND_priv_bytes(anahtar.get(), kAnahtarUzunlugu) != 1) return {};
  return anahtar;
}

// ---------------------------------------------------------------------------
// The blob.

struct SifreBaglamiBirak {
  void operator()(EVP_CIPHER_CTX* baglam) const { EVP_CIPHER_CTX_free(baglam); }
};
using SifreBaglami = std::unique_ptr<EVP_CIPHER_CTX, SifreBaglamiBirak>;

constexpr std::size_t kBasUzunlugu = 1 + kNonceUzunlugu;

std::array<unsigned char, 5> ek_veri(unsigned char bicim, uid_t kullanici) {
  const auto u = static_cast<std::uint32_t>(kullanici);
  return {bicim, static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16),
          static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
}

std::optional<Baytlar> sifrele(const unsigned char* anahtar, unsigned char bicim, uid_t kullanici,
                               std::span<const unsigned char> acik) {
  Baytlar blob(kBasUzunlugu + acik.size() + kEtiketUzunlugu);
  blob[0] = bicim;
  unsigned char* nonce = blob.data() + 1;
  unsigned char* sifreli = blob.data() + kBasUzunlugu;
  if (RAND_bytes(nonce, kNonceUzunlugu) != 1) return std::nullopt;

  SifreBaglami baglam(EVP_CIPHER_CTX_new());
  if (!baglam) return std::nullopt;
  const auto ek = ek_veri(bicim, kullanici);
  int uzunluk = 0;
  if (EVP_EncryptInit_ex(baglam.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(baglam.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceUzunlugu, nullptr) != 1 ||
      EVP_EncryptInit_ex(baglam.get(), nullptr, nullptr, anahtar, nonce) != 1 ||
      EVP_EncryptUpdate(baglam.get(), nullptr, &uzunluk, ek.data(), ek.size()) != 1) {
    return std::nullopt;
  }
  if (!acik.empty() &&
      EVP_EncryptUpdate(baglam.get(), sifreli, &uzunluk, acik.data(), static_cast<int>(acik.size())) != 1) {
    return std::nullopt;
  }
  if (EVP_EncryptFinal_ex(baglam.get(), sifreli + acik.size(), &uzunluk) != 1 ||
      EVP_CIPHER_CTX_ctrl(baglam.get(), EVP_CTRL_GCM_GET_TAG, kEtiketUzunlugu, sifreli + acik.size()) != 1) {
    return std::nullopt;
  }
  return blob;
}

std::optional<Baytlar> coz(const unsigned char* anahtar, uid_t kullanici, std::span<const unsigned char> blob) {
  if (blob.size() < kBasUzunlugu + kEtiketUzunlugu) return std::nullopt;
  const unsigned char* nonce = blob.data() + 1;
  const auto sifreli = blob.subspan(kBasUzunlugu, blob.size() - kBasUzunlugu - kEtiketUzunlugu);
  Baytlar etiket(blob.end() - kEtiketUzunlugu, blob.end());

  SifreBaglami baglam(EVP_CIPHER_CTX_new());
  if (!baglam) return std::nullopt;
  const auto ek = ek_veri(blob[0], kullanici);
  int uzunluk = 0;
  if (EVP_DecryptInit_ex(baglam.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(baglam.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceUzunlugu, nullptr) != 1 ||
      EVP_DecryptInit_ex(baglam.get(), nullptr, nullptr, anahtar, nonce) != 1 ||
      EVP_DecryptUpdate(baglam.get(), nullptr, &uzunluk, ek.data(), ek.size()) != 1) {
    return std::nullopt;
  }
  Baytlar acik(sifreli.size());
  auto vazgec = [&] {
    bellegi_temizle(acik.data(), acik.size());
    return std::nullopt;
  };
  if (!sifreli.empty() &&
      EVP_DecryptUpdate(baglam.get(), acik.data(), &uzunluk, sifreli.data(), static_cast<int>(sifreli.size())) != 1) {
    return vazgec();
  }
  if (EVP_CIPHER_CTX_ctrl(baglam.get(), EVP_CTRL_GCM_SET_TAG, kEtiketUzunlugu, etiket.data()) != 1 ||
      EVP_DecryptFinal_ex(baglam.get(), acik.data() + acik.size(), &uzunluk) != 1) {
    return vazgec();
  }
  return acik;
}

// ---------------------------------------------------------------------------
// Where the key lives.

class AnahtarKaynagi {
 public:
  virtual ~AnahtarKaynagi() = default;
  virtual unsigned char bicim() const = 0;
  // The user's key; made and kept first when `olustur` is true and there is
  // none yet. Empty when it cannot be had.
  virtual Anahtar al(bool olustur) const = 0;
};

class AesKoruma final : public Koruma {
 public:
  AesKoruma(std::unique_ptr<AnahtarKaynagi> kaynak, uid_t kullanici)
      : kaynak_(std::move(kaynak)), kullanici_(kullanici) {}

  std::optional<Baytlar> koru(std::span<const unsigned char> acik) const override {
    auto anahtar = kaynak_->al(true);
    if (!anahtar) return std::nullopt;
    return sifrele(anahtar.get(), kaynak_->bicim(), kullanici_, acik);
  }

  std::optional<Baytlar> ac(std::span<const unsigned char> korunmus) const override {
    if (korunmus.empty() || korunmus[0] != kaynak_->bicim()) return std::nullopt;
    auto anahtar = kaynak_->al(false);
    if (!anahtar) return std::nullopt;
    return coz(anahtar.get(), kullanici_, korunmus);
  }

 private:
  std::unique_ptr<AnahtarKaynagi> kaynak_;
  uid_t kullanici_;
};

// ---------------------------------------------------------------------------
// The key file.

// What reading the key file found besides a key.
enum class AnahtarDosyasi {
  yok,           // no file: a key may be made
  kullanilamaz,  // a link, a folder, a wrong size: never replaced, since
                 // blobs made with it would be lost for good
  guvenilmez,    // another owner's file, or one that others could read: the
                 // key may be known to someone else, so a fresh one replaces it
};

// Takes the lock beside the key that serialises making and replacing it
// between launchers of this user; held while the descriptor lives.
Tanitici koruma_kilidi(const std::filesystem::path& klasor) {
  if (!ozel_klasor_olustur(klasor)) return {};
  Tanitici tanitici(::open((klasor / "koruma.kilit").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!tanitici) return {};
  while (::flock(fd(tanitici), LOCK_EX) != 0) {
    if (errno != EINTR) return {};
  }
  return tanitici;
}

// Reads the 32 raw bytes; when there is no key, `durum` says why.
Anahtar anahtar_dosyasini_oku(const std::filesystem::path& yol, AnahtarDosyasi& durum) {
  durum = AnahtarDosyasi::kullanilamaz;
  Tanitici tanitici(::open(yol.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!tanitici) {
    if (errno == ENOENT) durum = AnahtarDosyasi::yok;
    return {};
  }
  struct stat bilgi {};
  if (::fstat(fd(tanitici), &bilgi) != 0 || !S_ISREG(bilgi.st_mode) ||
      bilgi.st_size != static_cast<off_t>(kAnahtarUzunlugu)) {
    return {};
  }
  if (bilgi.st_uid != ::geteuid() || (bilgi.st_mode & 077) != 0) {
    durum = AnahtarDosyasi::guvenilmez;
    return {};
  }
  // Bits the owner alone holds (0400, 0700) let nobody else in: set them
  // back to what the file was made with and keep the key.
  if ((bilgi.st_mode & 0777) != 0600) ::fchmod(fd(tanitici), 0600);
  auto anahtar = gizli_bellek(kAnahtarUzunlugu);
  if (!anahtar) return {};
  std::size_t okunan = 0;
  while (okunan < kAnahtarUzunlugu) {
    const ssize_t n = ::read(fd(tanitici), anahtar.get() + okunan, kAnahtarUzunlugu - okunan);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    okunan += static_cast<std::size_t>(n);
  }
  return anahtar;
}

// Writes a new key to a private temporary file and puts it under the final
// name: with link(), which fails when the name exists, so when two launchers
// race the first one's key wins and the other reads it; or, to replace an
// untrusted file, with rename() under the lock. Either way the final name
// only ever shows a complete key.
Anahtar anahtar_dosyasini_olustur(const std::filesystem::path& yol, bool degistir) {
  const auto klasor = yol.parent_path();
  if (!ozel_klasor_olustur(klasor)) return {};
  auto anahtar = rastgele_anahtar();
  if (!anahtar) return {};

  std::string gecici = (klasor / ("." + yol.filename().string() + ".XXXXXX")).string();
  Tanitici tanitici(::mkostemp(gecici.data(), O_CLOEXEC));
  if (!tanitici) return {};
  bool tamam = ::fchmod(fd(tanitici), 0600) == 0 &&
               hepsini_yaz(tanitici, std::span<const unsigned char>(anahtar.get(), kAnahtarUzunlugu)) &&
               diske_yaz(tanitici) && tanitici.kapat();
  int baglanti_hatasi = 0;
  if (tamam) {
    const int sonuc = degistir ? ::rename(gecici.c_str(), yol.c_str()) : ::link(gecici.c_str(), yol.c_str());
    if (sonuc != 0) baglanti_hatasi = errno;
  }
  ::unlink(gecici.c_str());
  if (!tamam) return {};
  if (baglanti_hatasi == EEXIST) {
    AnahtarDosyasi durum{};
    return anahtar_dosyasini_oku(yol, durum);
  }
  if (baglanti_hatasi != 0) return {};
  Tanitici klasor_tanitici(::open(klasor.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (klasor_tanitici) ::fsync(fd(klasor_tanitici));
  return anahtar;
}

// Replaces an untrusted key file with a fresh key. Blobs made with the old
// key (the device key in cihaz.bin) can no longer be opened: the player signs
// in once more, and the new device key is kept under a key nobody else saw.
Anahtar anahtar_dosyasini_yenile(const std::filesystem::path& yol) {
  auto kilit = koruma_kilidi(yol.parent_path());
  if (!kilit) return {};
  // Another launcher may have replaced it while this one waited.
  AnahtarDosyasi durum{};
  if (auto anahtar = anahtar_dosyasini_oku(yol, durum)) return anahtar;
  if (durum == AnahtarDosyasi::kullanilamaz) return {};
  std::fprintf(stderr,
               "Koruma anahtarı dosyası reddedildi (başka bir kullanıcının ya da başkalarınca okunabilir): %s; "
               "yeni anahtar oluşturuluyor\n",
               yol.c_str());
  return anahtar_dosyasini_olustur(yol, true);
}

class DosyaKaynagi final : public AnahtarKaynagi {
 public:
  explicit DosyaKaynagi(std::filesystem::path yol) : yol_(std::move(yol)) {}
  unsigned char bicim() const override { return kBicimDosya; }
  Anahtar al(bool olustur) const override {
    AnahtarDosyasi durum{};
    auto anahtar = anahtar_dosyasini_oku(yol_, durum);
    if (anahtar || !olustur) return anahtar;
    if (durum == AnahtarDosyasi::yok) return anahtar_dosyasini_olustur(yol_, false);
    if (durum == AnahtarDosyasi::guvenilmez) return anahtar_dosyasini_yenile(yol_);
    return {};
  }

 private:
  std::filesystem::path yol_;
};

// ---------------------------------------------------------------------------
// The Secret Service.

struct BaglamBirak {
  void operator()(GMainContext* baglam) const {
    g_main_context_pop_thread_default(baglam);
    g_main_context_unref(baglam);
  }
};
struct NesneBirak {
  void operator()(gpointer nesne) const { g_object_unref(nesne); }
};
struct KaynakBirak {
  void operator()(GSource* kaynak) const {
    g_source_destroy(kaynak);
    g_source_unref(kaynak);
  }
};
struct HataBirak {
  void operator()(GError* hata) const { g_error_free(hata); }
};
struct SozlukBirak {
  void operator()(GHashTable* sozluk) const { g_hash_table_unref(sozluk); }
};
struct ParolaBirak {
  void operator()(gchar* parola) const { secret_password_free(parola); }
};
using Parola = std::unique_ptr<gchar, ParolaBirak>;

const SecretSchema* sema() {
  static const SecretSchema sema = [] {
    SecretSchema s{};
    s.name = kGizliSema;
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"uygulama", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"amac", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &sema;
}

// One request to the service, run on a main context of its own and cancelled
// when it takes longer than `sure`.
struct Istek {
  bool bitti = false;
  Parola parola;
  bool kaydedildi = false;
  std::unique_ptr<GError, HataBirak> hata;
};

template <class Baslat>
void sureli_calistir(std::chrono::milliseconds sure, Istek& istek, Baslat baslat) {
  std::unique_ptr<GMainContext, BaglamBirak> baglam(g_main_context_new());
  g_main_context_push_thread_default(baglam.get());
  std::unique_ptr<GCancellable, NesneBirak> iptal(g_cancellable_new());
  baslat(iptal.get());
  std::unique_ptr<GSource, KaynakBirak> zamanlayici(g_timeout_source_new(static_cast<guint>(sure.count())));
  g_source_set_callback(
      zamanlayici.get(),
      [](gpointer veri) -> gboolean {
        g_cancellable_cancel(static_cast<GCancellable*>(veri));
        return G_SOURCE_REMOVE;
      },
      iptal.get(), nullptr);
  g_source_attach(zamanlayici.get(), baglam.get());
  // A cancelled request still finishes through its callback.
  while (!istek.bitti) g_main_context_iteration(baglam.get(), TRUE);
}

enum class Arama { bulundu, yok, ulasilamadi };

int onaltilik_deger(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class GizliServisKaynagi final : public AnahtarKaynagi {
 public:
  GizliServisKaynagi(std::string amac, std::chrono::milliseconds sure) : amac_(std::move(amac)), sure_(sure) {}

  unsigned char bicim() const override { return kBicimGizliServis; }

  Anahtar al(bool olustur) const override {
    Anahtar anahtar;
    auto arama = ara(anahtar);
    if (arama != Arama::yok || !olustur) return anahtar;
    // Two launchers of this user creating the key at the same moment would
    // each store their own and one of them would lose its blobs: a lock file
    // beside the fallback key lets one of them create it.
    auto yol = anahtar_dosyasi_yolu();
    auto kilit = yol ? koruma_kilidi(yol->parent_path()) : Tanitici();
    arama = ara(anahtar);
    if (arama != Arama::yok) return anahtar;
    auto yeni = rastgele_anahtar();
    if (!yeni || !kaydet(yeni.get())) return {};
    return yeni;
  }

 private:
  std::unique_ptr<GHashTable, SozlukBirak> nitelikler() const {
    return std::unique_ptr<GHashTable, SozlukBirak>(
        secret_attributes_build(sema(), "uygulama", kGizliUygulama, "amac", amac_.c_str(), nullptr));
  }

  Arama ara(Anahtar& anahtar) const {
    anahtar.reset();
    Istek istek;
    auto nitelik = nitelikler();
    sureli_calistir(sure_, istek, [&](GCancellable* iptal) {
      secret_password_lookupv(
          sema(), nitelik.get(), iptal,
          [](GObject*, GAsyncResult* sonuc, gpointer veri) {
            auto* i = static_cast<Istek*>(veri);
            GError* hata = nullptr;
            i->parola.reset(secret_password_lookup_finish(sonuc, &hata));
            i->hata.reset(hata);
            i->bitti = true;
          },
          &istek);
    });
    if (istek.hata) return Arama::ulasilamadi;
    if (!istek.parola) return Arama::yok;
    // The secret is the key in 64 hexadecimal digits; anything else is not
    // ours to replace.
    const char* metin = istek.parola.get();
    if (std::strlen(metin) != 2 * kAnahtarUzunlugu) return Arama::ulasilamadi;
    anahtar = gizli_bellek(kAnahtarUzunlugu);
    if (!anahtar) return Arama::ulasilamadi;
    for (std::size_t i = 0; i < kAnahtarUzunlugu; ++i) {
      const int yuksek = onaltilik_deger(metin[2 * i]);
      const int dusuk = onaltilik_deger(metin[2 * i + 1]);
      if (yuksek < 0 || dusuk < 0) {
        anahtar.reset();
        return Arama::ulasilamadi;
      }
      anahtar[i] = static_cast<unsigned char>(yuksek * 16 + dusuk);
    }
    return Arama::bulundu;
  }

  bool kaydet(const unsigned char* anahtar) const {
    static constexpr char kRakamlar[] = "0123456789abcdef";
    auto metin = gizli_bellek(2 * kAnahtarUzunlugu + 1);
    if (!metin) return false;
    for (std::size_t i = 0; i < kAnahtarUzunlugu; ++i) {
      metin[2 * i] = static_cast<unsigned char>(kRakamlar[anahtar[i] >> 4]);
      metin[2 * i + 1] = static_cast<unsigned char>(kRakamlar[anahtar[i] & 0xf]);
    }
    Istek istek;
    auto nitelik = nitelikler();
    sureli_calistir(sure_, istek, [&](GCancellable* iptal) {
      secret_password_storev(
          sema(), nitelik.get(), SECRET_COLLECTION_DEFAULT, "Norel Vivoze cihaz koruma anahtarı",
          reinterpret_cast<const gchar*>(metin.get()), iptal,
          [](GObject*, GAsyncResult* sonuc, gpointer veri) {
            auto* i = static_cast<Istek*>(veri);
            GError* hata = nullptr;
            i->kaydedildi = secret_password_store_finish(sonuc, &hata) == TRUE;
            i->hata.reset(hata);
            i->bitti = true;
          },
          &istek);
    });
    return istek.kaydedildi && !istek.hata;
  }

  std::string amac_;
  std::chrono::milliseconds sure_;
};

// ---------------------------------------------------------------------------
// The launcher's own choice: the Secret Service when it answers, the key file
// otherwise; a blob is opened where its format byte says its key lives.

class VarsayilanKoruma final : public Koruma {
 public:
  VarsayilanKoruma(std::unique_ptr<Koruma> gizli, std::unique_ptr<Koruma> dosya)
      : gizli_(std::move(gizli)), dosya_(std::move(dosya)) {}

  std::optional<Baytlar> koru(std::span<const unsigned char> acik) const override {
    if (auto blob = gizli_->koru(acik)) return blob;
    if (dosya_) return dosya_->koru(acik);
    return std::nullopt;
  }

  std::optional<Baytlar> ac(std::span<const unsigned char> korunmus) const override {
    if (korunmus.empty()) return std::nullopt;
    if (korunmus[0] == kBicimGizliServis) return gizli_->ac(korunmus);
    if (korunmus[0] == kBicimDosya && dosya_) return dosya_->ac(korunmus);
    return std::nullopt;
  }

 private:
  std::unique_ptr<Koruma> gizli_;
  std::unique_ptr<Koruma> dosya_;
};

}  // namespace

std::optional<std::filesystem::path> anahtar_dosyasi_yolu() {
  auto kok = yerel_veri_klasoru();
  if (!kok) return std::nullopt;
  return *kok / kUygulamaKlasoruAdi / "koruma.anahtar";
}

std::unique_ptr<Koruma> koruma_gizli_servis(std::string amac, uid_t kullanici, std::chrono::milliseconds sure) {
  return std::make_unique<AesKoruma>(std::make_unique<GizliServisKaynagi>(std::move(amac), sure), kullanici);
}

std::unique_ptr<Koruma> koruma_dosya(std::filesystem::path anahtar_dosyasi, uid_t kullanici) {
  return std::make_unique<AesKoruma>(std::make_unique<DosyaKaynagi>(std::move(anahtar_dosyasi)), kullanici);
}

}  // namespace lnx

std::unique_ptr<Koruma> koruma_varsayilan() {
  auto yol = lnx::anahtar_dosyasi_yolu();
  return std::make_unique<lnx::VarsayilanKoruma>(lnx::koruma_gizli_servis(), yol ? lnx::koruma_dosya(*yol) : nullptr);
}

}  // namespace norel::platform
