#pragma once
// Events on their way to the page. Emitters on any thread add to the queue;
// the main thread takes everything queued and hands it to the page. A
// progress event ("ilerleme") that finds another one still waiting at the end
// of the queue replaces it: the page only needs the latest figures, order is
// kept and the last one is always delivered, so a fast download cannot make
// the queue grow without bound.
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace norel::kabuk {

struct Olay {
  std::string ad;
  std::string json;
};

inline constexpr std::string_view birlesen_olay = "ilerleme";

class OlayKuyrugu {
 public:
  // True when the queue was empty, i.e. the caller should arrange a delivery.
  bool ekle(std::string_view ad, std::string json);
  // Takes every waiting event, oldest first.
  std::vector<Olay> al();

 private:
  std::mutex kilit_;
  std::deque<Olay> bekleyen_;
};

// The script that hands one event to the page's listeners. Both texts reach
// the page as string literals and the payload is parsed there as JSON, so an
// event is always data, never code.
std::string olay_betigi(const Olay& olay);

}  // namespace norel::kabuk
