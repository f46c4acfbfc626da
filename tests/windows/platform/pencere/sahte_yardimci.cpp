#include "sahte_yardimci.hpp"

#include <cstdlib>
#include <cstring>

namespace sahte_test {

const NorelSahteDenetim* denetim() {
  HMODULE dll = GetModuleHandleW(L"EmbeddedBrowserWebView.dll");
  if (!dll) return nullptr;
  auto al = reinterpret_cast<NorelSahteDenetimAl>(reinterpret_cast<void*>(GetProcAddress(dll, "NorelSahteDenetim")));
  return al ? al() : nullptr;
}

namespace {

// The record escapes tab, line breaks and backslash inside a field.
std::string kacisi_coz(std::string_view alan) {
  std::string s;
  for (std::size_t i = 0; i < alan.size(); ++i) {
    // A lone backslash at the end has nothing to escape and is kept.
    if (alan[i] != '\\' || i + 1 == alan.size()) {
      s += alan[i];
      continue;
    }
    const char c = alan[++i];
    // Any other escaped character stands for itself, which is how a doubled backslash becomes one.
    s += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return s;
}

}  // namespace

std::vector<Satir> kayit(std::size_t baslangic) {
  std::vector<Satir> satirlar;
  const NorelSahteDenetim* d = denetim();
  if (!d) return satirlar;
  char* metin = d->satirlar(baslangic);
  std::string_view kalan = metin ? metin : "";
  while (!kalan.empty()) {
    const std::size_t son = kalan.find('\n');
    std::string_view satir = kalan.substr(0, son);
    // A last line without a line break takes all that remains, so the loop ends.
    kalan.remove_prefix(son == std::string_view::npos ? kalan.size() : son + 1);
    Satir s;
    s.metin = satir;
    bool ilk = true;
    while (true) {
      const std::size_t sekme = satir.find('\t');
      std::string_view alan = satir.substr(0, sekme);
      if (ilk) s.is_parcacigi = std::strtoul(std::string(alan).c_str(), nullptr, 10);
      else s.alanlar.push_back(kacisi_coz(alan));
      ilk = false;
      // Checked after the field is stored, so "7\ta\t" gives thread 7 and the fields "a" and "".
      if (sekme == std::string_view::npos) break;
      satir.remove_prefix(sekme + 1);
    }
    satirlar.push_back(std::move(s));
  }
  CoTaskMemFree(metin);
  return satirlar;
}

Sonuc eylem(const std::string& satir) {
  Sonuc sonuc;
  const NorelSahteDenetim* d = denetim();
  if (!d) return {false, "sahte çalışma ortamı yüklü değil"};
  char* metin = nullptr;
  const long long boy = d->eylem(satir.c_str(), &metin);
  sonuc.ok = boy >= 0;
  // A negative length marks refusal, so the text's end is then found by its terminator.
  if (metin) sonuc.metin.assign(metin, boy >= 0 ? static_cast<std::size_t>(boy) : std::strlen(metin));
  CoTaskMemFree(metin);
  return sonuc;
}

bool pompala(const std::function<bool()>& kosul, std::chrono::milliseconds sinir) {
  const auto son = std::chrono::steady_clock::now() + sinir;
  while (!kosul()) {
    if (std::chrono::steady_clock::now() > son) return false;
    // Wakes after 50 ms even without messages, so a condition met by another thread is noticed.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  return true;
}

std::wstring genis(std::string_view metin) {
  // The conversion call fails on a zero length.
  if (metin.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, metin.data(), static_cast<int>(metin.size()), nullptr, 0);
  std::wstring s(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, metin.data(), static_cast<int>(metin.size()), s.data(), n);
  return s;
}

std::string utf8(std::wstring_view metin) {
  if (metin.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, metin.data(), static_cast<int>(metin.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, metin.data(), static_cast<int>(metin.size()), s.data(), n, nullptr, nullptr);
  return s;
}

}  // namespace sahte_test
