#pragma once
// How native code talks back to the page: one answer per call, and named
// events at any time. Both are callable from any thread; the backend puts
// them in order and delivers them on its own thread.
#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "ortak/sonuc.hpp"

namespace norel::kabuk {

// Receives the one answer of a call: JSON text, or the player's error text.
using Yanitlayici = std::function<void(ortak::Sonuc<std::string>)>;

// An answer or error text as the page may receive it: every ill-formed UTF-8
// sequence (a service's reason phrase, a folder name from the disk) becomes
// U+FFFD. A backend passes every answer through here on its way out, as
// `olay_betigi` does for events: the page's text functions and JSON.parse
// need well-formed text, and the web engine drops a text that is not.
ortak::Sonuc<std::string> sayfaya_giden(ortak::Sonuc<std::string> cevap);

// Whether an event may replace one of its kind still waiting at the end of
// the queue. Progress figures are: the page only needs the latest.
enum class Birlesme { ayri, birlesebilir };

// Sends a named event with a JSON payload to the page.
class OlayYayici {
 public:
  using Islev = std::function<void(std::string_view olay, std::string json, Birlesme birlesme)>;

  OlayYayici() = default;
  OlayYayici(std::nullptr_t) {}
  OlayYayici(Islev islev) : islev_(std::move(islev)) {}
  // A receiver that does not care about merging (a test's recorder).
  template <class F>
  requires(std::invocable<F&, std::string_view, std::string> &&
           !std::invocable<F&, std::string_view, std::string, Birlesme>) OlayYayici(F f)
      : islev_([f = std::move(f)](std::string_view olay, std::string json, Birlesme) mutable {
          f(olay, std::move(json));
        }) {}

  // Throws std::bad_function_call when empty, as a plain function would.
  void operator()(std::string_view olay, std::string json, Birlesme birlesme = Birlesme::ayri) const {
    islev_(olay, std::move(json), birlesme);
  }
  explicit operator bool() const { return static_cast<bool>(islev_); }

 private:
  Islev islev_;
};

}  // namespace norel::kabuk
