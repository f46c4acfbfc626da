// The part of the game-launch tests' support that the record-file suite
// uses, on Windows: a temporary folder (with Turkish letters in its name) and
// whole-file reads and writes.
#include <memory>

#include "../../oyun_kaydi/destek.hpp"
#include "gecici_klasor.hpp"

namespace oyun_test {

namespace {

// The folder of the test that is running; one at a time.
std::unique_ptr<norel::test::WinGeciciKlasor> gecerli;

}  // namespace

GeciciKlasor::GeciciKlasor() {
  gecerli = std::make_unique<norel::test::WinGeciciKlasor>();
  yol_ = gecerli->yol();
}

GeciciKlasor::~GeciciKlasor() { gecerli.reset(); }

std::string dosya_oku(const fs::path& yol) { return norel::test::dosya_oku(yol); }

void dosya_yaz(const fs::path& yol, const std::string& icerik) { norel::test::dosya_yaz(yol, icerik); }

}  // namespace oyun_test
