// The bridge script as every backend injects it, run in a real script engine
// (node) with a stand-in channel: the key and the messages it posts, answers
// and errors, events, the frozen object. Plus: the executable carries
// kopru.js byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "destek/gecici_klasor.hpp"
#include "kabuk/kopru.hpp"
#include "kabuk/olay.hpp"

namespace norel::kabuk {
namespace {

TEST(KopruBetigi, DosyaninKendisiGomulu) {
  const std::string dosya = destek::dosya_oku(NOREL_KOPRU_JS);
  ASSERT_FALSE(dosya.empty());
  EXPECT_EQ(kopru_kaynagi(), dosya);
}

// The stand-in window and channel; the channel answers "yanki" with its
// argument text and refuses everything else with an error text.
constexpr std::string_view ortam = R"JS(
globalThis.window = globalThis;
const tiklamalar = [];
window.addEventListener = (tur, fn) => { if (tur === 'click') tiklamalar.push(fn); };
globalThis.HTMLAnchorElement = class {};
globalThis.HTMLAreaElement = class {};
const iletiler = [];
globalThis.__kanal = (ileti) => {
  iletiler.push(ileti);
  const [, tur, ad, arg] = ileti;
  if (tur === 'cagir' && ad === 'yanki') return Promise.resolve(arg);
  if (tur === 'ac') return Promise.resolve(null);
  return Promise.reject('Bilinmeyen komut: ' + ad);
};
)JS";

constexpr std::string_view denetim = R"JS(
const sonuc = [];
const yaz = (s) => sonuc.push(s);
(async () => {
  yaz('kopru ' + (typeof window.kopru) + ' ' + Object.isFrozen(window.kopru));
  yaz('yanki ' + JSON.stringify(await window.kopru.invoke('yanki', { a: [1, 'ş'] })));
  yaz('bos ' + JSON.stringify(await window.kopru.invoke('yanki')));
  try { await window.kopru.invoke('yok', {}); yaz('yok cozuldu'); } catch (e) { yaz('yok ' + (e instanceof Error) + ' ' + e.message); }
  const gelen = [];
  const birak = await window.kopru.listen('ilerleme', (v) => gelen.push(v.inen));
  __OLAY_1__
  birak();
  __OLAY_2__
  yaz('olaylar ' + JSON.stringify(gelen));
  yaz('ac ' + (await window.kopru.open('https://norelvivoze.com/')));
  yaz('iletiler ' + JSON.stringify(iletiler));
  yaz('tiklama ' + tiklamalar.length);
  console.log(sonuc.join('\n'));
})().catch((e) => console.log('hata ' + e));
)JS";

std::string degistir(std::string metin, std::string_view yer, const std::string& yeni) {
  metin.replace(metin.find(yer), yer.size(), yeni);
  return metin;
}

std::string node_calistir(const std::filesystem::path& betik) {
  const std::string komut = std::string(NOREL_NODE) + " '" + betik.string() + "' 2>&1";
  std::FILE* boru = popen(komut.c_str(), "r");
  if (!boru) return "popen";
  std::string cikti;
  char parca[4096];
  while (const auto n = std::fread(parca, 1, sizeof parca, boru)) cikti.append(parca, n);
  pclose(boru);
  return cikti;
}

TEST(KopruBetigi, SayfadaCalisir) {
  // A key with a quote and a line break must still reach the channel as it is.
  const std::string anahtar = "k'\"\\\n</script>1";
  std::string kontrol(denetim);
  kontrol = degistir(kontrol, "__OLAY_1__", olay_betigi({"ilerleme", R"({"inen":7})"}));
  kontrol = degistir(kontrol, "__OLAY_2__", olay_betigi({"ilerleme", R"({"inen":8})"}));
  destek::GeciciKlasor klasor("norel_kopru");
  const auto yol = klasor / "kopru.cjs";
  ASSERT_TRUE(destek::dosya_yaz(yol, std::string(ortam) + kopru_betigi(anahtar, "globalThis.__kanal") + kontrol));

  const std::string a = R"("k'\"\\\n</script>1")";
  EXPECT_EQ(node_calistir(yol),
            "kopru object true\n"
            "yanki {\"a\":[1,\"ş\"]}\n"
            "bos {}\n"
            "yok true Bilinmeyen komut: yok\n"
            "olaylar [7]\n"
            "ac undefined\n"
            "iletiler [[" +
                a +
                ",\"cagir\",\"yanki\",\"{\\\"a\\\":[1,\\\"ş\\\"]}\"],"
                "[" +
                a +
                ",\"cagir\",\"yanki\",\"{}\"],"
                "[" +
                a +
                ",\"cagir\",\"yok\",\"{}\"],"
                "[" +
                a +
                ",\"ac\",\"https://norelvivoze.com/\"]]\n"
                "tiklama 1\n");
}

}  // namespace
}  // namespace norel::kabuk
