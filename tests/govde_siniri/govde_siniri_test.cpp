// Endless and oversized answers for every body the launcher reads into
// memory: the sign-in answers, the status, the announcements and the patch
// list. Each command runs in a child process under an address-space limit
// well below what an uncapped read would reach, so reading without a cap
// kills the child instead of passing; the peak resident size of the child
// shows the cap held.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

#include "destek/hesap_ortami.hpp"

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;

struct CocukSonucu {
  int durum = 0;           // as wait4 gives it
  std::string cikti;       // the child's standard output
  long en_yuksek_kib = 0;  // peak resident size
};

// Runs the driver with one command under RLIMIT_AS = `sinir` bytes.
std::optional<CocukSonucu> calistir(const std::string& komut, std::uint64_t sinir) {
  int boru[2];
  if (::pipe2(boru, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    const rlimit r{sinir, sinir};
    ::setrlimit(RLIMIT_AS, &r);
    ::dup2(boru[1], STDOUT_FILENO);
    const char* argv[] = {NOREL_SURUCU_YOLU, komut.c_str(), nullptr};
    ::execv(argv[0], const_cast<char* const*>(argv));
    ::_exit(127);
  }
  ::close(boru[1]);
  CocukSonucu s;
  char tampon[4096];
  for (ssize_t n; (n = ::read(boru[0], tampon, sizeof tampon)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    s.cikti.append(tampon, static_cast<std::size_t>(n));
  }
  ::close(boru[0]);
  rusage ru{};
  if (::wait4(pid, &s.durum, 0, &ru) != pid) return std::nullopt;
  s.en_yuksek_kib = ru.ru_maxrss;
  return s;
}

// The simulator and the user's folders of the account tests; the child
// inherits the environment, the patch base address included.
class GovdeSiniri : public destek::HesapOrtami {
 protected:
  void SetUp() override {
    HesapOrtami::SetUp();
    ortam_.ayarla("VADEZ_IRAZ", hizmet().yama_tabani());
  }
};

struct Vaka {
  const char* komut;
  const char* yol;
  std::optional<std::uint64_t> ilan;  // announced length; none: no length, no end
  std::string beklenen;
  std::uint64_t bellek_siniri;  // address space of the child
  long en_yuksek_mib;           // the peak resident size stays under this
};

TEST_F(GovdeSiniri, BitmeyenVeDevYanitlarSinirMetniyleBiter) {
  const std::string hesap_metni = "yanıt çok büyük (1 MiB sınırı aşıldı)";
  const std::string liste_metni = "Yama sunucusuna ulaşılamadı: yanıt çok büyük (256 MiB sınırı aşıldı)";
  const std::uint64_t devasa = std::uint64_t{1} << 50;
  const std::vector<Vaka> vakalar = {
      {"giris_yap", "/api/launcher/jeton", std::nullopt, "Yanıt okunamadı: " + hesap_metni, 256 * MiB, 64},
      {"giris_yap", "/api/launcher/jeton", devasa, "Yanıt okunamadı: " + hesap_metni, 256 * MiB, 64},
      {"giris_yap_hatirla", "/api/launcher/cihaz", std::nullopt, "Yanıt okunamadı: " + hesap_metni, 256 * MiB, 64},
      {"sunucu_durumu", "/api/launcher/durum", std::nullopt, "Durum bilgisi okunamadı.", 256 * MiB, 64},
      {"sunucu_durumu", "/api/launcher/durum", devasa, "Durum bilgisi okunamadı.", 256 * MiB, 64},
      {"haberler", "/api/launcher/haberler", std::nullopt, "Duyurular çözülemedi: " + hesap_metni, 256 * MiB, 64},
      {"haberler", "/api/launcher/haberler", devasa, "Duyurular çözülemedi: " + hesap_metni, 256 * MiB, 64},
      {"yama_listesi", "/patch/", devasa, liste_metni, 768 * MiB, 64},
      // Three attempts each read up to the cap, and no further.
      {"yama_listesi", "/patch/", std::nullopt, liste_metni, 768 * MiB, 400},
  };
  for (const auto& v : vakalar) {
    SCOPED_TRACE(std::string(v.komut) + (v.ilan ? " with a huge length" : " without end"));
    ASSERT_TRUE(hizmet().arizalari_temizle().has_value());
    ASSERT_TRUE(hizmet().ariza({.yol = v.yol, .tur = "sonsuz", .bayt = v.ilan}).has_value());
    auto s = calistir(v.komut, v.bellek_siniri);
    ASSERT_TRUE(s.has_value());
    if (!WIFEXITED(s->durum)) {
      ADD_FAILURE() << "child killed by signal " << WTERMSIG(s->durum);
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(s->durum), 0);
    EXPECT_EQ(s->cikti, v.beklenen);
    EXPECT_LT(s->en_yuksek_kib, v.en_yuksek_mib * 1024);
  }
}

}  // namespace
