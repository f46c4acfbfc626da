#pragma once
// The line protocol of the command-line front end: one request per input
// line, one output line per answer and per event, each a compact JSON
// object written by the project's JSON writer.
//
//   in:  {"komut": "guncelleme_kontrol", "argumanlar": {"tam": true}}
//   out: {"olay":"ilerleme","veri":{...}}
//        {"ok":<the command's JSON answer>}
//        {"hata":"<the player's text>"}
#include <string>
#include <string_view>

#include "ortak/sonuc.hpp"

namespace norel::komut_satiri {

struct Istek {
  std::string komut;
  // The arguments as JSON object text, exactly as they came; "{}" when the
  // line names none.
  std::string argumanlar;
};

// Reads one input line: a JSON object with the command's name in "komut"
// (text) and, optionally, its arguments in "argumanlar" (object). Any other
// member, a member given twice or text after the object makes the line
// unreadable, so a misspelt member never runs a command with arguments it
// did not mean. A carriage return at the end (a line from Windows) is
// ignored.
ortak::Sonuc<Istek> istek_oku(std::string_view satir);

// True for a line with nothing but white space: skipped without an answer.
bool bos_satir(std::string_view satir);

// The output line of an answer or an error text, and of an event. `json` is
// the JSON text a command or an event produced; text that is not a single
// JSON value on one line becomes an error line instead, so a reader of the
// output never meets a broken line. No line ends in a line break.
std::string cevap_satiri(const ortak::Sonuc<std::string>& cevap);
std::string hata_satiri(std::string_view metin);
std::string olay_satiri(std::string_view olay, std::string_view json);

}  // namespace norel::komut_satiri
