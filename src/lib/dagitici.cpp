#include "lib/dagitici.hpp"

#include <exception>
#include <memory>
#include <thread>

namespace norel {

namespace {

// Runs a command body so that it always produces an answer, even if it
// throws where it should not.
Cevap guvenli_calistir(const Komut& komut, Baglam& baglam, std::string_view argumanlar) {
  try {
    return komut.calistir(baglam, argumanlar);
  } catch (const std::exception& e) {
    return ortak::hata("Beklenmeyen bir hata oluştu: " + std::string(e.what()));
  } catch (...) {
    return ortak::hata("Beklenmeyen bir hata oluştu.");
  }
}

}  // namespace

GorevBaslatici kendi_is_parcacigi() {
  return [](std::function<void()> is) { std::thread(std::move(is)).detach(); };
}

std::string bilinmeyen_komut(std::string_view ad) { return "Bilinmeyen komut: " + std::string(ad); }

Dagitici::Dagitici(std::vector<Komut> komutlar, Baglam baglam, GorevBaslatici baslat)
    : komutlar_(std::move(komutlar)), baglam_(std::move(baglam)), baslat_(std::move(baslat)) {}

bool Dagitici::dagit(std::string_view ad, std::string argumanlar, Yanitlayici yanit) {
  const Komut* bulunan = nullptr;
  for (const auto& k : komutlar_) {
    if (k.ad == ad) {
      bulunan = &k;
      break;
    }
  }
  if (!bulunan) return false;

  if (bulunan->calisma == Calisma::senkron) {
    yanit(guvenli_calistir(*bulunan, baglam_, argumanlar));
    return true;
  }
  // The command table and the context outlive every task: the dispatcher
  // lives until the process ends.
  baslat_([komut = bulunan, baglam = &baglam_, argumanlar = std::move(argumanlar), yanit = std::move(yanit)] {
    yanit(guvenli_calistir(*komut, *baglam, argumanlar));
  });
  return true;
}

}  // namespace norel
