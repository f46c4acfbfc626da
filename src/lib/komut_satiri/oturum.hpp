#pragma once
// One run of the command-line front end: requests read line by line, each
// handed to the dispatcher, its answer and the events of the run written as
// lines in the order they happen.
#include <cstddef>
#include <functional>
#include <istream>
#include <mutex>
#include <string>
#include <string_view>

#include "kabuk/yanit.hpp"

namespace norel::komut_satiri {

// Hands one request to the commands: its name, its arguments as JSON object
// text, and where its one answer goes.
using Dagitim = std::function<void(std::string_view ad, std::string argumanlar, kabuk::Yanitlayici yanit)>;

// The output: whole lines, one writer at a time, in call order. Events come
// from command threads while the reading thread may write an answer, so
// every line goes through here.
class Cikti {
 public:
  // Writes one line and its line break; false when it could not.
  using Yazici = std::function<bool(std::string_view satir)>;

  explicit Cikti(Yazici yazici) : yazici_(std::move(yazici)) {}

  // Once a write has failed nothing more is written: nobody reads the rest.
  void yaz(const std::string& satir);
  bool saglam();

  // The events as lines, every one of them: a script reads each progress
  // figure, and the last one of a download must never be merged away.
  kabuk::OlayYayici olay_yayici();

 private:
  Yazici yazici_;
  std::mutex kilit_;
  bool saglam_ = true;
};

// The longest input line read: a line beyond it gets one error line and is
// skipped to its end, so a runaway producer cannot take all memory. The
// longest request a player's script sends is a check's report handed back
// to the download; a report of any patch list the check accepts (256 MiB,
// every entry written back with all its members) stays below it.
inline constexpr std::size_t kEnUzunSatir = std::size_t{512} << 20;

// Reads `girdi` to its end and runs every request through `dagit`, one after
// another: the next line is read only once the request before it has
// answered, so a script's lines run in its order and each may use what the
// one before it did (a sign-in, then a check, then its report applied). An
// answer is written after the events its command emitted before answering.
// Blank lines are skipped; a line that is no request gets one error line and
// the run goes on. Returns when the input ends or the output fails.
void calistir(std::istream& girdi, Cikti& cikti, const Dagitim& dagit, std::size_t en_uzun_satir = kEnUzunSatir);

}  // namespace norel::komut_satiri
