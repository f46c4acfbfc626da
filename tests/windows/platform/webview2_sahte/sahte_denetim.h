#pragma once
// The control surface of the stand-in WebView2 runtime
// (EBWebView\x64\EmbeddedBrowserWebView.dll of this folder) for the tests
// that load it into their own process: GetProcAddress(dll,
// "NorelSahteDenetim") gives this table. The stand-in plays the page's part on
// the thread that created the environment (the UI thread) and records every
// call the shell makes into it, one line each:
//   <thread id> \t <Object>.<Method> [\t argument]...
// (tabs, line breaks and backslashes inside an argument escaped as \t \n \\).
// Texts are UTF-8; every buffer handed out is freed with CoTaskMemFree.
//
// Page actions, one line each (also the lines of the script file that
// NOREL_SAHTE_SENARYO names in another process; see eylemler.cpp):
//   kaynak <uri>                    the page requests a resource; result:
//                                   "<status> <reason>\n<Name: value\n>...\n" + body
//   mesaj <source uri> <text>       the main frame posts the string <text>
//                                   (postMessage(text)); "{anahtar}" in it
//                                   becomes the key of the bridge script the
//                                   shell injected
//   mesaj_json <source uri> <json>  the same with a JSON value, not a string
//   cerceve_mesaj <source uri> <text>  a string from a child frame
//   gezin <uri>                     a link click in the main frame: "iptal"/"izin"
//   cerceve_gezin <uri>             a navigation in a child frame: "iptal"/"izin"
//   yeni_pencere <uri>              window.open: "handled=0|1 yeni=0|1"
//   izin <uri> <kind number>        a permission request: the state it ended in
//   indirme <uri>                   a download starts: "iptal=0|1"
//   birak <path>                    a file dropped on the view: "reddedildi"/"izin"/"iptal"
//   cokme <kind number>             the process fails (COREWEBVIEW2_PROCESS_FAILED_KIND)
//   kapat                           WM_CLOSE to the shell's top-level window
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

struct NorelSahteDenetim {
  unsigned surum;  // 1
  // Runs one page action on the UI thread and waits for its outcome; returns
  // the result's length (binary-safe; *sonuc from CoTaskMemAlloc), or -1 when
  // no web view exists yet or the action is unknown (*sonuc then holds why).
  long long (*eylem)(const char* satir, char** sonuc);
  // Number of recorded lines so far.
  size_t (*satir_sayisi)(void);
  // The recorded lines from `baslangic` on, each ending in '\n'.
  char* (*satirlar)(size_t baslangic);
  // Waits until a line from `baslangic` on contains `parca` and returns its
  // index, or -1 after `en_cok_ms` milliseconds.
  long long (*bekle)(const char* parca, size_t baslangic, unsigned en_cok_ms);
};

// The export; the DLL's own name for it.
typedef const struct NorelSahteDenetim*(__stdcall* NorelSahteDenetimAl)(void);

#ifdef __cplusplus
}
#endif
