#include "platform/kisa_ad.hpp"

#include <algorithm>
#include <vector>

#include "platform/windows/win.yardimci.hpp"

namespace norel::platform {

std::string kisa_adlari_coz(const std::filesystem::path& kok, std::string_view goreli) {
  // Every generated short name has a tilde: other names need no lookup.
  if (goreli.find('~') == std::string_view::npos) return std::string(goreli);
  std::string sonuc;
  std::vector<std::wstring> klasorler;  // the components walked into, by their own names
  bool var = true;                      // every component so far names an entry (or was not looked up)
  for (std::size_t bas = 0; bas <= goreli.size();) {
    const std::size_t son = std::min(goreli.find_first_of("/\\", bas), goreli.size());
    const std::string_view parca = goreli.substr(bas, son - bas);
    std::string ad(parca);
    if (parca == "..") {
      if (!klasorler.empty()) klasorler.pop_back();
    } else if (!parca.empty() && parca != ".") {
      std::wstring genis = win::genis(parca);
      // A wildcard would make the lookup a search; Windows names hold none.
      if (var && parca.find('~') != std::string_view::npos && parca.find_first_of("*?") == std::string_view::npos) {
        std::filesystem::path yol = kok;
        for (const auto& k : klasorler) yol /= k;
        WIN32_FIND_DATAW bulunan{};
        HANDLE arama = FindFirstFileExW(win::sistem_yolu(yol / genis).c_str(), FindExInfoBasic, &bulunan,
                                        FindExSearchNameMatch, nullptr, 0);
        if (arama != INVALID_HANDLE_VALUE) {
          FindClose(arama);
          genis = bulunan.cFileName;
          ad = win::utf8(genis);
        } else {
          var = false;
        }
      }
      klasorler.push_back(std::move(genis));
    }
    sonuc += ad;
    if (son < goreli.size()) sonuc += goreli[son];
    bas = son + 1;
  }
  return sonuc;
}

}  // namespace norel::platform
