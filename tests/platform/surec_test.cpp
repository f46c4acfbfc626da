// Children let go while they run: they keep running, and once they end, the
// launcher's next look at any process collects them, so none is left as a
// zombie.
#include "platform/surec.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "destek/gecici_klasor.hpp"

namespace {

using norel::platform::Surec;

// The state letter of /proc/PID/stat ('Z' for a zombie); 0 once the process
// is gone.
char durum(pid_t kimlik) {
  std::ifstream f("/proc/" + std::to_string(kimlik) + "/stat");
  std::string satir;
  if (!std::getline(f, satir)) return 0;
  const auto kapanis = satir.rfind(')');
  return kapanis == std::string::npos || kapanis + 2 >= satir.size() ? '?' : satir[kapanis + 2];
}

bool bekle(const std::function<bool()>& kosul) {
  const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!kosul()) {
    if (std::chrono::steady_clock::now() > son) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

Surec uyuyan(const destek::GeciciKlasor& klasor) {
  auto s = norel::platform::surec_baslat("/bin/sleep", {"sleep", "60"}, klasor.yol());
  EXPECT_TRUE(s.has_value()) << (s ? "" : s.error());
  return s ? std::move(*s) : Surec();
}

// Each way the launcher looks at processes again after a child was let go.
TEST(BirakilanSurec, CalismayaDevamEderVeBitinceSonrakiBakistaToplanir) {
  destek::GeciciKlasor klasor;
  struct Durum {
    const char* ad;
    std::function<void()> bakis;
  };
  Surec diger = uyuyan(klasor);
  const std::vector<Durum> durumlar = {
      {"baska bir surece bakis", [&] { diger.calisiyor(); }},
      {"kayitli istemcilerin denetimi", [] { norel::platform::SurecDenetcisi denetci; }},
      {"yeni bir baslatma", [&] { norel::platform::surec_baslat("/bin/true", {"true"}, klasor.yol()); }},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    pid_t kimlik;
    {
      Surec birakilan = uyuyan(klasor);
      kimlik = static_cast<pid_t>(birakilan.kimlik());
      ASSERT_GT(kimlik, 0);
    }
    // Let go, not stopped.
    EXPECT_NE(durum(kimlik), 'Z');
    EXPECT_NE(durum(kimlik), 0);
    d.bakis();
    EXPECT_NE(durum(kimlik), 0);
    ASSERT_EQ(::kill(kimlik, SIGTERM), 0);
    EXPECT_TRUE(bekle([&] {
      d.bakis();
      return durum(kimlik) == 0;
    })) << "durum "
        << durum(kimlik);
  }
  ::kill(static_cast<pid_t>(diger.kimlik()), SIGTERM);
  EXPECT_TRUE(bekle([&] { return !diger.calisiyor(); }));
}

}  // namespace
