// Asks a window to close the way a window manager does: a WM_DELETE_WINDOW
// message (the test display has no window manager to send it).
//   pencere_kapat WINDOW_ID
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "kullanım: pencere_kapat PENCERE\n");
    return 2;
  }
  Display* ekran = XOpenDisplay(nullptr);
  if (!ekran) {
    std::fprintf(stderr, "pencere_kapat: ekran açılamadı\n");
    return 1;
  }
  const Window pencere = std::strtoul(argv[1], nullptr, 0);
  XEvent olay{};
  olay.xclient.type = ClientMessage;
  olay.xclient.window = pencere;
  olay.xclient.message_type = XInternAtom(ekran, "WM_PROTOCOLS", False);
  olay.xclient.format = 32;
  olay.xclient.data.l[0] = static_cast<long>(XInternAtom(ekran, "WM_DELETE_WINDOW", False));
  olay.xclient.data.l[1] = CurrentTime;
  const Status gitti = XSendEvent(ekran, pencere, False, NoEventMask, &olay);
  XSync(ekran, False);
  XCloseDisplay(ekran);
  return gitti ? 0 : 1;
}
