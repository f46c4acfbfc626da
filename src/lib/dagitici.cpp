#include "lib/dagitici.hpp"

#include <exception>
#include <system_error>

#include "ortak/tani.hpp"
#include "platform/http.hpp"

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

// Every failed command leaves its line on the standard error stream: the
// command's name and the text the page got (never the arguments, which may
// hold a password).
Cevap tanili(std::string_view ad, Cevap cevap) {
  if (!cevap) ortak::tani(ad, cevap.error());
  return cevap;
}

}  // namespace

std::string bilinmeyen_komut(std::string_view ad) { return "Bilinmeyen komut: " + std::string(ad); }

Dagitici::Dagitici(std::vector<Komut> komutlar, Baglam& baglam) : komutlar_(std::move(komutlar)), baglam_(baglam) {}

Dagitici::~Dagitici() {
  std::lock_guard kilit(isler_kilidi_);
  for (auto& is : isler_) is.is_parcacigi.join();
}

void Dagitici::bitenleri_topla() {
  for (auto it = isler_.begin(); it != isler_.end();) {
    if (it->bitti.load(std::memory_order_acquire)) {
      it->is_parcacigi.join();
      it = isler_.erase(it);
    } else {
      ++it;
    }
  }
}

std::size_t Dagitici::is_parcacigi_sayisi() {
  std::lock_guard kilit(isler_kilidi_);
  bitenleri_topla();
  return isler_.size();
}

void Dagitici::dagit(std::string_view ad, std::string argumanlar, Yanitlayici yanit) {
  const Komut* komut = nullptr;
  for (const auto& k : komutlar_) {
    if (k.ad == ad) {
      komut = &k;
      break;
    }
  }
  if (!komut) {
    yanit(tanili(ad, ortak::hata(bilinmeyen_komut(ad))));
    return;
  }
  if (komut->calisma == Calisma::senkron) {
    yanit(tanili(ad, guvenli_calistir(*komut, baglam_, argumanlar)));
    return;
  }

  std::lock_guard kilit(isler_kilidi_);
  bitenleri_topla();
  try {
    Is& is = isler_.emplace_back();
    // The answer goes out before the thread marks itself done, so joining a
    // finished thread never waits for an answer being delivered.
    auto govde = [this, komut, &is, argumanlar = std::move(argumanlar), yanit]() {
      {
        const platform::http::DurdurmaKapsami kapsam(baglam_.durdurma);
        Cevap cevap = guvenli_calistir(*komut, baglam_, argumanlar);
        // The page is going away with the launcher: a stopped command
        // answers nothing, neither its error nor a result it may yet have.
        if (!baglam_.durdurma.stop_requested()) yanit(tanili(komut->ad, std::move(cevap)));
      }
      is.bitti.store(true, std::memory_order_release);
    };
    try {
      is.is_parcacigi = std::thread(std::move(govde));
    } catch (...) {
      isler_.pop_back();
      throw;
    }
  } catch (const std::system_error& e) {
    yanit(tanili(ad, ortak::hata("İşlem başlatılamadı: " + std::string(e.what()))));
  } catch (const std::bad_alloc&) {
    yanit(tanili(ad, ortak::hata(std::string("İşlem başlatılamadı: bellek yetmedi"))));
  }
}

}  // namespace norel
