#pragma once
// Which accounts have a game client running. Two sources answer together: the
// running-client list with the processes this launcher started, and the record
// file that every launcher of the same user shares, so that a client started
// before a restart, or by a second launcher, still counts. One client per
// account; different accounts may play side by side.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <stop_token>
#include <string_view>
#include <vector>

#include "oyun_kaydi/kayit_dosyasi.hpp"
#include "platform/dosya_kilidi.hpp"
#include "platform/surec.hpp"

namespace norel::oyun_kaydi {

class OyunListesi {
 public:
  // Forms the record file's path, creating its folder; none when the folder
  // cannot be found or made (the file then counts as empty and is not
  // written). Asked anew at every use.
  using YolBulucu = std::function<std::optional<std::filesystem::path>()>;

  explicit OyunListesi(YolBulucu kayit_yolu);
  OyunListesi(const OyunListesi&) = delete;
  OyunListesi& operator=(const OyunListesi&) = delete;

  // Whether a client runs for this account name (blanks around it and the case
  // of ASCII letters do not matter). Ended clients of this launcher leave the
  // list here; dead records leave the file when the file is read, and only
  // then is it rewritten. The file is read and rewritten under the lock file
  // beside it. Never fails: an unusable list answers false.
  bool calisiyor(std::string_view kullanici);

  // Records a client that has just been started, with its creation time, in
  // the file, holding the lock file from the read to the rewrite; dead
  // records are dropped on the way. Silent on failure.
  void kayit_ekle(std::string_view hesap, std::uint32_t surec);

  // Hands the started client to the list. False only when the list is
  // unusable; the process is then released (it keeps running).
  bool ekle(std::string hesap, platform::Surec surec);

  // Held by a client start from its running check until the client is
  // registered, so that two starts of one account run one after the other
  // and the second finds the first one's client: within this launcher (a
  // mutex per account) and between launchers of the same user (a lock file
  // per account beside the record file, named by a digest of the account
  // key). Starts of different accounts do not wait for each other, and the
  // running check never waits for a start. None when `durdurma` asked to
  // stop while waiting. Without a data folder only the mutex holds.
  struct BaslatmaKilidi {
    std::unique_lock<std::mutex> surec_ici;
    std::optional<platform::DosyaKilidi> surecler_arasi;
  };
  std::optional<BaslatmaKilidi> baslatma_kilidi(std::string_view hesap, const std::stop_token& durdurma = {});

 private:
  struct Giris {
    std::string hesap;
    platform::Surec surec;
  };

  // The records of the file that are still alive, in file order; rewrites the
  // file when some have died. Called with the lock held.
  std::vector<IstemciKaydi> canli_kayitlar(const std::optional<std::filesystem::path>& yol, bool yeniden_yaz);

  YolBulucu kayit_yolu_;
  mutable std::mutex kilit_;
  std::vector<Giris> girisler_;
  bool bozuk_ = false;

  std::mutex baslatma_kilitleri_kilidi_;
  std::map<std::string, std::unique_ptr<std::mutex>> baslatma_kilitleri_;
};

// The lock file beside the record file that launchers take for each
// read-modify-write of it.
std::filesystem::path kayit_kilidi_yolu(const std::filesystem::path& kayit_dosyasi);

// The lock file beside the record file that launchers hold for one
// account's whole client start: "baslatma_" and the MD5 of the account key.
std::filesystem::path baslatma_kilidi_yolu(const std::filesystem::path& kayit_dosyasi, std::string_view hesap);

// The record file in the launcher's application data folder; the folder is
// created on the way. None when it cannot be made.
std::optional<std::filesystem::path> kayit_dosyasi_yolu(const std::filesystem::path& uygulama_klasoru);

}  // namespace norel::oyun_kaydi
