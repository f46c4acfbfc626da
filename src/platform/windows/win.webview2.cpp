/*
 * Holds the environment-creating function in one atomic pointer: readers load it whole, a
 * replacement swaps it in one step, null is never stored.
 */
#include "platform/windows/win.webview2.hpp"

#include <atomic>

#include "platform/windows/win.webview2_yukleyici.hpp"

namespace norel::kabuk::wv2 {

namespace {

std::atomic<OrtamKurucu> kurucu{&yukleyici_ile_kur};

}  // namespace

OrtamKurucu ortam_kurucu() { return kurucu.load(); }

OrtamKurucu ortam_kurucusunu_degistir(OrtamKurucu yeni) {
  return kurucu.exchange(yeni != nullptr ? yeni : &yukleyici_ile_kur);
}

}  // namespace norel::kabuk::wv2
