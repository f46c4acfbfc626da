#pragma once
// What the window tests of the shell share: a stand-in for the player's
// browser, page files packed as the build packs them, and the windows on
// screen. The tests run under Xvfb inside their own session bus.
#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pencere_destegi {

// Points HOME and the XDG folders at `kok` and registers there a desktop
// handler for http and https that appends every address it is asked to open
// to the returned file. Call before anything asks GLib for the user's folders.
std::filesystem::path adres_kaydedici_kur(const std::filesystem::path& kok);

// The addresses recorded so far, oldest first.
std::vector<std::string> kayitlar(const std::filesystem::path& kayit_dosyasi);

// Brotli, as the page files are carried in the executable.
std::vector<unsigned char> sikistir(const std::string& acik);

std::vector<GtkWindow*> ust_pencereler();

// The X window id of the mapped top-level window, empty while there is none.
std::string pencere_kimligi();

// Looks for that id every 20 ms from the main loop until there is one, and
// writes it to `kimlik` (which must outlive the search).
void pencere_kimligini_bekle(std::string& kimlik);

}  // namespace pencere_destegi
