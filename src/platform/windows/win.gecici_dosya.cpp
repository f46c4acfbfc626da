// The whole-file replace inside the confined folder on Windows: a new file
// under a unique name (FILE_CREATE), locked by its writer with LockFileEx
// from its creation until it is in place, made durable with
// FlushFileBuffers, renamed over the target through its folder's handle.
#include <string_view>
#include <vector>

#include "ortak/metin.hpp"
#include "platform/sinirli_klasor.hpp"
#include "platform/windows/win.sinirli_klasor.hpp"

namespace norel::platform {

namespace {

constexpr NTSTATUS kErisimYok = static_cast<NTSTATUS>(0xC0000022);
constexpr NTSTATUS kPaylasimIhlali = static_cast<NTSTATUS>(0xC0000043);
constexpr int kTasimaDenemesi = 100;
constexpr DWORD kTasimaBeklemesiMs = 10;

// The whole byte range of a file, past any size it can reach.
bool kilitle(HANDLE h) {
  OVERLAPPED konum{};
  return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &konum) != 0;
}

bool silinecek(HANDLE h) {
  FILE_STANDARD_INFO bilgi{};
  return GetFileInformationByHandleEx(h, FileStandardInfo, &bilgi, sizeof bilgi) && bilgi.DeletePending;
}

// The names in a folder longer than `en_az` that `secilir` takes, read
// through a handle of its own so that two callers in one folder never share
// a listing position.
template <class Secici>
std::vector<std::string> adlar(HANDLE klasor, Secici secilir, std::size_t en_az) {
  std::vector<std::string> sonuc;
  auto liste = win::goreli_ac(klasor, {}, FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE);
  if (!NT_SUCCESS(liste.durum)) return sonuc;
  alignas(8) unsigned char tampon[16 * 1024];
  for (auto sinif = FileFullDirectoryRestartInfo;
       GetFileInformationByHandleEx(win::tutamak(liste.t), sinif, tampon, sizeof tampon);
       sinif = FileFullDirectoryInfo) {
    for (std::size_t konum = 0;;) {
      const auto* girdi = reinterpret_cast<const FILE_FULL_DIR_INFO*>(tampon + konum);
      const std::string ad = win::utf8(std::wstring_view(girdi->FileName, girdi->FileNameLength / sizeof(wchar_t)));
      if (ad.size() > en_az && secilir(std::string_view(ad))) sonuc.push_back(ad);
      if (girdi->NextEntryOffset == 0) break;
      konum += girdi->NextEntryOffset;
    }
  }
  return sonuc;
}

// Every writer holds an exclusive lock on its temporary file from its
// creation until the file is in place or removed, so a file under the prefix
// that can be locked is one a crashed writer left behind. Such files are
// removed through the handle that holds the lock; a file still being
// written is never touched.
void artiklari_kaldir(HANDLE klasor, std::string_view onek) {
  for (const auto& ad : adlar(klasor, [onek](std::string_view ad) { return ad.starts_with(onek); }, onek.size())) {
    auto a = win::goreli_ac(klasor, ad, GENERIC_READ | DELETE, FILE_OPEN, FILE_NON_DIRECTORY_FILE);
    if (!NT_SUCCESS(a.durum) || a.baglanti() || !kilitle(win::tutamak(a.t))) continue;
    win::handle_ile_sil(win::tutamak(a.t));
  }
}

}  // namespace

std::vector<std::string> SinirliKlasor::sonu_olan_adlar(std::string_view son_ek) const {
  // Names compared as the folder compares them: without regard to case.
  const std::string kucuk_ek = ortak::ascii_kucuk_harf(son_ek);
  return adlar(
      win::tutamak(t_), [&kucuk_ek](std::string_view ad) { return ortak::ascii_kucuk_harf(ad).ends_with(kucuk_ek); },
      son_ek.size());
}

YolSonucu<GeciciDosya> GeciciDosya::olustur(const SinirliKlasor& klasor, std::string_view onek) {
  const HANDLE klasor_h = win::tutamak(klasor.t_);
  artiklari_kaldir(klasor_h, onek);
  NTSTATUS durum = 0;
  for (int deneme = 0; deneme < 100; ++deneme) {
    std::string ad = std::string(onek) + win::rastgele_ek();
    auto a = win::goreli_ac(klasor_h, ad, GENERIC_WRITE | DELETE, FILE_CREATE, FILE_NON_DIRECTORY_FILE);
    durum = a.durum;
    if (!NT_SUCCESS(durum)) {
      if (durum == static_cast<NTSTATUS>(0xC0000035)) continue;  // the name is taken
      break;
    }
    // Locked before anything is written. A cleanup may have found the file
    // in the instant between its creation and the lock: it then holds the
    // lock, or has already marked the file for removal. Either way the
    // file is lost to it, and a new name is tried.
    const HANDLE h = win::tutamak(a.t);
    if (kilitle(h) && !silinecek(h)) return GeciciDosya(klasor, std::move(ad), std::move(a.t), true);
  }
  return win::yol_hatasi(durum);
}

YolSonucu<void> GeciciDosya::yerine_koy(std::string_view hedef_adi) {
  if (auto k = kapat(); !k) return std::unexpected(YolHatasi{YolHatasi::Tur::diger, std::move(k.error())});
  // A fixed-name file is closed by now and is renamed by its name.
  if (!t_) {
    if (auto t = klasor_->tasi(ad_, *klasor_, hedef_adi); !t) return t;
    klasor_->diske_yaz();
    return {};
  }
  // The locked file is renamed through its own handle. Without POSIX
  // semantics (Wine, Windows before 10) a target that someone holds open
  // cannot be replaced: a reader or another writer that has just put its
  // file in place lets go within moments, so the rename is tried again for
  // a while before the old content stays.
  NTSTATUS durum = 0;
  for (int deneme = 0; deneme < kTasimaDenemesi; ++deneme) {
    durum = win::handle_ile_tasi(win::tutamak(t_), win::tutamak(klasor_->t_), hedef_adi);
    if (durum != kErisimYok && durum != kPaylasimIhlali) break;
    Sleep(kTasimaBeklemesiMs);
  }
  if (!NT_SUCCESS(durum)) return win::yol_hatasi(durum);
  kaldir_ = false;
  // Closed before the folder is flushed, so that the next writer's rename
  // over this target meets no open handle.
  auto k = t_.kapat();
  klasor_->diske_yaz();
  if (!k) return std::unexpected(YolHatasi{YolHatasi::Tur::diger, std::move(k.error())});
  return {};
}

}  // namespace norel::platform
