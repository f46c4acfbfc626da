#pragma once
// Events and command answers on their way to the page. Emitters and
// commands on any thread add to one queue; the main thread takes everything
// queued and hands it to the page in that order, so a command's answer never
// overtakes the events it emitted before it (the last progress figures of a
// download reach the page before the download's result). An event its
// emitter marks mergeable that finds one of the same name still waiting at the
// end of the queue replaces it: for progress figures the page only needs the
// latest, order is kept and the last one is always delivered, so a fast
// download cannot make the queue grow without bound.
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kabuk/yanit.hpp"

namespace norel::kabuk {

// One entry of the queue: an event, or, when `cevap` is set, a command's
// answer, which `cevap` hands over on the main thread.
struct Olay {
  std::string ad;
  std::string json;
  std::function<void()> cevap{};
};

class OlayKuyrugu {
 public:
  // True when the queue was empty, i.e. the caller should arrange a delivery.
  bool ekle(std::string_view ad, std::string json, Birlesme birlesme);
  // Queues an answer behind everything emitted before it. Always asks for a
  // delivery: answers go out even while events wait for the page to load.
  void cevap_ekle(std::function<void()> cevap);
  // Takes every waiting entry, oldest first.
  std::vector<Olay> al();
  // Puts entries taken but not delivered back in front, in their order.
  void geri_koy(std::vector<Olay> olaylar);

 private:
  std::mutex kilit_;
  std::deque<Olay> bekleyen_;
};

// The script that hands one event to the page's listeners. Both texts reach
// the page as string literals and the payload is parsed there as JSON, so an
// event is always data, never code.
std::string olay_betigi(const Olay& olay);

}  // namespace norel::kabuk
