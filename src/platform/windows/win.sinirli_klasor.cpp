// The confined folder on Windows. Every entry below the folder is opened by
// one bare name relative to the handle of the folder that holds it
// (NtCreateFile with RootDirectory), always with FILE_OPEN_REPARSE_POINT so
// that a symbolic link or a junction is opened as itself, and then refused
// by its attributes. A folder junction or directory symbolic link on the way
// to a folder is followed only when the player placed it (the link and its
// folders, the target and its folders: win.baglanti_kurali.hpp); below it
// the walk goes on from the target's handle the same way. Renames and
// removals go through the handle of the entry (FileRenameInformation with
// RootDirectory, FileDispositionInformation).
// New files take the access list the folder hands down: under the user's
// profile that is the user, SYSTEM and the administrators only, so the
// permission bits of the interface have nothing to add here.
#include "platform/windows/win.sinirli_klasor.hpp"

// After windows.h, which win.sinirli_klasor.hpp brings.
#include <aclapi.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/windows/win.baglanti_kurali.hpp"

namespace norel::platform {

namespace win {

namespace {

constexpr NTSTATUS kBasarisiz = static_cast<NTSTATUS>(0xC0000001);
constexpr NTSTATUS kUygulanmadi = static_cast<NTSTATUS>(0xC0000002);
constexpr NTSTATUS kGecersizSinif = static_cast<NTSTATUS>(0xC0000003);
constexpr NTSTATUS kGecersizDeger = static_cast<NTSTATUS>(0xC000000D);
constexpr NTSTATUS kAdGecersiz = static_cast<NTSTATUS>(0xC0000033);
constexpr NTSTATUS kSilinmeyiBekliyor = static_cast<NTSTATUS>(0xC0000056);
constexpr NTSTATUS kDesteklenmiyor = static_cast<NTSTATUS>(0xC00000BB);

// Information classes that winternl.h does not list (Windows 10 1709 and
// later): a removal and a rename with POSIX semantics.
constexpr auto kSilmeEk = static_cast<FILE_INFORMATION_CLASS>(64);
constexpr auto kTasimaEk = static_cast<FILE_INFORMATION_CLASS>(65);

// Whether a call failed only because this system does not know the class
// or the flags (Wine, older Windows): the plain form is tried then.
bool bilinmeyen_sinif(NTSTATUS durum) {
  return durum == kGecersizSinif || durum == kUygulanmadi || durum == kGecersizDeger || durum == kDesteklenmiyor;
}

// The path of an open entry with every link on it resolved (`\\?\C:\…`,
// `\\?\UNC\…`); empty when the system cannot tell.
std::wstring son_yol(HANDLE h) {
  std::wstring yol(512, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h, yol.data(), static_cast<DWORD>(yol.size()), 0);
    if (n == 0) return {};
    if (n < yol.size()) {
      yol.resize(n);
      return yol;
    }
    yol.resize(n + 1);
  }
}

// Windows opens a link itself and says so in the handle's attributes. Wine 8
// opens the folder a Unix link points to, tells of the link only when asked
// by the full path, and does not take RootDirectory for that question: a
// folder is asked once more that way.
bool adla_baglanti(HANDLE klasor, const std::wstring& ad) {
  const std::wstring yol = son_yol(klasor);
  if (yol.empty()) return false;
  const DWORD oznitelik = GetFileAttributesW((yol + L"\\" + ad).c_str());
  return oznitelik != INVALID_FILE_ATTRIBUTES && (oznitelik & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

GoreliAcilan goreli_ac(HANDLE klasor, std::string_view ad, ACCESS_MASK erisim, ULONG eylem, ULONG secenekler,
                       bool izle) {
  GoreliAcilan a;
  std::wstring genis_ad = genis(ad);
  const std::size_t bayt = genis_ad.size() * sizeof(wchar_t);
  if (bayt > 0xFFFE) {
    a.durum = kAdGecersiz;
    return a;
  }
  UNICODE_STRING ad_metni{static_cast<USHORT>(bayt), static_cast<USHORT>(bayt), genis_ad.data()};
  OBJECT_ATTRIBUTES nitelikler;
  InitializeObjectAttributes(&nitelikler, &ad_metni, OBJ_CASE_INSENSITIVE, klasor, nullptr);
  IO_STATUS_BLOCK durum_blogu{};
  HANDLE h = nullptr;
  a.durum = NtCreateFile(&h, erisim | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &nitelikler, &durum_blogu, nullptr,
                         FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, eylem,
                         secenekler | (izle ? 0 : FILE_OPEN_REPARSE_POINT) | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (!NT_SUCCESS(a.durum)) return a;
  a.t = tanitici(h);
  if (!GetFileInformationByHandle(h, &a.bilgi)) {
    a.durum = kBasarisiz;
    a.t = Tanitici();
    return a;
  }
  if (!izle && a.klasor() && !a.baglanti() && bayt > 0 && adla_baglanti(klasor, genis_ad)) {
    a.bilgi.dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    a.hedef_acildi = true;
  }
  return a;
}

std::unexpected<YolHatasi> yol_hatasi_kod(DWORD kod, YolHatasi::Tur tur) {
  return std::unexpected(YolHatasi{tur, sistem_aciklamasi(kod)});
}

std::unexpected<YolHatasi> yol_hatasi(NTSTATUS durum) {
  // A removed entry that someone still holds open keeps its name until the
  // last handle closes where the system has no POSIX semantics (Wine): it
  // can no longer be opened and counts as gone.
  const bool yok = durum == kAdYokDurumu || durum == kYolYokDurumu || durum == kSilinmeyiBekliyor;
  return yol_hatasi_kod(RtlNtStatusToDosError(durum), yok ? YolHatasi::Tur::yok : YolHatasi::Tur::diger);
}

NTSTATUS handle_ile_sil(HANDLE h) {
  IO_STATUS_BLOCK durum_blogu{};
  ULONG ek = FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
             FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE;
  NTSTATUS durum = NtSetInformationFile(h, &durum_blogu, &ek, sizeof ek, kSilmeEk);
  if (!bilinmeyen_sinif(durum)) return durum;
  BOOLEAN sil = TRUE;
  return NtSetInformationFile(h, &durum_blogu, &sil, sizeof sil, FileDispositionInformation);
}

NTSTATUS handle_ile_tasi(HANDLE h, HANDLE hedef, std::string_view yeni_ad) {
  // FILE_RENAME_INFORMATION: flags (a BOOLEAN in the plain form), the
  // folder the name is relative to, the name's length in bytes, the name.
  const std::wstring ad = genis(yeni_ad);
  const std::size_t ad_bayti = ad.size() * sizeof(wchar_t);
  std::vector<unsigned char> tampon(offsetof(FILE_RENAME_INFO, FileName) + ad_bayti + sizeof(wchar_t));
  auto* bilgi = reinterpret_cast<FILE_RENAME_INFO*>(tampon.data());
  const auto bayraklar = [&](ULONG b) { std::memcpy(tampon.data(), &b, sizeof b); };
  bayraklar(FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS);
  bilgi->RootDirectory = hedef;
  bilgi->FileNameLength = static_cast<DWORD>(ad_bayti);
  std::memcpy(bilgi->FileName, ad.data(), ad_bayti);
  IO_STATUS_BLOCK durum_blogu{};
  const auto uzunluk = static_cast<ULONG>(tampon.size());
  // POSIX semantics replace a target that a reader holds open (with delete
  // sharing); the plain form is what older systems and Wine know.
  NTSTATUS durum = NtSetInformationFile(h, &durum_blogu, tampon.data(), uzunluk, kTasimaEk);
  if (!bilinmeyen_sinif(durum)) return durum;
  bayraklar(TRUE);
  return NtSetInformationFile(h, &durum_blogu, tampon.data(), uzunluk, FileRenameInformation);
}

}  // namespace win

namespace {

using win::goreli_ac;
using win::GoreliAcilan;
using win::son_yol;
using win::tutamak;
using win::yol_hatasi;
using win::yol_hatasi_kod;

// Codes that mingw-w64's winerror.h does not name.
constexpr DWORD kBaglantidaDurdu = 681;  // ERROR_STOPPED_ON_SYMLINK
constexpr DWORD kKlasordeOlmaz = 336;    // ERROR_DIRECTORY_NOT_SUPPORTED

std::unexpected<YolHatasi> reddet() { return yol_hatasi_kod(ERROR_INVALID_NAME, YolHatasi::Tur::reddedildi); }
// A link met on the way or under the name.
std::unexpected<YolHatasi> baglanti_reddi() { return yol_hatasi_kod(kBaglantidaDurdu, YolHatasi::Tur::reddedildi); }
// A path that CreateFileW could not open.
std::unexpected<YolHatasi> acma_hatasi(DWORD kod) {
  const bool yok = kod == ERROR_FILE_NOT_FOUND || kod == ERROR_PATH_NOT_FOUND;
  return yol_hatasi_kod(kod, yok ? YolHatasi::Tur::yok : YolHatasi::Tur::diger);
}
std::unexpected<YolHatasi> klasor_reddi() { return yol_hatasi_kod(kKlasordeOlmaz); }

// The error of a rename or a removal. A running program refused as the
// target (STATUS_ACCESS_DENIED, STATUS_CANNOT_DELETE) and an entry open
// without delete sharing are an entry in use, which the caller may set
// aside.
std::unexpected<YolHatasi> degisiklik_hatasi(NTSTATUS durum) {
  const DWORD kod = RtlNtStatusToDosError(durum);
  if (kod == ERROR_ACCESS_DENIED || kod == ERROR_SHARING_VIOLATION) {
    return yol_hatasi_kod(kod, YolHatasi::Tur::kullanimda);
  }
  return yol_hatasi(durum);
}

// One entry name: besides the separators of both systems, a colon is
// refused, since it would name a stream of a file rather than an entry.
bool yalin_ad(std::string_view ad) {
  return !ad.empty() && ad != "." && ad != ".." &&
         ad.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

GirdiBilgisi girdi_bilgisi(const GoreliAcilan& a) {
  GirdiBilgisi b;
  b.tur = a.baglanti() ? GirdiTuru::baglanti : a.klasor() ? GirdiTuru::klasor : GirdiTuru::dosya;
  b.boyut = (static_cast<std::uint64_t>(a.bilgi.nFileSizeHigh) << 32) | a.bilgi.nFileSizeLow;
  b.zaman_ms = win::ms_zamani(a.bilgi.ftLastWriteTime);
  return b;
}

// A regular file for reading; a link or a folder under the name is refused.
YolSonucu<Tanitici> duzenli_oku(HANDLE klasor, std::string_view ad) {
  auto a = goreli_ac(klasor, ad, GENERIC_READ, FILE_OPEN);
  if (!NT_SUCCESS(a.durum)) return yol_hatasi(a.durum);
  if (a.baglanti()) return baglanti_reddi();
  if (a.klasor()) return klasor_reddi();
  return std::move(a.t);
}

YolSonucu<std::string> hepsini_oku_ac(YolSonucu<Tanitici> t) {
  if (!t) return std::unexpected(std::move(t.error()));
  std::string icerik;
  unsigned char parca[64 * 1024];
  for (;;) {
    auto n = oku(*t, parca);
    if (!n) return std::unexpected(YolHatasi{YolHatasi::Tur::diger, std::move(n.error())});
    if (*n == 0) return icerik;
    icerik.append(reinterpret_cast<const char*>(parca), *n);
  }
}

// Opens one folder component below `ust` without following a link; makes it
// first when `olustur` says so and it is missing.
YolSonucu<Tanitici> bilesen_ac(HANDLE ust, std::string_view ad, bool olustur) {
  constexpr ACCESS_MASK kErisim = FILE_LIST_DIRECTORY | FILE_TRAVERSE;
  auto a = goreli_ac(ust, ad, kErisim, FILE_OPEN);
  if ((a.durum == win::kAdYokDurumu || a.durum == win::kYolYokDurumu) && olustur) {
    a = goreli_ac(ust, ad, kErisim, FILE_OPEN_IF, FILE_DIRECTORY_FILE);
  }
  if (!NT_SUCCESS(a.durum)) return yol_hatasi(a.durum);
  if (a.baglanti()) return baglanti_reddi();
  if (!a.klasor()) return yol_hatasi_kod(ERROR_DIRECTORY);
  return std::move(a.t);
}

// Who a security identifier stands for. OWNER RIGHTS stands for the
// folder's owner, whoever that is.
class Kimlikler {
 public:
  Kimlikler() {
    HANDLE jeton = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &jeton)) {
      DWORD n = 0;
      GetTokenInformation(jeton, TokenUser, nullptr, 0, &n);
      kullanici_.resize(n);
      if (n == 0 || !GetTokenInformation(jeton, TokenUser, kullanici_.data(), n, &n)) kullanici_.clear();
      CloseHandle(jeton);
    }
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    AllocateAndInitializeSid(&nt, 6, SECURITY_SERVICE_ID_BASE_RID, 956008885, 3418522649, 1831038044, 1853292631,
                             2271478464, 0, 0, &kurucu_);
  }
  ~Kimlikler() {
    if (kurucu_ != nullptr) FreeSid(kurucu_);
  }
  Kimlikler(const Kimlikler&) = delete;
  Kimlikler& operator=(const Kimlikler&) = delete;

  win::Kimlik kim(PSID sid, win::Kimlik sahip) const {
    if (sid == nullptr || !IsValidSid(sid)) return win::Kimlik::baska;
    if (!kullanici_.empty() && EqualSid(sid, reinterpret_cast<const TOKEN_USER*>(kullanici_.data())->User.Sid)) {
      return win::Kimlik::kullanici;
    }
    if (IsWellKnownSid(sid, WinLocalSystemSid)) return win::Kimlik::sistem;
    if (IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) return win::Kimlik::yoneticiler;
    if (kurucu_ != nullptr && EqualSid(sid, kurucu_)) return win::Kimlik::guvenilir_kurucu;
    if (IsWellKnownSid(sid, WinCreatorOwnerRightsSid)) return sahip;
    return win::Kimlik::baska;
  }

 private:
  std::vector<unsigned char> kullanici_;
  PSID kurucu_ = nullptr;
};

const Kimlikler& kimlikler() {
  static const Kimlikler k;
  return k;
}

// Whether the folder or link open as `h` (with READ_CONTROL) may stand at
// `yer` in a followed link's way, by its owner and its access list.
bool guvenli(HANDLE h, win::Yer yer) {
  PSID sahip = nullptr;
  PACL liste = nullptr;
  PSECURITY_DESCRIPTOR tanim = nullptr;
  if (GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &sahip, nullptr,
                      &liste, nullptr, &tanim) != ERROR_SUCCESS) {
    return false;
  }
  const std::unique_ptr<void, decltype(&LocalFree)> birak(tanim, &LocalFree);
  const win::Kimlik sahibi = kimlikler().kim(sahip, win::Kimlik::baska);
  std::vector<win::ErisimGirdisi> girdiler;
  if (liste != nullptr) {
    for (DWORD i = 0; i < liste->AceCount; ++i) {
      void* ham = nullptr;
      if (!GetAce(liste, i, &ham)) return false;
      const auto* baslik = static_cast<const ACE_HEADER*>(ham);
      win::ErisimGirdisi g;
      g.yalniz_miras = (baslik->AceFlags & INHERIT_ONLY_ACE) != 0;
      switch (baslik->AceType) {
        case ACCESS_ALLOWED_ACE_TYPE: {
          const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(ham);
          g.maske = ace->Mask;
          g.kim = kimlikler().kim(const_cast<DWORD*>(&ace->SidStart), sahibi);
          break;
        }
        case ACCESS_DENIED_ACE_TYPE:
        case ACCESS_DENIED_OBJECT_ACE_TYPE:
        case ACCESS_DENIED_CALLBACK_ACE_TYPE:
        case ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE:
          g.izin = false;
          break;
        default:
          // An allow entry whose conditions are not read here: as if it
          // let anyone do anything.
          g.maske = ~std::uint32_t{0};
          break;
      }
      girdiler.push_back(g);
    }
  }
  return win::yol_guvenli({sahibi, liste != nullptr, girdiler}, yer);
}

// The same folder again, as a handle that may read its security.
bool klasor_guvenli(HANDLE klasor, win::Yer yer) {
  auto a = goreli_ac(klasor, {}, READ_CONTROL, FILE_OPEN, FILE_DIRECTORY_FILE);
  return NT_SUCCESS(a.durum) && guvenli(tutamak(a.t), yer);
}

// Whether the target open as `hedef` and every folder above it up to its
// volume's root may hold what the game writes there. The folders above are
// opened by the target's resolved path, as links themselves; then the path
// must still lead to the target, so none of them was swapped meanwhile.
bool hedef_guvenli(HANDLE hedef) {
  if (!guvenli(hedef, win::Yer::hedef)) return false;
  const std::wstring yol = son_yol(hedef);
  std::size_t kok = 0;  // the length of the root, `\\?\C:\` or `\\?\UNC\sunucu\paylasim\`
  if (yol.size() >= 7 && yol.starts_with(LR"(\\?\)") && yol[5] == L':' && yol[6] == L'\\') {
    kok = 7;
  } else if (yol.starts_with(LR"(\\?\UNC\)")) {
    const std::size_t sunucu = yol.find(L'\\', 8);
    const std::size_t paylasim = sunucu == std::wstring::npos ? sunucu : yol.find(L'\\', sunucu + 1);
    if (paylasim == std::wstring::npos) return false;
    kok = paylasim + 1;
  } else {
    return false;
  }
  const auto ac = [](const std::wstring& y) {
    return win::tanitici(CreateFileW(y.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  };
  for (std::wstring ata = yol; ata.size() > kok;) {
    const std::size_t ayirici = ata.rfind(L'\\');
    ata.resize(ayirici < kok ? kok : ayirici);
    const Tanitici t = ac(ata);
    BY_HANDLE_FILE_INFORMATION b{};
    if (!t || !GetFileInformationByHandle(tutamak(t), &b) || (b.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        !guvenli(tutamak(t), ata.size() == kok ? win::Yer::birim_koku : win::Yer::hedef_atasi)) {
      return false;
    }
  }
  const Tanitici yeniden = ac(yol);
  BY_HANDLE_FILE_INFORMATION once{}, sonra{};
  return yeniden && GetFileInformationByHandle(hedef, &once) && GetFileInformationByHandle(tutamak(yeniden), &sonra) &&
         once.dwVolumeSerialNumber == sonra.dwVolumeSerialNumber && once.nFileIndexHigh == sonra.nFileIndexHigh &&
         once.nFileIndexLow == sonra.nFileIndexLow;
}

// The folder that the link `ad` in `ust` leads to, when the player placed it
// there, as players do to move a large folder to another disk: a folder
// junction or a directory symbolic link; the link and every folder it sits
// in from the game folder down (`yol`) owned by the user and closed to
// others; its target and the target's folders owned by the user or the
// system and closed to others. Any other link is refused.
YolSonucu<Tanitici> baglantiyi_izle(HANDLE ust, std::string_view ad, std::span<const HANDLE> yol) {
  auto baglanti = goreli_ac(ust, ad, READ_CONTROL, FILE_OPEN);
  if (!NT_SUCCESS(baglanti.durum)) return yol_hatasi(baglanti.durum);
  if (!baglanti.baglanti()) return baglanti_reddi();
  // Wine 8 opened the target itself and has no tag to tell; Windows opened
  // the link, whose tag says what it is: links of other kinds (cloud files,
  // deduplicated data and the like) are not followed.
  FILE_ATTRIBUTE_TAG_INFO etiket{};
  if (!baglanti.hedef_acildi &&
      (!GetFileInformationByHandleEx(tutamak(baglanti.t), FileAttributeTagInfo, &etiket, sizeof etiket) ||
       (etiket.ReparseTag != IO_REPARSE_TAG_MOUNT_POINT && etiket.ReparseTag != IO_REPARSE_TAG_SYMLINK))) {
    return baglanti_reddi();
  }
  if (!guvenli(tutamak(baglanti.t), win::Yer::baglanti_yolu)) return baglanti_reddi();
  for (const HANDLE k : yol) {
    if (!klasor_guvenli(k, win::Yer::baglanti_yolu)) return baglanti_reddi();
  }
  auto hedef = goreli_ac(ust, ad, FILE_LIST_DIRECTORY | FILE_TRAVERSE | READ_CONTROL, FILE_OPEN, FILE_DIRECTORY_FILE,
                         /*izle=*/true);
  if (hedef.durum == win::kAdYokDurumu || hedef.durum == win::kYolYokDurumu) return yol_hatasi(hedef.durum);
  if (!NT_SUCCESS(hedef.durum) || hedef.baglanti() || !hedef_guvenli(tutamak(hedef.t))) return baglanti_reddi();
  return std::move(hedef.t);
}

}  // namespace

YolSonucu<SinirliKlasor> SinirliKlasor::ac(const std::filesystem::path& klasor) {
  // The path up to the folder is the player's own: a link in it is followed.
  Tanitici t = win::tanitici(CreateFileW(win::sistem_yolu(klasor).c_str(),
                                         FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!t) return acma_hatasi(GetLastError());
  BY_HANDLE_FILE_INFORMATION bilgi{};
  if (!GetFileInformationByHandle(tutamak(t), &bilgi)) return yol_hatasi_kod(GetLastError());
  if ((bilgi.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return yol_hatasi_kod(ERROR_DIRECTORY);
  return SinirliKlasor(std::move(t));
}

YolSonucu<SinirliKlasor> SinirliKlasor::alt_klasor(std::string_view goreli, bool olustur) const {
  std::vector<std::string_view> parcalar;
  for (std::size_t bas = 0; bas <= goreli.size();) {
    std::size_t son = goreli.find('/', bas);
    if (son == std::string_view::npos) son = goreli.size();
    const std::string_view parca = goreli.substr(bas, son - bas);
    if (!parca.empty() && parca != ".") {
      if (parca != ".." && !yalin_ad(parca)) return reddet();
      parcalar.push_back(parca);
    }
    bas = son + 1;
  }
  // The walk holds every folder it went through, so ".." goes back to the
  // one it came from instead of asking the disk, and can never pass the top.
  std::vector<Tanitici> yigin;
  for (const auto p : parcalar) {
    if (p == "..") {
      if (yigin.empty()) return reddet();
      yigin.pop_back();
      continue;
    }
    const HANDLE ust = yigin.empty() ? tutamak(t_) : tutamak(yigin.back());
    auto t = bilesen_ac(ust, p, olustur);
    // A link on the way (the only refusal of one component).
    if (!t && t.error().tur == YolHatasi::Tur::reddedildi) {
      std::vector<HANDLE> yol{tutamak(t_)};
      for (const auto& y : yigin) yol.push_back(tutamak(y));
      t = baglantiyi_izle(ust, p, yol);
    }
    if (!t) return std::unexpected(std::move(t.error()));
    yigin.push_back(std::move(*t));
  }
  if (!yigin.empty()) return SinirliKlasor(std::move(yigin.back()));
  // This folder again, as a handle of its own.
  auto a = goreli_ac(tutamak(t_), {}, FILE_LIST_DIRECTORY | FILE_TRAVERSE, FILE_OPEN, FILE_DIRECTORY_FILE);
  if (!NT_SUCCESS(a.durum)) return yol_hatasi(a.durum);
  return SinirliKlasor(std::move(a.t));
}

YolSonucu<GirdiBilgisi> SinirliKlasor::bilgi(std::string_view ad) const {
  if (!yalin_ad(ad)) return reddet();
  auto a = goreli_ac(tutamak(t_), ad, 0, FILE_OPEN);
  if (!NT_SUCCESS(a.durum)) return yol_hatasi(a.durum);
  return girdi_bilgisi(a);
}

YolSonucu<SinirliKlasor::AcilanGirdi> SinirliKlasor::bilgi_ve_ac(std::string_view ad) const {
  if (!yalin_ad(ad)) return reddet();
  auto a = goreli_ac(tutamak(t_), ad, GENERIC_READ, FILE_OPEN);
  // No right to read: the entry is described without opening it.
  if (!NT_SUCCESS(a.durum) && a.durum != win::kAdYokDurumu && a.durum != win::kYolYokDurumu) {
    auto b = bilgi(ad);
    if (!b) return std::unexpected(std::move(b.error()));
    return AcilanGirdi{*b, Tanitici()};
  }
  if (!NT_SUCCESS(a.durum)) return yol_hatasi(a.durum);
  AcilanGirdi g{girdi_bilgisi(a), Tanitici()};
  if (g.bilgi.tur == GirdiTuru::dosya) g.dosya = std::move(a.t);
  return g;
}

YolSonucu<Tanitici> SinirliKlasor::oku(std::string_view ad) const {
  if (!yalin_ad(ad)) return reddet();
  return duzenli_oku(tutamak(t_), ad);
}

YolSonucu<std::string> SinirliKlasor::hepsini_oku(std::string_view ad) const { return hepsini_oku_ac(oku(ad)); }

// Read here: a mapped view would keep the file from being replaced by a
// rename while it is open.
DosyaIcerigi::~DosyaIcerigi() = default;

YolSonucu<DosyaIcerigi> SinirliKlasor::icerigi_esle(std::string_view ad) const {
  auto okunan = hepsini_oku(ad);
  if (!okunan) return std::unexpected(std::move(okunan.error()));
  return DosyaIcerigi(std::move(*okunan));
}

YolSonucu<Tanitici> SinirliKlasor::yeni_dosya(std::string_view ad, unsigned) const {
  if (!yalin_ad(ad)) return reddet();
  // Emptying in place would write through a hard link to a file elsewhere;
  // a fresh file under the name does not.
  if (auto eski = goreli_ac(tutamak(t_), ad, DELETE, FILE_OPEN);
      NT_SUCCESS(eski.durum) && !eski.hedef_acildi && (!eski.klasor() || eski.baglanti())) {
    win::handle_ile_sil(tutamak(eski.t));
  }
  auto a = goreli_ac(tutamak(t_), ad, GENERIC_WRITE | DELETE, FILE_CREATE, FILE_NON_DIRECTORY_FILE);
  if (!NT_SUCCESS(a.durum)) return yol_hatasi(a.durum);
  return std::move(a.t);
}

YolSonucu<Tanitici> SinirliKlasor::ac_veya_olustur(std::string_view ad, unsigned) const {
  if (!yalin_ad(ad)) return reddet();
  auto a = goreli_ac(tutamak(t_), ad, GENERIC_READ | GENERIC_WRITE, FILE_OPEN_IF);
  if (!NT_SUCCESS(a.durum)) return yol_hatasi(a.durum);
  if (a.baglanti()) return baglanti_reddi();
  if (a.klasor()) return klasor_reddi();
  return std::move(a.t);
}

YolSonucu<void> SinirliKlasor::tasi(std::string_view ad, const SinirliKlasor& hedef, std::string_view yeni_ad) const {
  if (!yalin_ad(ad) || !yalin_ad(yeni_ad)) return reddet();
  auto a = goreli_ac(tutamak(t_), ad, DELETE, FILE_OPEN);
  if (!NT_SUCCESS(a.durum)) return degisiklik_hatasi(a.durum);
  if (a.hedef_acildi) return baglanti_reddi();
  if (const NTSTATUS d = win::handle_ile_tasi(tutamak(a.t), tutamak(hedef.t_), yeni_ad); !NT_SUCCESS(d)) {
    return degisiklik_hatasi(d);
  }
  return {};
}

YolSonucu<void> SinirliKlasor::sil(std::string_view ad) const {
  if (!yalin_ad(ad)) return reddet();
  auto a = goreli_ac(tutamak(t_), ad, DELETE, FILE_OPEN);
  if (!NT_SUCCESS(a.durum)) return degisiklik_hatasi(a.durum);
  // A folder is not removed here, a link to one is (as itself).
  if (a.hedef_acildi) return baglanti_reddi();
  if (a.klasor() && !a.baglanti()) return klasor_reddi();
  if (const NTSTATUS d = win::handle_ile_sil(tutamak(a.t)); !NT_SUCCESS(d)) return degisiklik_hatasi(d);
  return {};
}

void SinirliKlasor::diske_yaz() const {
  // Flushing a folder needs a handle that may write to it.
  auto a = goreli_ac(tutamak(t_), {}, GENERIC_WRITE, FILE_OPEN, FILE_DIRECTORY_FILE);
  if (NT_SUCCESS(a.durum)) FlushFileBuffers(tutamak(a.t));
}

std::pair<std::string_view, std::string_view> yolu_bol(std::string_view goreli) {
  const auto son = goreli.rfind('/');
  if (son == std::string_view::npos) return {{}, goreli};
  return {goreli.substr(0, son), goreli.substr(son + 1)};
}

YolSonucu<Tanitici> duzenli_dosyayi_ac(const std::filesystem::path& yol) {
  // The launcher's own records: a link on the way is followed. A folder
  // opens only with backup semantics, and is then refused like a pipe or a
  // device, which never make the caller wait here.
  Tanitici t = win::tanitici(CreateFileW(win::sistem_yolu(yol).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!t) return acma_hatasi(GetLastError());
  BY_HANDLE_FILE_INFORMATION bilgi{};
  if (GetFileType(tutamak(t)) != FILE_TYPE_DISK || !GetFileInformationByHandle(tutamak(t), &bilgi)) {
    return std::unexpected(YolHatasi{YolHatasi::Tur::diger, "Düzenli bir dosya değil"});
  }
  if ((bilgi.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return klasor_reddi();
  return t;
}

YolSonucu<std::string> duzenli_dosyayi_oku(const std::filesystem::path& yol) {
  return hepsini_oku_ac(duzenli_dosyayi_ac(yol));
}

}  // namespace norel::platform
