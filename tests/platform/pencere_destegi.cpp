/*
 * Sets up a private desktop environment under one folder and inspects this process's GTK windows.
 * A script, a desktop entry and a mimeapps.list together route web addresses into a text file that
 * is read back line by line. Window lookups start from GTK's toplevel list; the id search repeats
 * them on a timer, so it advances only while a main loop runs.
 */
#include "pencere_destegi.hpp"

#include <brotli/encode.h>
#include <stdlib.h>

#include <sstream>

#include "destek/gecici_klasor.hpp"

// From gdkx.h, declared here because the X11 headers' macros clash with
// GoogleTest's names.
extern "C" unsigned long gdk_x11_window_get_xid(GdkWindow* window);

namespace fs = std::filesystem;

namespace pencere_destegi {

fs::path adres_kaydedici_kur(const fs::path& kok) {
  const auto kayit = kok / "acilanlar.txt";
  const auto betik = kok / "kaydet.sh";
  destek::dosya_yaz(betik, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + kayit.string() + "'\n");
  fs::permissions(betik, fs::perms::owner_all);
  // `veri` and `ayar` become the XDG data and config folders below, and mimeapps.list must name
  // this same desktop file.
  destek::dosya_yaz(kok / "veri/applications/norel-kaydedici.desktop",
                    "[Desktop Entry]\nType=Application\nName=Kaydedici\nExec=" + betik.string() +
                        " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n");
  destek::dosya_yaz(kok / "ayar/mimeapps.list",
                    "[Default Applications]\nx-scheme-handler/http=norel-kaydedici.desktop\n"
                    "x-scheme-handler/https=norel-kaydedici.desktop\n");
  setenv("HOME", kok.c_str(), 1);
  setenv("XDG_DATA_HOME", (kok / "veri").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (kok / "ayar").c_str(), 1);
  setenv("XDG_CACHE_HOME", (kok / "onbellek").c_str(), 1);
  return kayit;
}

std::vector<std::string> kayitlar(const fs::path& kayit_dosyasi) {
  std::vector<std::string> satirlar;
  std::istringstream g(destek::dosya_oku(kayit_dosyasi));
  for (std::string s; std::getline(g, s);) satirlar.push_back(s);
  return satirlar;
}

std::vector<unsigned char> sikistir(const std::string& acik) {
  std::vector<unsigned char> c(BrotliEncoderMaxCompressedSize(acik.size()));
  // In and out: the buffer's capacity going in, the compressed length coming back.
  std::size_t boyut = c.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, acik.size(),
                        reinterpret_cast<const std::uint8_t*>(acik.data()), &boyut, c.data());
  c.resize(boyut);
  return c;
}

std::vector<GtkWindow*> ust_pencereler() {
  std::vector<GtkWindow*> hepsi;
  GList* liste = gtk_window_list_toplevels();
  for (GList* b = liste; b; b = b->next) hepsi.push_back(GTK_WINDOW(b->data));
  // Frees only the list's cells; the windows still belong to GTK.
  g_list_free(liste);
  return hepsi;
}

std::string pencere_kimligi() {
  std::string kimlik;
  for (GtkWindow* p : ust_pencereler()) {
    GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(p));
    // A window has no GdkWindow until it is realized. With several mapped, the last in the list
    // wins.
    if (w && gtk_widget_get_mapped(GTK_WIDGET(p))) kimlik = std::to_string(gdk_x11_window_get_xid(w));
  }
  return kimlik;
}

void pencere_kimligini_bekle(std::string& kimlik) {
  g_timeout_add(
      20,
      [](gpointer veri) -> gboolean {
        // Each tick overwrites the string, so an old id is cleared while no window is mapped.
        auto& k = *static_cast<std::string*>(veri);
        k = pencere_kimligi();
        return k.empty() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
      },
      &kimlik);
}

}  // namespace pencere_destegi
