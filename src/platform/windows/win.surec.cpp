// Game client processes on Windows: CreateProcessW with the command line the
// client splits back into its arguments, a zero-time wait on our own
// children, and the recorded clients of any launcher run recognised by id,
// exit code, creation time and image path.
#include <algorithm>
#include <memory>
#include <utility>

#include "ortak/metin.hpp"
#include "platform/komut_satiri.hpp"
#include "platform/surec.hpp"
#include "platform/windows/win.yardimci.hpp"

namespace norel::platform {

// A process on Windows: the handle CreateProcessW gave us, which keeps the
// process object (and so its id) from being reused while we hold it.
struct Surec::Durum {
  std::uint32_t kimlik = 0;
  Tanitici tanitici;
};

Surec::Surec() = default;
Surec::Surec(std::unique_ptr<Durum> durum) : durum_(std::move(durum)) {}
Surec::Surec(Surec&& diger) noexcept = default;

Surec& Surec::operator=(Surec&& diger) noexcept {
  if (this != &diger) {
    birak(std::move(durum_));
    durum_ = std::move(diger.durum_);
  }
  return *this;
}

Surec::~Surec() { birak(std::move(durum_)); }

std::uint32_t Surec::kimlik() const { return durum_ ? durum_->kimlik : 0xFFFFFFFFu; }

bool Surec::calisiyor() {
  if (!durum_ || !durum_->tanitici) return false;
  if (WaitForSingleObject(win::tutamak(durum_->tanitici), 0) == WAIT_TIMEOUT) return true;
  // Ended (or no longer readable): closing the handle lets the system drop
  // the process object.
  birak(std::move(durum_));
  return false;
}

// Nothing to collect on Windows: closing the handle is all.
void Surec::birak(std::unique_ptr<Durum>) {}

namespace {

// Only the standard streams go to the child: inheritable copies of them,
// named in an explicit handle list, so that no other handle this process
// happens to hold (inheritable or not) reaches the client.
class StandartAkislar {
 public:
  StandartAkislar() {
    const HANDLE surec = GetCurrentProcess();
    HANDLE* hedef[] = {&bilgi_.StartupInfo.hStdInput, &bilgi_.StartupInfo.hStdOutput, &bilgi_.StartupInfo.hStdError};
    const DWORD kaynak[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int i = 0; i < 3; ++i) {
      const HANDLE h = GetStdHandle(kaynak[i]);
      HANDLE kopya = nullptr;
      if (h != nullptr && h != INVALID_HANDLE_VALUE &&
          DuplicateHandle(surec, h, surec, &kopya, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        *hedef[i] = kopya;
        kopyalar_.push_back(win::tanitici(kopya));
      }
    }
    bilgi_.StartupInfo.cb = sizeof(STARTUPINFOEXW);
    if (kopyalar_.empty()) return;
    SIZE_T boyut = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &boyut);
    liste_bellegi_.resize(boyut);
    auto* liste = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(liste_bellegi_.data());
    if (!InitializeProcThreadAttributeList(liste, 1, 0, &boyut)) return;
    for (const auto& k : kopyalar_) tutamaklar_.push_back(win::tutamak(k));
    if (!UpdateProcThreadAttribute(liste, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, tutamaklar_.data(),
                                   tutamaklar_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      DeleteProcThreadAttributeList(liste);
      return;
    }
    bilgi_.lpAttributeList = liste;
    // Without the list the copies would not reach the child: the fields then
    // stay unused and the child has the system's own standard streams.
    bilgi_.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  }
  ~StandartAkislar() {
    if (bilgi_.lpAttributeList != nullptr) DeleteProcThreadAttributeList(bilgi_.lpAttributeList);
  }
  StandartAkislar(const StandartAkislar&) = delete;
  StandartAkislar& operator=(const StandartAkislar&) = delete;

  // Handles are inherited only through the list: without one, none are.
  bool devret() const { return bilgi_.lpAttributeList != nullptr; }
  DWORD bayraklar() const { return devret() ? EXTENDED_STARTUPINFO_PRESENT : 0; }
  STARTUPINFOEXW* bilgi() { return &bilgi_; }

 private:
  STARTUPINFOEXW bilgi_{};
  std::vector<Tanitici> kopyalar_;
  std::vector<HANDLE> tutamaklar_;
  std::vector<unsigned char> liste_bellegi_;
};

ortak::Sonuc<Surec> baslat(const std::filesystem::path& program, const std::vector<std::string>& argumanlar,
                           const std::filesystem::path& calisma_klasoru, const std::wstring* ortam) {
  // The first word is the program's own name, as given; the program itself
  // is named separately, so no search path is ever asked.
  const std::string ad = argumanlar.empty() ? win::yol_utf8(program) : argumanlar.front();
  const std::vector<std::string> kalan(argumanlar.empty() ? argumanlar.end() : argumanlar.begin() + 1,
                                       argumanlar.end());
  std::wstring satir = win::genis(windows_komut_satiri(ad, kalan));
  if (satir.size() >= 32767) return win::sistem_hatasi(ERROR_FILENAME_EXCED_RANGE);

  StandartAkislar akislar;
  PROCESS_INFORMATION bilgi{};
  const std::wstring klasor = calisma_klasoru.native();
  const DWORD bayraklar = akislar.bayraklar() | (ortam != nullptr ? CREATE_UNICODE_ENVIRONMENT : 0);
  if (!CreateProcessW(program.native().c_str(), satir.data(), nullptr, nullptr, akislar.devret(), bayraklar,
                      ortam != nullptr ? const_cast<wchar_t*>(ortam->c_str()) : nullptr,
                      klasor.empty() ? nullptr : klasor.c_str(), &akislar.bilgi()->StartupInfo, &bilgi)) {
    return win::sistem_hatasi();
  }
  CloseHandle(bilgi.hThread);
  return Surec(std::make_unique<Surec::Durum>(Surec::Durum{bilgi.dwProcessId, win::tanitici(bilgi.hProcess)}));
}

std::optional<std::uint64_t> olusma(HANDLE surec) {
  FILETIME olusma{}, bitis{}, cekirdek{}, kullanici{};
  if (!GetProcessTimes(surec, &olusma, &bitis, &cekirdek, &kullanici)) return std::nullopt;
  return win::sayi(olusma);
}

Tanitici sorgu_icin_ac(std::uint32_t kimlik) {
  return win::tanitici(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, kimlik));
}

}  // namespace

ortak::Sonuc<Surec> surec_baslat(const std::filesystem::path& program, const std::vector<std::string>& argumanlar,
                                 const std::filesystem::path& calisma_klasoru) {
  return baslat(program, argumanlar, calisma_klasoru, nullptr);
}

ortak::Sonuc<Surec> surec_baslat(const std::filesystem::path& program, const std::vector<std::string>& argumanlar,
                                 const std::filesystem::path& calisma_klasoru, const std::vector<std::string>& ortam) {
  // One block of "NAME=value" texts, each ended by a zero, the block by one
  // more.
  std::wstring blok;
  for (const auto& d : ortam) {
    blok += win::genis(d);
    blok += L'\0';
  }
  if (ortam.empty()) blok += L'\0';
  blok += L'\0';
  return baslat(program, argumanlar, calisma_klasoru, &blok);
}

std::optional<std::uint64_t> olusma_zamani(std::uint32_t kimlik) {
  const Tanitici surec = sorgu_icin_ac(kimlik);
  if (!surec) return std::nullopt;
  return olusma(win::tutamak(surec));
}

// Nothing is read once per pass on Windows: every query is per process.
struct SurecDenetcisi::Durum {};

SurecDenetcisi::SurecDenetcisi() : durum_(std::make_unique<Durum>()) {}
SurecDenetcisi::SurecDenetcisi(SurecDenetcisi&&) noexcept = default;
SurecDenetcisi& SurecDenetcisi::operator=(SurecDenetcisi&&) noexcept = default;
SurecDenetcisi::~SurecDenetcisi() = default;

bool SurecDenetcisi::canli(std::uint32_t kimlik, std::uint64_t olusma_kaydi, std::string_view dosya_adi_kucuk) {
  const Tanitici surec = sorgu_icin_ac(kimlik);
  if (!surec) return false;
  DWORD cikis = 0;
  if (!GetExitCodeProcess(win::tutamak(surec), &cikis) || cikis != STILL_ACTIVE) return false;
  // The instant, exactly: an id that came round again to another process
  // never carries the recorded creation time.
  if (olusma(win::tutamak(surec)) != olusma_kaydi) return false;
  wchar_t yol[1024];
  DWORD uzunluk = 1024;
  if (!QueryFullProcessImageNameW(win::tutamak(surec), 0, yol, &uzunluk)) return false;
  return ortak::ascii_kucuk_harf(win::utf8(std::wstring_view(yol, uzunluk))).ends_with(dosya_adi_kucuk);
}

}  // namespace norel::platform
