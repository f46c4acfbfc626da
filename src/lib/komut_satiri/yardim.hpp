#pragma once
// What the two programs answer to --help and --version, without opening a
// window or reading a request. NOREL_SURUM is the project's version, given by
// the build.
#include <string_view>

namespace norel {

#ifndef NOREL_SURUM
#define NOREL_SURUM "0"
#endif

inline constexpr std::string_view kSurum = NOREL_SURUM;

inline constexpr std::string_view kKomutYardimi =
    "Kullanım: norel-komut [--help | --version]\n"
    "\n"
    "Norel Vivoze launcher'ının komutları, pencere açmadan. Standart girdiden\n"
    "satır başına bir JSON isteği okur; yanıtları ve olayları standart çıktıya\n"
    "satır başına bir JSON nesnesi olarak yazar. Oyun klasörü, programın\n"
    "bulunduğu klasördür.\n"
    "\n"
    "İstek:  {\"komut\": \"guncelleme_kontrol\", \"argumanlar\": {\"tam\": false}}\n"
    "Yanıt:  {\"ok\": ...}  ya da  {\"hata\": \"...\"};  olay: {\"olay\": \"ilerleme\", \"veri\": {...}}\n"
    "\n"
    "Örnek (oyun dosyalarını denetle):\n"
    "  echo '{\"komut\":\"guncelleme_kontrol\",\"argumanlar\":{\"tam\":false}}' | norel-komut\n"
    "\n"
    "Hata ayrıntıları standart hata akışına yazılır.\n";

// Shown on the standard error stream when the input is a terminal: the
// program then waits for lines typed by hand.
inline constexpr std::string_view kKomutKisaKullanim =
    "norel-komut: satır başına bir JSON isteği bekleniyor, örneğin\n"
    "  {\"komut\":\"sunucu_durumu\"}\n"
    "Bitirmek için Ctrl+D; ayrıntılar için norel-komut --help.\n";

inline constexpr std::string_view kLauncherYardimi =
    "Kullanım: norelvivoze [--help | --version]\n"
    "\n"
    "Norel Vivoze launcher'ı: oturum açar, oyunu günceller ve başlatır.\n"
    "Seçeneksiz çalıştırıldığında penceresini açar.\n"
    "\n"
    "Ortam değişkenleri:\n"
    "  RAZER_IVA   hizmetin adresi (varsayılan: https://norelvivoze.com)\n"
    "  VADEZ_IRAZ  yama sunucusunun adresi (varsayılan: hizmetin adresi + /patch)\n"
    "\n"
    "Pencere olmadan aynı komutlar için: norel-komut --help.\n"
    "Hata ayrıntıları standart hata akışına yazılır.\n";

}  // namespace norel
