// The baseline of the window benchmark: the least a WebKitGTK window can do
// for the same work as the launcher's start. One window of the launcher's
// size, one web view in the default context, a page given from memory whose
// script makes one request to the service.
//
//   pencere_tabani http://127.0.0.1:PORT
//
// The page's origin is the service itself, so its request needs no
// cross-origin permission. The program runs until it is ended by a signal.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "kullanım: pencere_tabani http://127.0.0.1:PORT\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  // The launcher turns WebKit's DMA-BUF renderer off on X11 (some drivers
  // leave the view blank with it); the baseline draws the same way.
  if (GdkDisplay* ekran = gdk_display_get_default();
      ekran && std::strcmp(G_OBJECT_TYPE_NAME(ekran), "GdkX11Display") == 0) {
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  }
  GtkWidget* pencere = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(pencere), "Taban");
  gtk_window_set_default_size(GTK_WINDOW(pencere), 1000, 620);
  g_signal_connect(pencere, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* gorunum = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(pencere), gorunum);
  static const char sayfa[] =
      "<!doctype html><html lang=\"tr\"><head><meta charset=\"utf-8\"><title>Taban</title></head>"
      "<body><p>Taban</p><script>"
      "fetch('/api/launcher/cihaz/giris', {method: 'POST', headers: {'Content-Type': 'application/json'},"
      " body: JSON.stringify({anahtar: 'taban'})});"
      "</script></body></html>";
  const std::string taban = std::string(argv[1]) + "/";
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(gorunum), sayfa, taban.c_str());
  gtk_widget_show_all(pencere);
  gtk_main();
  return 0;
}
