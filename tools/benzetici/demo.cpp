/*
 * Fills the service with fixed demo data: two accounts, a status, news and a patch. Each patch
 * file's MD5 yields its uid, and that uid goes both into the list and into the file store, so a
 * client can get from a list entry to the download.
 */
#include <cstdint>

#include <nlohmann/json.hpp>

#include "kurulum.hpp"
#include "yardimci.hpp"

namespace benzetici {

namespace {

using nlohmann::ordered_json;

// Deterministic filler bytes, so the demo patch is the same on every run.
std::string dolgu(std::size_t boy, std::uint64_t tohum) {
  std::string s(boy, '\0');
  // A xorshift generator maps a zero state to zero for good; the + 1 gives seed 0 a state of 1.
  // Unsigned overflow simply wraps.
  std::uint64_t x = tohum * 0x9E3779B97F4A7C15ull + 1;
  for (auto& c : s) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    c = static_cast<char>(x & 0xFF);
  }
  return s;
}

}  // namespace

void demo_kur(Hizmet& hizmet) {
  // The empty kod lets the first account in with its password alone; the second needs a code and
  // gets a new device key at every device sign-in.
  hizmet.hesap_ekle(Hesap{"demo", "demo@norelvivoze.com", "demo1234", "", {}, false, true});
  hizmet.hesap_ekle(Hesap{
      "iki", "iki@norelvivoze.com", "iki12345", "123456", {"NV7K2P9QXA", "NV3M8R5TWB", "NV6J4L2YZC"}, true, true});
  hizmet.durum(R"({"ok":true,"acik":true,"oyuncu":152})");
  hizmet.haberler(ordered_json{
      {"ok", true},
      {"haberler",
       {{{"baslik", "Kış etkinliği başladı"}, {"etiket", "ETKİNLİK"}, {"tarih", "12.01.2025"}, {"renk", "#4fc3f7"}},
        {{"baslik", "Bakım çalışması tamamlandı"}, {"etiket", "BAKIM"}, {"tarih", "10.01.2025"}, {"renk", "#ffb74d"}},
        {{"baslik", "Yeni sunucu: Ayaz"}, {"etiket", ""}, {"tarih", "05.01.2025"}, {"renk", "#81c784"}},
        {{"baslik", "Yama notları 1.0.8"}, {"etiket", "YAMA"}, {"tarih", "01.01.2025"}, {"renk", "#e57373"}}}}}
                      .dump());

  struct DemoDosyasi {
    const char* ad;
    std::string icerik;
  };
  const DemoDosyasi dosyalar[] = {
      {"surum.txt", "Norel Vivoze 1.0.8\n"},
      {"data/harita/baslangic.dat", dolgu(200 * 1024, 1)},
      {"data\\ui\\yazi_tipi.dat", dolgu(64 * 1024, 2)},
      {"data/ses/muzik.dat", dolgu(6 * 1024 * 1024, 3)},
      {"mouse.cfg", "hassasiyet=5\n"},
  };
  ordered_json liste = ordered_json::array();
  for (const auto& d : dosyalar) {
    std::string md5 = md5_onaltilik(d.icerik);
    // The uid is the first 16 of the 32 hex digits, so files with equal content would share one
    // stored body.
    std::string uid = md5.substr(0, 16);
    liste.push_back({{"delete", 0}, {"name", d.ad}, {"size", d.icerik.size()}, {"md5", md5}, {"uid", uid}});
    hizmet.dosya(uid, Govde::metin(d.icerik));
  }
  // A deletion entry has no content, so no body is stored for it.
  liste.push_back({{"delete", 1}, {"name", "eski/kaldirildi.dat"}, {"size", 0}, {"md5", ""}, {"uid", ""}});
  hizmet.yama_listesi(liste.dump());
}

}  // namespace benzetici
