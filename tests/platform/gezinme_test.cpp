// What the window may navigate to: the launcher's origin stays, a web link
// the player clicked goes to the browser, everything else is refused.
#include <gtest/gtest.h>

#include "platform/linux/gtk.koken.hpp"

namespace norel::kabuk {
namespace {

// Every navigation of a frame: the launcher's origin stays, a web link the
// player clicked goes to the browser, everything else is refused. Look-alike
// origins (other host, user part, port, scheme spelled inside the host) are
// foreign.
TEST(Gezinme, YalnizUygulamaKokeni) {
  using enum Gezinme;
  struct Durum {
    const char* adres;
    Gezinme tiklama;  // link clicked
    Gezinme diger;    // script, drop, form, frame, reload
  };
  const Durum durumlar[] = {
      {"norel://uygulama/index.html", izin, izin},
      {"norel://uygulama/", izin, izin},
      {"norel://uygulama/index.html?son#ekran", izin, izin},
      {"norel://uygulama/gorsel/logo.png", izin, izin},
      {"https://norelvivoze.com/", disarida_ac, reddet},
      {"http://127.0.0.1:8080/yabanci.html", disarida_ac, reddet},
      {"mailto:destek@norelvivoze.com", disarida_ac, reddet},
      {"tel:+905550000000", disarida_ac, reddet},
      {"file:///tmp/yerel.html", reddet, reddet},
      {"about:blank", reddet, reddet},
      {"data:text/html,<script>1</script>", reddet, reddet},
      {"javascript:alert(1)", reddet, reddet},
      {"blob:norel://uygulama/5d0c", reddet, reddet},
      {"norel://baska/index.html", reddet, reddet},
      {"norel://uygulama.kotu.test/index.html", reddet, reddet},
      {"norel://kotu@uygulama/index.html", reddet, reddet},
      {"norel://uygulama:80/index.html", reddet, reddet},
      {"norelx://uygulama/index.html", reddet, reddet},
      {"https://uygulama/index.html", disarida_ac, reddet},
      {"", reddet, reddet},
  };
  for (const auto& d : durumlar) {
    EXPECT_EQ(gezinme_karari(d.adres, true), d.tiklama) << d.adres;
    EXPECT_EQ(gezinme_karari(d.adres, false), d.diger) << d.adres;
  }
}

}  // namespace
}  // namespace norel::kabuk
