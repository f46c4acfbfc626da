// The parts of the HTTP client that are the same code on every system: the
// presets, the stop scope, and `gonder` over the system's `akit`.
#include "platform/http.hpp"

#include <algorithm>

namespace norel::platform::http {

namespace {

// A plain pointer to the innermost scope's token: a thread_local with a
// destructor is destroyed after MinGW's emulated TLS block of the thread has
// already been freed, so it would read freed memory at every thread's exit.
thread_local const std::stop_token* is_parcacigi_durdurmasi = nullptr;

}  // namespace

DurdurmaKapsami::DurdurmaKapsami(std::stop_token durdurma)
    : durdurma_(std::move(durdurma)), onceki_(std::exchange(is_parcacigi_durdurmasi, &durdurma_)) {}

DurdurmaKapsami::~DurdurmaKapsami() { is_parcacigi_durdurmasi = onceki_; }

std::stop_token gecerli_durdurma() {
  return is_parcacigi_durdurmasi != nullptr ? *is_parcacigi_durdurmasi : std::stop_token{};
}

Ayarlar hesap_ayarlari() {
  Ayarlar a;
  a.durdurma = gecerli_durdurma();
  a.toplam_sure = std::chrono::seconds(20);
  a.yonlendirme = Yonlendirme::ayni_koken;
  a.govde_siniri = kHesapGovdeSiniri;
  return a;
}

Ayarlar guncelleme_ayarlari(std::stop_token durdurma) {
  Ayarlar a;
  a.durdurma = std::move(durdurma);
  a.toplam_sure = std::chrono::seconds(30);
  a.govde_siniri = kYamaListesiSiniri;
  return a;
}

Ayarlar indirme_ayarlari(std::stop_token durdurma) {
  Ayarlar a;
  a.durdurma = std::move(durdurma);
  a.baglanti_suresi = std::chrono::seconds(30);
  a.sessizlik_suresi = std::chrono::seconds(60);
  // Larger pieces on a fast link: fewer calls, writes and progress events
  // per gigabyte, with the same byte-exact totals.
  a.parca_boyutu = 256 * 1024;
  return a;
}

HttpSonuc<Yanit> Istemci::gonder(const Istek& istek) {
  Yanit yanit;
  Alici alici;
  const auto sinir = ayarlar_.govde_siniri;
  alici.parca = [&](std::string_view parca) {
    std::string& g = yanit.govde;
    // Grow through powers of two from 64 KiB, never past the cap (the
    // transfer stops before a piece would take the body over it). With a
    // cap that is a power of two the last step lands on it exactly, so a
    // body near the cap costs the cap and the half before it, not twice
    // the cap that the string's own doubling could reach.
    if (sinir && g.size() + parca.size() > g.capacity()) {
      std::uint64_t yeni = std::max<std::uint64_t>(2 * g.capacity(), 64 * 1024);
      while (yeni < g.size() + parca.size()) yeni *= 2;
      g.reserve(static_cast<std::size_t>(std::min(yeni, *sinir)));
    }
    g.append(parca);
    return true;
  };
  auto bas = akit(istek, alici);
  if (!bas) return std::unexpected(std::move(bas.error()));
  yanit.bas = std::move(*bas);
  return yanit;
}

}  // namespace norel::platform::http
