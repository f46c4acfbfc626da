// norel-komut: the launcher's commands without the window. It lives in the
// game folder beside the launcher and takes that folder, the service address
// and the user's folders as the launcher does, so a repair run from a
// terminal works on the same files. Requests come on standard input, one
// JSON object a line; answers and events go to standard output, one JSON
// object a line (lib/komut_satiri/satir.hpp). A sign-in's game token stays in
// this process's token slot, as in the window: no command answers with it.
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>

#include "indirme/uygula.hpp"
#include "lib/cekirdek.hpp"
#include "lib/komut_satiri/oturum.hpp"
#include "lib/komut_satiri/yardim.hpp"
#include "platform/ortam.hpp"

namespace {

bool satir_yaz(std::string_view satir) {
  // Flushed at every line: a script reacts to each answer, and a watcher
  // sees the progress as it happens.
  return std::fwrite(satir.data(), 1, satir.size(), stdout) == satir.size() && std::fputc('\n', stdout) != EOF &&
         std::fflush(stdout) == 0;
}

void yaz(std::FILE* akis, std::string_view metin) { std::fwrite(metin.data(), 1, metin.size(), akis); }

}  // namespace

int main(int argc, char** argv) {
  using namespace norel;
  // UTF-8 lines in and out byte for byte, also on Windows.
  platform::standart_akislari_ham_yap();
  if (argc > 1) {
    const std::string_view secenek = argv[1];
    if (secenek == "--help" || secenek == "-h") {
      yaz(stdout, kKomutYardimi);
      return 0;
    }
    if (secenek == "--version") {
      yaz(stdout, "norel-komut " + std::string(kSurum) + "\n");
      return 0;
    }
    yaz(stderr, "norel-komut: bilinmeyen seçenek: " + std::string(secenek) + "\n\n");
    yaz(stderr, kKomutYardimi);
    return 2;
  }
  if (platform::girdi_ucbirim_mi()) yaz(stderr, kKomutKisaKullanim);
  // Only std::cin reads the input and only stdio writes the output.
  std::ios::sync_with_stdio(false);
  komut_satiri::Cikti cikti(satir_yaz);
  {
    CekirdekAyarlari ayarlar = ortamdan_ayarlar();
    // What an update left of a program that ran then (this one, on Windows).
    if (ayarlar.oyun_klasoru) (void)indirme::kenarda_kalanlari_sil(*ayarlar.oyun_klasoru);
    // Destroyed before the output: the context's command threads write to it
    // until they are joined.
    Cekirdek cekirdek(std::move(ayarlar), cikti.olay_yayici());
    komut_satiri::calistir(std::cin, cikti,
                           [&cekirdek](std::string_view ad, std::string argumanlar, kabuk::Yanitlayici yanit) {
                             cekirdek.dagitici().dagit(ad, std::move(argumanlar), std::move(yanit));
                           });
  }
  return cikti.saglam() ? 0 : 1;
}
