#include "butunluk/ozet.hpp"

#include <memory>
#include <mutex>
#include <vector>

#include "ortak/yol.hpp"

namespace norel::butunluk {

namespace {

constexpr std::size_t kParcaBoyu = 1024 * 1024;
// No file reaches this size: the read goes on to the end the system reports.
constexpr std::uint64_t kBoyutBilinmiyor = ~std::uint64_t{0};

std::string hata_metni(std::string_view yol, std::string_view metin) {
  return std::string(yol) + ": " + std::string(metin);
}

// A read buffer and an MD5 engine, reused from file to file: a scan of many
// small files would otherwise spend much of its time allocating a fresh
// megabyte and setting up an engine for every file. They are kept in a
// shared pool rather than per thread: MinGW destroys a thread_local object
// only after the thread's emulated TLS block is freed.
struct Okuyucu {
  std::unique_ptr<unsigned char[]> tampon = std::make_unique_for_overwrite<unsigned char[]>(kParcaBoyu);
  norel::platform::Md5 md5;
};

class OkuyucuHavuzu {
 public:
  std::unique_ptr<Okuyucu> al() {
    const std::lock_guard kilit(kilit_);
    if (bos_.empty()) return std::make_unique<Okuyucu>();
    auto o = std::move(bos_.back());
    bos_.pop_back();
    return o;
  }
  void geri_ver(std::unique_ptr<Okuyucu> o) {
    const std::lock_guard kilit(kilit_);
    bos_.push_back(std::move(o));
  }

 private:
  std::mutex kilit_;
  std::vector<std::unique_ptr<Okuyucu>> bos_;
};

OkuyucuHavuzu& okuyucu_havuzu() {
  static OkuyucuHavuzu havuz;
  return havuz;
}

// The digest of a file opened for reading, up to its end, with `okuyucu`'s
// buffer and engine; with a known size, a short read that reaches it is
// taken as the end (a regular file's read ends short only there). Errors
// name `yol`. After an error the engine may hold part of a file: false
// then, and the caller drops it.
ortak::Sonuc<HamOzet> okuyucuyla_oku(Okuyucu& okuyucu, const norel::platform::Tanitici& dosya, std::uint64_t boyut,
                                     std::string_view yol, const std::stop_token& durdurma, bool& saglam) {
  saglam = false;
  unsigned char* const tampon = okuyucu.tampon.get();
  std::uint64_t toplam = 0;
  for (;;) {
    if (durdurma.stop_requested()) return ortak::hata(std::string(ortak::kDurduruldu));
    const auto okunan = norel::platform::oku(dosya, std::span(tampon, kParcaBoyu));
    if (!okunan) return ortak::hata(hata_metni(yol, okunan.error()));
    if (*okunan == 0) break;
    okuyucu.md5.ekle(std::span(tampon, *okunan));
    toplam += *okunan;
    if (*okunan < kParcaBoyu && toplam == boyut) break;
  }
  auto ozet = okuyucu.md5.bitir();
  if (!ozet) return ortak::hata(hata_metni(yol, ozet.error()));
  saglam = true;
  return *ozet;
}

// The same with a reader from the pool. Only an engine that finished its
// file goes back to the pool.
ortak::Sonuc<HamOzet> ozet_oku(const norel::platform::Tanitici& dosya, std::uint64_t boyut, std::string_view yol,
                               const std::stop_token& durdurma = {}) {
  auto okuyucu = okuyucu_havuzu().al();
  bool saglam = false;
  auto ozet = okuyucuyla_oku(*okuyucu, dosya, boyut, yol, durdurma, saglam);
  if (saglam) okuyucu_havuzu().geri_ver(std::move(okuyucu));
  return ozet;
}

ortak::Sonuc<std::string> metin_olarak(ortak::Sonuc<HamOzet> ozet) {
  if (!ozet) return ortak::hata(std::move(ozet.error()));
  const OzetMetni m = ozet_metni(*ozet);
  return std::string(m.data(), m.size());
}

ortak::Sonuc<std::string> acik_dosya_ozeti(norel::platform::YolSonucu<norel::platform::Tanitici> acilan,
                                           std::string_view yol, const std::stop_token& durdurma = {}) {
  if (!acilan) return ortak::hata(hata_metni(yol, acilan.error().metin));
  return metin_olarak(ozet_oku(*acilan, kBoyutBilinmiyor, yol, durdurma));
}

}  // namespace

OzetMetni ozet_metni(const HamOzet& ozet) {
  static constexpr char onaltilik[] = "0123456789abcdef";
  OzetMetni metin;
  for (std::size_t i = 0; i < ozet.size(); ++i) {
    metin[2 * i] = onaltilik[ozet[i] >> 4];
    metin[2 * i + 1] = onaltilik[ozet[i] & 0x0f];
  }
  return metin;
}

ortak::Sonuc<HamOzet> acik_dosya_ozeti(const norel::platform::Tanitici& dosya, std::uint64_t boyut,
                                       std::string_view yol, const std::stop_token& durdurma) {
  return ozet_oku(dosya, boyut, yol, durdurma);
}

struct OzetOkuyucusu::Durum {
  std::unique_ptr<Okuyucu> okuyucu = okuyucu_havuzu().al();
};

OzetOkuyucusu::OzetOkuyucusu() : d_(std::make_unique<Durum>()) {}

// A reader in good order goes back to the pool for the next scan.
OzetOkuyucusu::~OzetOkuyucusu() {
  if (d_->okuyucu) okuyucu_havuzu().geri_ver(std::move(d_->okuyucu));
}

ortak::Sonuc<HamOzet> OzetOkuyucusu::oku(const norel::platform::Tanitici& dosya, std::uint64_t boyut,
                                         std::string_view yol, const std::stop_token& durdurma) {
  if (!d_->okuyucu) d_->okuyucu = std::make_unique<Okuyucu>();
  bool saglam = false;
  auto ozet = okuyucuyla_oku(*d_->okuyucu, dosya, boyut, yol, durdurma, saglam);
  if (!saglam) d_->okuyucu.reset();
  return ozet;
}

ortak::Sonuc<std::string> dosya_ozeti(const norel::platform::Tanitici& dosya, std::string_view yol) {
  return metin_olarak(ozet_oku(dosya, kBoyutBilinmiyor, yol));
}

// Paths cross as UTF-8 on every system (a `char` path is the ANSI code page
// on Windows).
ortak::Sonuc<std::string> dosya_ozeti(const std::filesystem::path& yol) {
  return acik_dosya_ozeti(norel::platform::duzenli_dosyayi_ac(yol), ortak::yol_metni(yol));
}

ortak::Sonuc<std::string> dosya_ozeti(const char* yol) { return dosya_ozeti(ortak::utf8_yol(yol)); }

ortak::Sonuc<std::string> dosya_ozeti(const norel::platform::SinirliKlasor& klasor, std::string_view ad,
                                      std::string_view yol, const std::stop_token& durdurma) {
  return acik_dosya_ozeti(klasor.oku(ad), yol, durdurma);
}

}  // namespace norel::butunluk
