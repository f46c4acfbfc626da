#pragma once
// The service simulator (hizmet_benzetici) as a child process of a test:
// started on a free port of 127.0.0.1, scripted through its control API,
// stopped and reaped when the object goes away.
//
//   auto hizmet = destek::Benzetici::baslat();
//   ASSERT_TRUE(hizmet) << hizmet.error();
//   hizmet->hesap_ekle({.kullanici = "ayse", .sifre = "gizli123"});
//   destek::ortam_ayarla("RAZER_IVA", hizmet->taban());
//   ...
//   auto istekler = hizmet->istekler();
//
// On Windows (under Wine) the same Linux program is started from the Windows
// test: Wine runs a Unix program it is given, detached from the starter. It
// then ends when its standard input, one end of a loopback connection whose
// other end only the test holds, reaches its end: on the object's end, and
// however the test ends.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace destek {

template <class T>
using Sonuc = std::expected<T, std::string>;

class GeciciKlasor;

namespace ayrinti {
// The simulator's process as each system starts it; deleting it stops it.
struct BenzeticiSureci;
struct SureciDurdur {
  void operator()(BenzeticiSureci* surec) const;
};
}  // namespace ayrinti

struct BenzeticiAyari {
  bool demo = false;                     // built-in demo accounts and patch
  std::filesystem::path senaryo{};       // --senaryo FILE
  std::filesystem::path yama_klasoru{};  // --yama-klasoru DIR
  std::vector<std::string> ek_argumanlar{};
};

struct TestHesabi {
  std::string kullanici{};
  std::string sifre{};
  std::string kod{};                    // six-digit two-step code; empty: none
  std::string eposta{};                 // signs in as well when not empty
  std::vector<std::string> kurtarma{};  // one-time recovery codes
  bool dondur = false;                  // device sign-ins hand out a new key each time
  bool anahtar_ver = true;              // device registration issues a key
};

// A fault for the requests whose path is `yol` (or begins with it when
// `onek`), for the next `kez` of them or, without `kez`, for all.
// `tur`: "durum" (status `kod`, `govde`, `icerik_turu`), "govde" (200 with
// raw `govde`), "yavas" (`gecikme_ms`, then the normal answer), "kes" (no
// answer), "kes_ortasinda" (`bayt` bytes of the body, then a reset),
// "eksik" (full content-length, `bayt` bytes, then a normal close), "fazla"
// (`bayt` extra bytes, default 1024), "yanlis" (every byte changed, same
// length), "hiz" (`bayt_saniye`), "sonsuz" (200 with `govde` repeated
// without end; with `bayt`, that length is announced and sent), "yonlendir"
// (status `kod`, a 3xx, with `konum` as its Location), "aralik_yok" (a game
// file whole with 200 whatever Range asks; otherwise "Range: bytes=N-" gets
// 206 from byte N). `gecikme_ms` delays any kind.
struct TestArizasi {
  std::string yol{};
  std::string tur{};
  bool onek = false;
  std::optional<int> kez{};
  int kod = 500;
  std::string govde{};
  std::string icerik_turu{};  // default: text/html for "durum", application/json otherwise
  std::int64_t gecikme_ms = 0;
  std::optional<std::uint64_t> bayt{};
  std::uint64_t bayt_saniye = 0;
  std::optional<std::string> yontem{};  // only this method
  std::string konum{};                  // "yonlendir": the Location header
};

// A request as the simulator received it.
struct KayitliIstek {
  std::string yontem{};
  std::string yol{};
  std::string sorgu{};
  std::vector<std::pair<std::string, std::string>> basliklar{};  // small-letter names, in order
  std::string govde{};
  int yanit_kodu = 0;
  std::string yanit_govdesi{};  // small in-memory answers only
  std::string ariza{};          // fault kind applied, if any

  std::optional<std::string> baslik(std::string_view ad) const;
  std::size_t baslik_sayisi(std::string_view ad) const;
};

struct KayitliCihaz {
  std::string anahtar{};
  std::string kullanici{};
  std::string cihaz_adi{};
};

// One file of a patch: the list entry is made from the content.
struct YamaDosyasi {
  std::string ad{};      // `name` as written in the list
  std::string icerik{};  // served bytes; `size` and `md5` are computed from them
  std::string uid{};     // empty: made from the digest
  int silme = 0;         // `delete`
};

class Benzetici {
 public:
  static Sonuc<Benzetici> baslat(const BenzeticiAyari& ayar = {});

  Benzetici(Benzetici&& diger) noexcept;
  Benzetici& operator=(Benzetici&& diger) noexcept;
  Benzetici(const Benzetici&) = delete;
  Benzetici& operator=(const Benzetici&) = delete;
  ~Benzetici();

  std::uint16_t port() const { return port_; }
  std::string taban() const;        // "http://127.0.0.1:PORT"
  std::string yama_tabani() const;  // taban() + "/patch"
  // The process id on Linux; -1 under Wine, where the Unix program started
  // from a Windows program has no id of its own on either side.
  std::int64_t pid() const;
  // RAZER_IVA and VADEZ_IRAZ pointing at this simulator, for a launcher child.
  std::vector<std::pair<std::string, std::string>> ortam() const;

  Sonuc<void> hesap_ekle(const TestHesabi& hesap);
  Sonuc<void> cihaz_ekle(const KayitliCihaz& cihaz);
  Sonuc<std::vector<KayitliCihaz>> cihazlar();
  Sonuc<void> cihazlari_sil();

  // Patch list body served as is. `etag` absent: made from the body;
  // empty: no ETag header. Returns the tag served.
  Sonuc<std::string> yama_listesi(std::string_view govde, std::optional<std::string> etag = std::nullopt);
  Sonuc<void> dosya(std::string_view uid, std::string_view baytlar);
  Sonuc<void> dosya_yolu(std::string_view uid, const std::filesystem::path& yol);  // streamed from disk
  Sonuc<void> dosya_sil(std::string_view uid);
  // Files and list at once; returns the list text served.
  Sonuc<std::string> yama_kur(const std::vector<YamaDosyasi>& dosyalar);

  Sonuc<void> durum(std::string_view govde);
  Sonuc<void> haberler(std::string_view govde);

  Sonuc<void> ariza(const TestArizasi& ariza);
  Sonuc<void> arizalari_temizle();

  Sonuc<std::vector<KayitliIstek>> istekler();
  Sonuc<void> istekleri_temizle();

  // Any control request: answers the body of a 2xx, else an error.
  Sonuc<std::string> yonetim(std::string_view yontem, std::string_view yol, std::string_view govde = "",
                             std::string_view icerik_turu = "application/json");

 private:
  Benzetici() = default;
  void durdur();

  std::unique_ptr<GeciciKlasor> klasor_;
  std::uint16_t port_ = 0;
  // Last: it goes first, before the folder that holds its port file.
  std::unique_ptr<ayrinti::BenzeticiSureci, ayrinti::SureciDurdur> surec_;
};

// MD5 of the bytes as 32 lower-case hexadecimal digits.
std::string md5_onaltilik(std::string_view baytlar);

// The compact JSON patch list for these files, entries in order with all
// five members.
std::string yama_listesi_metni(const std::vector<YamaDosyasi>& dosyalar);

// Path of the simulator executable this library was built with (on Windows
// the Linux build's, as a Unix path).
std::filesystem::path benzetici_yolu();

}  // namespace destek
