#include "ortak/json.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

struct Ic {
  std::uint64_t b = 0;
  std::string m;
};

// Covers the value kinds together: flag, text, signed and unsigned integers, a list and a map of
// nested records. No member is required, so `{}` is a valid document for it.
struct Ornek {
  bool ok = false;
  std::string ad;
  std::int32_t kucuk = 0;
  std::int64_t buyuk = 0;
  std::uint64_t boyut = 0;
  std::vector<Ic> liste;
  std::map<std::string, Ic> harita;
};

// Only `ad` is required here, and it sits between two optional members. An array must therefore
// reach at least its second position: `[1]` fails for lack of `ad`, while `[1,"a"]` is enough.
struct Zorunlu {
  std::int32_t sil = 0;
  std::string ad;
  std::uint64_t boyut = 0;
};

struct Arg {
  std::string kullanici;
  bool hatirla = false;
};

// Member names of six to thirteen letters are matched in two words, longer
// ones byte by byte.
struct UzunAdlar {
  std::string kullanici_adi;
  bool hatirla = false;
  std::int64_t cok_daha_uzun_bir_alan = 0;
};

}  // namespace

template <>
struct norel::ortak::json::Tanim<Ic> {
  static constexpr auto alanlar = std::tuple{zorunlu("b", &Ic::b), zorunlu("m", &Ic::m)};
};
template <>
struct norel::ortak::json::Tanim<Ornek> {
  // `yaz` emits members in this order, whatever order they were read in; reordering the tuple
  // changes the expected texts in the writing tests.
  static constexpr auto alanlar =
      std::tuple{alan("ok", &Ornek::ok),        alan("ad", &Ornek::ad),       alan("kucuk", &Ornek::kucuk),
                 alan("buyuk", &Ornek::buyuk),  alan("boyut", &Ornek::boyut), alan("liste", &Ornek::liste),
                 alan("harita", &Ornek::harita)};
};
template <>
struct norel::ortak::json::Tanim<Zorunlu> {
  static constexpr auto alanlar =
      std::tuple{alan("sil", &Zorunlu::sil), zorunlu("ad", &Zorunlu::ad), alan("boyut", &Zorunlu::boyut)};
};
template <>
struct norel::ortak::json::Tanim<Arg> {
  // Turns off the array form for this record: a document that lists the right values by position
  // is refused, and members have to be named.
  static constexpr bool yalniz_nesne = true;
  static constexpr auto alanlar = std::tuple{zorunlu("kullanici", &Arg::kullanici), zorunlu("hatirla", &Arg::hatirla)};
};
template <>
struct norel::ortak::json::Tanim<UzunAdlar> {
  static constexpr auto alanlar =
      std::tuple{zorunlu("kullanici_adi", &UzunAdlar::kullanici_adi), alan("hatirla", &UzunAdlar::hatirla),
                 alan("cok_daha_uzun_bir_alan", &UzunAdlar::cok_daha_uzun_bir_alan)};
};

namespace {

using norel::ortak::json::oku;
using norel::ortak::json::yaz;

// Each text is refused with an error that holds the expected words.
struct BeklenenHata {
  const char* metin;
  const char* beklenen;
};

template <class T>
void hatalar_beklenir(std::initializer_list<BeklenenHata> hatalar) {
  for (const auto& h : hatalar) {
    const auto o = oku<T>(h.metin);
    ASSERT_FALSE(o) << h.metin;
    EXPECT_NE(o.error().find(h.beklenen), std::string::npos) << h.metin << ": " << o.error();
  }
}

TEST(JsonOku, KabulEdilenBelgeler) {
  auto o = oku<Ornek>(R"( {"ok":true,"ad":"Çınar \u00e7 \ud83d\ude00","kucuk":-2147483648,"buyuk":-9223372036854775808,
      "boyut":18446744073709551615,"bilinmeyen":{"a":[1,2.5e3,null,"x",{}]},"liste":[{"b":1,"m":"x"},[2,"y"]],
      "harita":{"b":{"b":1,"m":"1"},"a":{"b":2,"m":"2"},"b":{"b":3,"m":"3"}}} )");
  ASSERT_TRUE(o) << o.error();
  EXPECT_TRUE(o->ok);
  EXPECT_EQ(o->ad, "Çınar ç 😀");
  EXPECT_EQ(o->kucuk, INT32_MIN);
  EXPECT_EQ(o->buyuk, INT64_MIN);
  EXPECT_EQ(o->boyut, UINT64_MAX);
  ASSERT_EQ(o->liste.size(), 2u);
  EXPECT_EQ(o->liste[1].b, 2u);
  EXPECT_EQ(o->liste[1].m, "y");
  // A key given twice in a map keeps its last value.
  EXPECT_EQ(o->harita.at("b").b, 3u);
  // Three entries were given but `b` twice, so two keys remain.
  EXPECT_EQ(o->harita.size(), 2u);
}

// A map's keys in every order a document may give them: each value read
// whole under its own key, a repeated key's last value replacing the earlier
// one whole, whatever the keys' escapes or the members' order inside.
TEST(JsonOku, HaritaAnahtarlariHerSiradaAyniOkunur) {
  struct Durum {
    const char* metin;
    std::vector<std::tuple<std::string, std::uint64_t, std::string>> beklenen;
  };
  const Durum durumlar[] = {
      {R"({"a":{"b":1,"m":"x"},"b":{"b":2,"m":"y"},"c":{"m":"","b":3}})", {{"a", 1, "x"}, {"b", 2, "y"}, {"c", 3, ""}}},
      {R"({"c":{"b":3,"m":"z"},"a":{"b":1,"m":"x"},"b":{"m":"y","b":2}})", {{"a", 1, "x"}, {"b", 2, "y"}, {"c", 3, "z"}}},
      {R"({"a":{"b":1,"m":"x"},"a":{"b":2,"m":"y"}})", {{"a", 2, "y"}}},
      {R"({"a":{"b":1,"m":"x"},"b":{"b":2,"m":"y"},"a":{"m":"z","b":7}})", {{"a", 7, "z"}, {"b", 2, "y"}}},
      // Escaped keys, and values whose own member names are escaped too.
      {R"({"\u0061":{"\u006d":"x","b":1},"a\"b":{"m":"y","b":0},"\u0063":{"\u0062":3,"m":"w"}})",
       {{"a", 1, "x"}, {"a\"b", 0, "y"}, {"c", 3, "w"}}},
      {R"({"\u0062":{"b":2,"m":""},"\u0061":{"b":1,"m":""},"\u0062":{"b":5,"\u006d":"q"}})",
       {{"a", 1, ""}, {"b", 5, "q"}}},
      // Bytes above ASCII sort after every ASCII letter.
      {R"({"z":{"b":1,"m":""},"ç":{"b":2,"m":""},"y":{"b":3,"m":""}})", {{"y", 3, ""}, {"z", 1, ""}, {"ç", 2, ""}}},
      {R"({"ab":{"b":1,"m":""},"a":{"b":2,"m":""},"abc":{"b":3,"m":""},"":{"b":4,"m":""}})",
       {{"", 4, ""}, {"a", 2, ""}, {"ab", 1, ""}, {"abc", 3, ""}}},
      {R"( { } )", {}},
  };
  for (const Durum& d : durumlar) {
    auto o = oku<std::map<std::string, Ic>>(d.metin);
    ASSERT_TRUE(o) << d.metin << ": " << o.error();
    std::vector<std::tuple<std::string, std::uint64_t, std::string>> okunan;
    for (const auto& [k, v] : *o) okunan.emplace_back(k, v.b, v.m);
    EXPECT_EQ(okunan, d.beklenen) << d.metin;
  }
  // A value that cannot be read stops the map, in order or not.
  for (const char* metin : {R"({"a":{"b":1,"m":""},"b":{"b":-1,"m":""}})", R"({"b":{"b":1,"m":""},"a":{"b":"x"}})",
                            R"({"a":{"b":1,"m":""},"b":{"b":2}})"}) {
    EXPECT_FALSE((oku<std::map<std::string, Ic>>(metin))) << metin;
  }
}

TEST(JsonOku, VarsayilanlarVeDiziBicimi) {
  auto bos = oku<Ornek>("{}");
  ASSERT_TRUE(bos);
  EXPECT_FALSE(bos->ok);
  EXPECT_EQ(bos->ad, "");

  // In the raw literal the JSON text holds two backslashes, which decode to one. The array stops
  // after two values, so `boyut` keeps its default of 0.
  auto dizi = oku<Zorunlu>(R"([1,"a\\b"])");
  ASSERT_TRUE(dizi) << dizi.error();
  EXPECT_EQ(dizi->sil, 1);
  EXPECT_EQ(dizi->ad, "a\\b");
  EXPECT_EQ(dizi->boyut, 0u);
}

struct HataliDurum {
  const char* ad;
  const char* metin;
  const char* beklenen;  // a part of the error description
};

class JsonHata : public ::testing::TestWithParam<HataliDurum> {};

// The second expectation applies to every row: whatever the reason, the message must also carry a
// position.
TEST_P(JsonHata, OkunamazVeNedeniniSoyler) {
  const auto& d = GetParam();
  auto o = oku<Zorunlu>(d.metin);
  ASSERT_FALSE(o) << d.ad;
  EXPECT_NE(o.error().find(d.beklenen), std::string::npos) << d.ad << ": " << o.error();
  EXPECT_NE(o.error().find("satır"), std::string::npos) << o.error();
}

// The numeric rows sit one past a limit: 2147483648 is INT32_MAX + 1 and 18446744073709551616 is
// UINT64_MAX + 1. Rows with an unknown member `x` show that a skipped value is still checked for
// syntax and depth. The control character and broken UTF-8 rows use ordinary literals, because a
// raw one would pass the backslash escapes on as text.
INSTANTIATE_TEST_SUITE_P(
    Durumlar, JsonHata,
    ::testing::Values(HataliDurum{"yinelenen", R"({"ad":"a","ad":"b"})", "yinelenen alan `ad`"},
                      HataliDurum{"eksik zorunlu", R"({"sil":1})", "eksik alan `ad`"},
                      HataliDurum{"dizi eksik zorunlu", R"([1])", "eksik alan `ad`"},
                      HataliDurum{"fazla dizi değeri", R"([1,"a",2,3])", "fazla değer"},
                      HataliDurum{"null", R"({"ad":null})", "metin bekleniyordu"},
                      HataliDurum{"mantıksal yerine metin", R"({"ad":true})", "metin bekleniyordu"},
                      HataliDurum{"kesir", R"({"ad":"a","sil":1.0})", "kesirli"},
                      HataliDurum{"üs", R"({"ad":"a","sil":1e2})", "kesirli"},
                      HataliDurum{"int32 taşması", R"({"ad":"a","sil":2147483648})", "aralık dışında"},
                      HataliDurum{"eksi işaretsiz", R"({"ad":"a","boyut":-1})", "eksi olmayan"},
                      HataliDurum{"u64 taşması", R"({"ad":"a","boyut":18446744073709551616})", "aralık dışında"},
                      HataliDurum{"sonda metin", R"({"ad":"a"} x)", "fazladan karakter"},
                      HataliDurum{"iki belge", R"({"ad":"a"}{})", "fazladan karakter"},
                      HataliDurum{"boş", "", "beklenmedik metin sonu"},
                      HataliDurum{"yarım", R"({"ad":"a")", "bekleniyordu"},
                      HataliDurum{"sonda virgül", R"({"ad":"a",})", "alan adı bekleniyordu"},
                      HataliDurum{"bilinmeyen bozuk", R"({"ad":"a","x":[1,}])", "geçersiz"},
                      HataliDurum{"bilinmeyen tru", R"({"ad":"a","x":tru})", "geçersiz"},
                      HataliDurum{"denetim karakteri", "{\"ad\":\"a\tb\"}", "denetim karakteri"},
                      HataliDurum{"bozuk utf8", "{\"ad\":\"\xC3\"}", "UTF-8"},
                      HataliDurum{"yalnız vekil", R"({"ad":"\udc00"})", "vekil"},
                      HataliDurum{"önde sıfır", R"({"ad":"a","sil":01})", "bekleniyordu"},
                      HataliDurum{"html", "<html>502</html>", "geçersiz karakter"},
                      HataliDurum{"derin",
                                  "{\"ad\":\"a\",\"x\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                                  "[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
                                  "]]]]]]]]]]]]]]]]]]]]]]]]}",
                                  "çok derin"}),
    [](const auto& info) {
      std::string s;
      // Test names may hold only ASCII letters, digits and underscores, so every other byte
      // becomes `_`. The two bytes of `ü` give two of them: `üs` at index 7 is named `__s7`. The
      // index keeps names distinct even if two labels collapse to the same text. The cast matters
      // because `isalnum` is undefined for negative values.
      for (char c : std::string(info.param.ad)) s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return s + std::to_string(info.index);
    });

TEST(JsonOku, HataKonumuSatirVeSutun) {
  auto o = oku<Zorunlu>("{\n  \"ad\": \"é\", \"ad\": \"b\"\n}");
  ASSERT_FALSE(o);
  // Columns count characters: the second key starts at column 14 of line 2.
  EXPECT_NE(o.error().find("satır 2, sütun 14"), std::string::npos) << o.error();
}

// Members are read the same however they are written: in any order, with
// white space, with escapes in their names, beside unknown names that begin
// like known ones; a member given again is refused where it starts.
TEST(JsonOku, UyeAdlariHerYazilistaAyniOkunur) {
  for (const char* metin :
       {R"({"sil":1,"ad":"x","boyut":5})", R"({"boyut":5,"sil":1,"ad":"x"})",
        R"({"\u0073il":1,"a\u0064":"x","boyut":5})", "{ \"sil\" : 1 ,\n\"ad\":\"x\" , \"boyut\":5 }",
        R"({"s":0,"sil":1,"adx":"y","a":"z","ad":"x","boyutu":7,"boyut":5})", R"([1,"x",5])"}) {
    const auto o = oku<Zorunlu>(metin);
    ASSERT_TRUE(o) << metin << ": " << o.error();
    EXPECT_EQ(o->sil, 1) << metin;
    EXPECT_EQ(o->ad, "x") << metin;
    EXPECT_EQ(o->boyut, 5u) << metin;
  }
  hatalar_beklenir<Zorunlu>({
      {R"({"sil":1,"ad":"a","sil":2})", "yinelenen alan `sil` (satır 1, sütun 19)"},
      {R"({"ad":"a","\u0061d":"b"})", "yinelenen alan `ad` (satır 1, sütun 11)"},
      {R"({"sil":1,"ad":"a","ad":"b"})", "yinelenen alan `ad` (satır 1, sütun 19)"},
      {R"({"sil":1,"ad")", "':' bekleniyordu"},
      {R"({"ad":)", "satır 1"},
      {R"({"sil":1"ad":"a"})", "',' ya da '}' bekleniyordu"},
  });
}

// Whole numbers take a short way when they are plainly written; at every
// width around the limits of each type, and with what may follow a number,
// they read as the general rules say, with the same error at the same place.
template <class T>
std::string sayi_sonucu(const std::string& metin) {
  const auto o = oku<T>(metin);
  return o ? std::to_string(*o) : o.error();
}

TEST(JsonOku, TamsayilarSinirlardaAyniOkunur) {
  const std::string fazladan = "değerden sonra fazladan karakter (satır 1, sütun 2)";
  const std::string aralik = "sayı aralık dışında (satır 1, sütun 1)";
  const std::string kesirli = "tamsayı bekleniyordu, kesirli sayı bulundu (satır 1, sütun ";
  const std::string eksi = "eksi olmayan tamsayı bekleniyordu (satır 1, sütun 1)";
  const struct {
    std::string metin, i32, i64, u64;
  } durumlar[] = {
      {"0", "0", "0", "0"},
      {" 42 ", "42", "42", "42"},
      {"00", fazladan, fazladan, fazladan},
      {"01", fazladan, fazladan, fazladan},
      {"5x", fazladan, fazladan, fazladan},
      {"-0", "0", "0", eksi},
      {"-7", "-7", "-7", eksi},
      {"1.5", kesirli + "1)", kesirli + "1)", kesirli + "1)"},
      {"  1e5", kesirli + "3)", kesirli + "3)", kesirli + "3)"},
      {"1E5", kesirli + "1)", kesirli + "1)", kesirli + "1)"},
      {"1.", "geçersiz sayı (satır 1, sütun 3)", "geçersiz sayı (satır 1, sütun 3)",
       "geçersiz sayı (satır 1, sütun 3)"},
      {"[5]", "tamsayı bekleniyordu, dizi bulundu (satır 1, sütun 1)",
       "tamsayı bekleniyordu, dizi bulundu (satır 1, sütun 1)",
       "tamsayı bekleniyordu, dizi bulundu (satır 1, sütun 1)"},
      {"2147483647", "2147483647", "2147483647", "2147483647"},
      {"2147483648", aralik, "2147483648", "2147483648"},
      {"-2147483649", aralik, "-2147483649", eksi},
      {"999999999999999999", aralik, "999999999999999999", "999999999999999999"},
      {"9999999999999999999", aralik, aralik, "9999999999999999999"},
      {"9223372036854775807", aralik, "9223372036854775807", "9223372036854775807"},
      {"9223372036854775808", aralik, aralik, "9223372036854775808"},
      {"-9223372036854775808", aralik, "-9223372036854775808", eksi},
      {"18446744073709551615", aralik, aralik, "18446744073709551615"},
      {"18446744073709551616", aralik, aralik, aralik},
      {"99999999999999999999", aralik, aralik, aralik},
  };
  for (const auto& d : durumlar) {
    EXPECT_EQ(sayi_sonucu<std::int32_t>(d.metin), d.i32) << d.metin;
    EXPECT_EQ(sayi_sonucu<std::int64_t>(d.metin), d.i64) << d.metin;
    EXPECT_EQ(sayi_sonucu<std::uint64_t>(d.metin), d.u64) << d.metin;
  }
  // Every width up to twenty digits, ended by a comma, white space or the
  // array's end, against the standard library's reading of the digits.
  for (const std::string rakamlar : {"12345678901234567890", "99999999999999999999", "10000000000000000009"}) {
    for (std::size_t w = 1; w <= rakamlar.size(); ++w) {
      const std::string sayi = rakamlar.substr(0, w);
      const std::string metin = "[" + sayi + "," + sayi + " ,\n" + sayi + "]";
      std::uint64_t deger = 0;
      const auto [son, ec] = std::from_chars(sayi.data(), sayi.data() + sayi.size(), deger);
      const auto u = oku<std::vector<std::uint64_t>>(metin);
      const auto i = oku<std::vector<std::int64_t>>(metin);
      if (ec != std::errc()) {
        EXPECT_FALSE(u) << sayi;
        EXPECT_FALSE(i) << sayi;
        continue;
      }
      ASSERT_TRUE(u) << sayi << ": " << u.error();
      EXPECT_EQ(*u, std::vector<std::uint64_t>(3, deger)) << sayi;
      if (deger <= static_cast<std::uint64_t>(INT64_MAX)) {
        ASSERT_TRUE(i) << sayi << ": " << i.error();
        EXPECT_EQ(*i, std::vector<std::int64_t>(3, static_cast<std::int64_t>(deger))) << sayi;
      } else {
        ASSERT_FALSE(i) << sayi;
        EXPECT_EQ(i.error(), "sayı aralık dışında (satır 1, sütun 2)") << sayi;
      }
    }
  }
  // Inside a record, what ends a number is the next member or the record's end.
  const auto z = oku<Zorunlu>(R"({"sil":-3,"ad":"a","boyut":12345678901234567})");
  ASSERT_TRUE(z) << z.error();
  EXPECT_EQ(z->sil, -3);
  EXPECT_EQ(z->boyut, 12345678901234567u);
  const auto e = oku<Zorunlu>(R"({"ad":"a","boyut": 7.0})");
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error(), "tamsayı bekleniyordu, kesirli sayı bulundu (satır 1, sütun 20)");
}

TEST(JsonOku, YalnizNesneKayitDiziKabulEtmez) {
  EXPECT_FALSE(oku<Arg>(R"(["a", true])"));
  // The text `"true"` is not converted to a flag; only the bare word is accepted.
  auto metin_mantiksal = oku<Arg>(R"({"kullanici":"a","hatirla":"true"})");
  ASSERT_FALSE(metin_mantiksal);
  EXPECT_NE(metin_mantiksal.error().find("mantıksal değer bekleniyordu"), std::string::npos);
  auto iyi = oku<Arg>(R"({"kullanici":"a","hatirla":false,"fazla":1})");
  ASSERT_TRUE(iyi);
  EXPECT_EQ(iyi->kullanici, "a");
}

TEST(JsonYaz, SikistirilmisVeBildirimSirasinda) {
  Ornek o;
  o.ok = true;
  o.ad = "a\"b\\c\n\x01ç/";
  o.kucuk = -5;
  o.boyut = UINT64_MAX;
  o.liste = {{7, "x"}};
  // The entries are given out of order; the map sorts keys by unsigned bytes, so `.` (2E) comes
  // before `/` (2F), then `_` (5F), and `ç` (C3 A7) comes last.
  o.harita = {{"a_b", {1, "1"}}, {"a/b", {2, "2"}}, {"a.dat", {3, "3"}}, {"\xC3\xA7", {4, "4"}}};
  EXPECT_EQ(yaz(o), R"({"ok":true,"ad":"a\"b\\c\n\u0001ç/","kucuk":-5,"buyuk":0,"boyut":18446744073709551615,)"
                    R"("liste":[{"b":7,"m":"x"}],"harita":{"a.dat":{"b":3,"m":"3"},"a/b":{"b":2,"m":"2"},)"
                    R"("a_b":{"b":1,"m":"1"},"ç":{"b":4,"m":"4"}}})");
}

TEST(JsonYaz, OkunanGeriAyniMetinOlarakYazilir) {
  // The comparison holds only because this text is already in the writer's form: no white space,
  // every member present and in declared order.
  const std::string metin =
      R"({"ok":false,"ad":"\"q\"","kucuk":7,"buyuk":-1,"boyut":3,"liste":[],"harita":{"k":{"b":0,"m":""}}})";
  auto o = oku<Ornek>(metin);
  ASSERT_TRUE(o) << o.error();
  EXPECT_EQ(yaz(*o), metin);
}

}  // namespace

namespace {

struct Tek {
  std::string ad;
};

}  // namespace

template <>
struct norel::ortak::json::Tanim<Tek> {
  static constexpr auto alanlar = std::tuple{norel::ortak::json::zorunlu("ad", &Tek::ad)};
};

namespace {

// Long strings are scanned in blocks: a special byte must be seen at every
// position of a block, including the last bytes before the closing quote,
// in strings decoded on the stack (short ones) and in place (longer ones).
TEST(JsonOku, UzunMetinlerdeHerKonumdakiOzelKarakter) {
  for (const std::size_t toplam : {40, 75}) {
    for (std::size_t i = 0; i < toplam; ++i) {
      const std::string once(i, 'a'), sonra(toplam - i, 'b');
      auto kacis = norel::ortak::json::oku<Tek>("{\"ad\":\"" + once + "\\n\\\\" + sonra + "\"}");
      ASSERT_TRUE(kacis) << i << ": " << kacis.error();
      EXPECT_EQ(kacis->ad, once + "\n\\" + sonra);

      auto cok_baytli = norel::ortak::json::oku<Tek>("{\"ad\":\"" + once + "çğ😀" + sonra + "\"}");
      ASSERT_TRUE(cok_baytli) << i;
      EXPECT_EQ(cok_baytli->ad, once + "çğ😀" + sonra);

      EXPECT_FALSE(norel::ortak::json::oku<Tek>("{\"ad\":\"" + once + "\x01" + sonra + "\"}")) << i;
      EXPECT_FALSE(norel::ortak::json::oku<Tek>("{\"ad\":\"" + once + "\xFF" + sonra + "\"}")) << i;
      EXPECT_FALSE(norel::ortak::json::oku<Tek>("{\"ad\":\"" + once + sonra)) << i;  // never closed
    }
  }
}

// In order, out of order, escaped, and beside unknown names that differ from
// a known one only in their last letters: the same record; a name given
// twice is refused where it starts.
TEST(JsonOku, UzunUyeAdlariAyniOkunur) {
  for (const char* metin : {
           R"({"kullanici_adi":"k","hatirla":true,"cok_daha_uzun_bir_alan":9})",
           R"({"cok_daha_uzun_bir_alan":9,"hatirla":true,"kullanici_adi":"k"})",
           R"({"kullanici_adx":"y","kullanici_adi":"k","hatirlb":false,"hatirla":true,"cok_daha_uzun_bir_alam":1,)"
           R"("cok_daha_uzun_bir_alan":9})",
           R"({"kullanici_ad":"y","kullanici_adi":"k","hatirla":true,"hatirlama":false,"cok_daha_uzun_bir_alan":9})",
           R"({"kullanici_ad\u0069":"k","hatirl\u0061":true,"cok_daha_uzun_bir_ala\u006e":9})",
           "{ \"kullanici_adi\" : \"k\", \"hatirla\" :true,\"cok_daha_uzun_bir_alan\":9}",
       }) {
    const auto o = oku<UzunAdlar>(metin);
    ASSERT_TRUE(o) << metin << ": " << o.error();
    EXPECT_EQ(o->kullanici_adi, "k") << metin;
    EXPECT_TRUE(o->hatirla) << metin;
    EXPECT_EQ(o->cok_daha_uzun_bir_alan, 9) << metin;
  }
  hatalar_beklenir<UzunAdlar>({
      {R"({"kullanici_adi":"k","kullanici_adi":"l"})", "yinelenen alan `kullanici_adi` (satır 1, sütun 22)"},
      {R"({"kullanici_adi":"k","hatirla":true,"hatirla":true})", "yinelenen alan `hatirla` (satır 1, sütun 37)"},
      {R"({"kullanici_adi":"k","cok_daha_uzun_bir_alan":1,"cok_daha_uzun_bir_alan":2})",
       "yinelenen alan `cok_daha_uzun_bir_alan` (satır 1, sütun 49)"},
      {R"({"hatirla":true})", "eksik alan `kullanici_adi`"},
      {R"({"kullanici_adi":"k","hatirla":null})", "mantıksal değer bekleniyordu, null bulundu (satır 1, sütun 32)"},
  });
}

}  // namespace

namespace {

// Long arrays get room from a guess made after their first element: a short
// first element followed by long ones, or the reverse, must read the same,
// and an error deep inside still names its own line.
TEST(JsonOku, UzunDizilerIlkElemandanBagimsizOkunur) {
  for (const bool kisa_ilk : {true, false}) {
    std::string metin = "[\n";
    std::vector<Zorunlu> beklenen;
    for (std::size_t i = 0; i < 3000; ++i) {
      Zorunlu z;
      // With `kisa_ilk` set, only element 0 is `a` and the rest are long; otherwise only element 0
      // is long. The long texts vary from 60 to 66 `x` and end in a backslash and the index, so
      // each needs an escape and a swapped element would show.
      z.ad = (i == 0) == kisa_ilk ? "a" : std::string(60 + i % 7, 'x') + "\\" + std::to_string(i);
      z.sil = static_cast<std::int32_t>(i % 3);
      z.boyut = i * 1000003;
      metin += (i ? ",\n" : "") + norel::ortak::json::yaz(z);
      beklenen.push_back(z);
    }
    metin += "\n]";
    auto o = oku<std::vector<Zorunlu>>(metin);
    ASSERT_TRUE(o) << o.error();
    ASSERT_EQ(o->size(), beklenen.size());
    for (std::size_t i = 0; i < beklenen.size(); ++i) {
      ASSERT_EQ((*o)[i].ad, beklenen[i].ad) << i;
      ASSERT_EQ((*o)[i].boyut, beklenen[i].boyut) << i;
      ASSERT_EQ((*o)[i].sil, beklenen[i].sil) << i;
    }

    // Element 2000 is on line 2002; its second member given twice.
    std::size_t bas = 0;
    for (int satir = 1; satir < 2002; ++satir) bas = metin.find('\n', bas) + 1;
    // Makes sure the edit below hits the intended spot: 2000 % 3 is 2, so the element must begin
    // with these 8 characters.
    ASSERT_EQ(metin.compare(bas, 8, "{\"sil\":2"), 0);
    std::string bozuk = metin;
    // Putting `ad` in front makes the element's own `ad` the repeated one. `{"ad":"y","sil":2,`
    // takes 18 columns, which places it at column 19.
    bozuk.replace(bas, 8, "{\"ad\":\"y\",\"sil\":2");
    auto h = oku<std::vector<Zorunlu>>(bozuk);
    ASSERT_FALSE(h);
    EXPECT_NE(h.error().find("yinelenen alan `ad` (satır 2002, sütun 19)"), std::string::npos) << h.error();
  }
}

// A string with an escape is measured before it is decoded: text that ends
// inside the escape or before the closing quote is still refused.
TEST(JsonOku, KacisliMetinSonundaBiterse) {
  // The texts end right after the backslash, after an escaped quote that must not count as the
  // closing one, within the hex digits, after a complete escape, and after a multi-byte character
  // followed by an escape.
  for (const char* metin :
       {"{\"ad\":\"a\\", "{\"ad\":\"a\\\"", "{\"ad\":\"a\\u12", "{\"ad\":\"a\\nb", "{\"ad\":\"\xC3\xA7\\n"}) {
    auto o = oku<Zorunlu>(metin);
    ASSERT_FALSE(o) << metin;
    EXPECT_NE(o.error().find("satır 1"), std::string::npos) << o.error();
  }
}

}  // namespace

// The same records with shared texts: every text of a document lands in one
// block, decoded exactly as a std::string would be, and outlives the reader
// and the document.
struct PaylasimliIc {
  std::uint64_t b = 0;
  norel::ortak::json::PaylasimliMetin m;
};

// Must keep the member names, order and required flags of `Zorunlu`, since the comparison below
// expects identical error texts and output from both.
struct PaylasimliZorunlu {
  std::int32_t sil = 0;
  norel::ortak::json::PaylasimliMetin ad;
  std::uint64_t boyut = 0;
};

template <>
struct norel::ortak::json::Tanim<PaylasimliIc> {
  static constexpr auto alanlar = std::tuple{zorunlu("b", &PaylasimliIc::b), zorunlu("m", &PaylasimliIc::m)};
};
template <>
struct norel::ortak::json::Tanim<PaylasimliZorunlu> {
  static constexpr auto alanlar =
      std::tuple{alan("sil", &PaylasimliZorunlu::sil), zorunlu("ad", &PaylasimliZorunlu::ad),
                 alan("boyut", &PaylasimliZorunlu::boyut)};
};

namespace {

using norel::ortak::json::PaylasimliMetin;

// Every text and every error reads the same into either kind of string.
TEST(JsonPaylasimliMetin, StdStringIleAyniOkunur) {
  // Valid and broken texts are mixed on purpose: the loop below doesn't state which is which, only
  // that both record types agree.
  std::vector<std::string> metinler = {
      R"({"ad":""})",
      R"({"ad":"a"})",
      R"({"ad":"Data\\Maps\\Bölüm_001\\dosya.dds","sil":1,"boyut":7})",
      R"({"ad":"\"\\\/\b\f\n\r\t \u00e7\u011f \ud83d\ude00 çğ😀"})",
      R"([0,"a\\b",3])",
      R"({"ad":"a\udc00"})",
      R"({"ad":"a\x"})",
      R"({"ad":"a\u12"})",
      R"({"ad":1})",
      R"({"ad":null})",
      "{\"ad\":\"a\tb\"}",
      "{\"ad\":\"\xC3\"}",
      "{\"ad\":\"a\\n",
      "{\"ad\":\"a",
      R"({"ad":"a","ad":"b"})",
      R"({"ad":"a"} x)",
  };
  for (std::size_t i = 0; i < 40; ++i) {
    const std::string once(i, 'a'), sonra(40 - i, 'b');
    metinler.push_back("{\"ad\":\"" + once + "\\n\\\\" + sonra + "\"}");
    metinler.push_back("{\"ad\":\"" + once + "çğ😀\\u00e7" + sonra + "\"}");
    metinler.push_back("{\"ad\":\"" + once + "\xFF" + sonra + "\"}");
  }
  for (const auto& metin : metinler) {
    const auto duz = oku<Zorunlu>(metin);
    const auto paylasimli = oku<PaylasimliZorunlu>(metin);
    ASSERT_EQ(bool(duz), bool(paylasimli)) << metin;
    // A failed result has no record to look at, so equal errors end the comparison for this text.
    if (!duz) {
      EXPECT_EQ(duz.error(), paylasimli.error()) << metin;
      continue;
    }
    EXPECT_EQ(paylasimli->ad, duz->ad) << metin;
    EXPECT_EQ(paylasimli->ad.size(), duz->ad.size()) << metin;
    EXPECT_EQ(paylasimli->sil, duz->sil);
    EXPECT_EQ(paylasimli->boyut, duz->boyut);
    // Written back, both give the same bytes.
    EXPECT_EQ(yaz(*paylasimli), yaz(*duz)) << metin;
  }
}

// Shared texts of a long document: strings of every length around the
// sixteen bytes decoded at once and around 64 KiB, plain, escaped and
// non-ASCII, each read as a std::string is and none overwritten by the
// strings decoded after it into the same block.
TEST(JsonPaylasimliMetin, UzunBelgedeHerMetinTamKalir) {
  const std::size_t boylar[] = {0, 1, 15, 16, 17, 31, 100, 4000, 65519, 65520, 65535, 65536, 65537, 70000, 3};
  const std::string_view ekler[] = {"", "\\n\\\\", "çğ😀", "\\u00e7\\ud83d\\ude00", "\\\""};
  std::string metin = "[";
  for (int tur = 0; tur < 3; ++tur) {
    for (const std::size_t boy : boylar) {
      for (const std::string_view ek : ekler) {
        if (metin.size() > 1) metin += ',';
        std::string govde(boy, '\0');
        for (std::size_t i = 0; i < boy; ++i) govde[i] = static_cast<char>('a' + (i * 7 + boy + metin.size()) % 26);
        metin += "{\"b\":" + std::to_string(boy) + ",\"m\":\"" + govde.substr(0, boy / 2) + std::string(ek) +
                 govde.substr(boy / 2) + "\"}";
      }
    }
  }
  metin += "]";
  const auto duz = oku<std::vector<Ic>>(metin);
  const auto paylasimli = oku<std::vector<PaylasimliIc>>(metin);
  ASSERT_TRUE(duz) << duz.error();
  ASSERT_TRUE(paylasimli) << paylasimli.error();
  ASSERT_EQ(paylasimli->size(), duz->size());
  for (std::size_t i = 0; i < duz->size(); ++i) {
    EXPECT_EQ((*paylasimli)[i].b, (*duz)[i].b) << i;
    EXPECT_TRUE((*paylasimli)[i].m == (*duz)[i].m) << i << ": " << (*duz)[i].m.size() << " bytes";
  }
  EXPECT_EQ(yaz(*paylasimli), yaz(*duz));
}

TEST(JsonPaylasimliMetin, BelgeVeOkuyucuGittiktenSonraKalir) {
  // Declared outside the inner block so that these records are still there when the documents and
  // the results of `oku` have been destroyed.
  std::vector<PaylasimliIc> kopya;
  std::map<std::string, PaylasimliIc> harita_kopyasi;
  {
    // The documents live on the heap and go before the records are looked at.
    auto liste_metni = std::make_unique<std::string>(R"([{"b":1,"m":"bir\\iki"},{"b":2,"m":""},{"b":3,"m":"üç"}])");
    auto harita_metni = std::make_unique<std::string>(
        R"({"a":{"b":1,"m":"x"},"c":{"b":2,"m":"y"},"b":{"b":3,"m":"z"},"c":{"b":4,"m":"w"}})");
    auto liste = oku<std::vector<PaylasimliIc>>(*liste_metni);
    ASSERT_TRUE(liste) << liste.error();
    kopya = *liste;
    auto harita = oku<std::map<std::string, PaylasimliIc>>(*harita_metni);
    ASSERT_TRUE(harita) << harita.error();
    harita_kopyasi = std::move(*harita);
  }
  ASSERT_EQ(kopya.size(), 3u);
  EXPECT_EQ(kopya[0].m, "bir\\iki");
  EXPECT_TRUE(kopya[1].m.empty());
  // An empty text still has to give a readable, null-terminated pointer, since `EXPECT_STREQ`
  // tells a null pointer from an empty string.
  EXPECT_STREQ(kopya[1].m.data(), "");
  EXPECT_EQ(kopya[2].m, std::string("üç"));
  // Keys out of order and a key given twice: sorted, the last value kept.
  ASSERT_EQ(harita_kopyasi.size(), 3u);
  EXPECT_EQ(harita_kopyasi.begin()->first, "a");
  EXPECT_EQ(harita_kopyasi.at("c").m, "w");
  EXPECT_EQ(harita_kopyasi.at("b").m, "z");

  // A copy shares the text; an assignment gives one of its own.
  PaylasimliMetin a = kopya[0].m;
  // The documents and the results are gone by now, so clearing the list leaves `a` as the last
  // holder of the text read from it.
  kopya.clear();
  EXPECT_EQ(a, "bir\\iki");
  a = std::string("yeni");
  EXPECT_EQ(a + "!", "yeni!");
  EXPECT_EQ(std::string(a), "yeni");
  // `yen` is a prefix of `yeni`, so equality has to take the length into account.
  EXPECT_NE(a, PaylasimliMetin("yen"));
}

// The pieces of one document copied, handed to other threads and let go in
// any order, some before the reading ends (a record that fails halfway, a
// key given twice): each text stays whole while a piece holds it, and the
// block goes exactly once, with the last (the sanitizer builds see a block
// freed twice, too early or never).
TEST(JsonPaylasimliMetin, ParcalarIsParcaciklarArasindaBirakilir) {
  std::string metin = "[";
  for (int i = 0; i < 2000; ++i) {
    metin += (i ? "," : "") + std::string(R"({"b":)") + std::to_string(i) + R"(,"m":"metin )" + std::to_string(i) +
             R"("})";
  }
  metin += "]";
  auto liste = std::make_unique<std::vector<PaylasimliIc>>(oku<std::vector<PaylasimliIc>>(metin).value());
  std::vector<std::vector<PaylasimliMetin>> paylar(4);
  for (std::size_t i = 0; i < liste->size(); ++i) paylar[i % 4].push_back((*liste)[i].m);
  liste.reset();
  {
    std::vector<std::jthread> isler;
    for (auto& pay : paylar) {
      isler.emplace_back([&pay] {
        for (std::size_t i = 0; i < pay.size(); ++i) {
          const PaylasimliMetin kopya = pay[i];
          EXPECT_TRUE(kopya.gorunum().starts_with("metin ")) << kopya.gorunum();
          if (i % 2 == 0) pay[i] = PaylasimliMetin();
        }
        pay.clear();
      });
    }
  }
  // A document that fails after some of its texts were read, and one that
  // replaces a value read before.
  EXPECT_FALSE(oku<std::vector<PaylasimliIc>>(R"([{"b":1,"m":"a"},{"b":2,"m":"b"},{"b":3,"m":)"));
  const auto harita = oku<std::map<std::string, PaylasimliIc>>(R"({"k":{"b":1,"m":"eski"},"k":{"b":2,"m":"yeni"}})");
  ASSERT_TRUE(harita) << harita.error();
  EXPECT_EQ(harita->at("k").m, "yeni");
}

}  // namespace

namespace {

// Read in two goes, a document gives what one read gives: the same value,
// or the same error at the same place, whatever comes before, at or after
// the field it stops at and wherever the document goes wrong.
template <class T, std::size_t Dur>
void iki_adimda_ayni(std::string_view metin) {
  const auto tek = oku<T>(metin);
  norel::ortak::json::IkiAdimdaOkuma<T, Dur> okuma(metin);
  okuma.ilk_adim();
  const auto iki = okuma.ikinci_adim();
  ASSERT_EQ(static_cast<bool>(iki), static_cast<bool>(tek)) << metin;
  if (tek) {
    EXPECT_EQ(yaz(*iki), yaz(*tek)) << metin;
  } else {
    EXPECT_EQ(iki.error(), tek.error()) << metin;
  }
}

TEST(JsonOku, IkiAdimdaOkumaTekOkumaylaAyni) {
  // Stopping at `liste`.
  const char* const belgeler[] = {
      R"({"ok":true,"ad":"x","kucuk":1,"buyuk":2,"boyut":3,"liste":[{"b":1,"m":"a"}],"harita":{"k":{"b":2,"m":"c"}}})",
      R"({"ok":true,"ad":"x","liste":[],"harita":{}})",
      R"({"liste":[{"b":1,"m":"a"}],"ok":true,"ad":"x"})",              // the stop comes first
      R"({"harita":{},"ad":"x","liste":[{"b":1,"m":"a"}],"ok":true})",  // fields after it come before it too
      R"({"ad":"x","ok":true})",                                        // no such field: the first go reads all
      R"({"ad":"x","x":[1,{"y":2}],"liste":[],"z":"bilinmeyen"})",
      R"( { "ad" : "x" , "liste" : [ ] , "harita" : { } } )",
      R"(["x"])",  // not an object
      R"([true,"x",1,2,3,[{"b":1,"m":"a"}]])",
      R"({"ad":"x","ad":"y","liste":[]})",           // given twice before the stop
      R"({"liste":[],"ad":"x","liste":[]})",         // the stop field again after it
      R"({"ok":true,"liste":[],"ok":false})",        // a first-go field again in the second
      R"({"ad":"x","liste":[{"b":1}]})",             // a record inside the stop field lacks `m`
      R"({"ad":"x","liste":[],"harita":{"k":{}}})",  // ... or one after it
      R"({"ad":1,"liste":[]})",                      // a wrong type before the stop
      R"({"ad":"x","liste":[]} x)",                  // text after the document
      R"({"ad":"x","liste":[])",                     // cut short
      R"({"ad":"x","liste":)",
      R"({"ad":"x",)",
      R"({"ad":"x")",
      "",
  };
  for (const char* m : belgeler) {
    iki_adimda_ayni<Ornek, 5>(m);
  }
  // Stopping at a required field, and at the first one.
  for (const char* m : {R"({"sil":1,"ad":"a","boyut":2})", R"({"boyut":2,"sil":1})", R"({"ad":"a"})",
                        R"({"sil":1,"boyut":2,"ad":"a"})", R"({"sil":1})", R"([1,"a",2])", R"([1])"}) {
    iki_adimda_ayni<Zorunlu, 1>(m);
    iki_adimda_ayni<Zorunlu, 0>(m);
  }
}

// The first go leaves the field it stops at and everything after it to the
// second: what it shows is exactly the fields before.
TEST(JsonOku, IlkAdimYalnizOncekiAlanlariOkur) {
  norel::ortak::json::IkiAdimdaOkuma<Ornek, 5> okuma(
      R"({"ok":true,"ad":"x","liste":[{"b":1,"m":"a"}],"harita":{"k":{"b":2,"m":"c"}},"boyut":9})");
  ASSERT_TRUE(okuma.ilk_adim());
  EXPECT_TRUE(okuma.ara_deger().ok);
  EXPECT_EQ(okuma.ara_deger().ad, "x");
  EXPECT_TRUE(okuma.ara_deger().liste.empty());
  EXPECT_TRUE(okuma.ara_deger().harita.empty());
  EXPECT_EQ(okuma.ara_deger().boyut, 0u);
  auto tam = okuma.ikinci_adim();
  ASSERT_TRUE(tam) << tam.error();
  EXPECT_EQ(tam->liste.size(), 1u);
  EXPECT_EQ(tam->harita.at("k").m, "c");
  EXPECT_EQ(tam->boyut, 9u);
  EXPECT_EQ(tam->ad, "x");

  norel::ortak::json::IkiAdimdaOkuma<Ornek, 5> yok(R"({"ad":"x"})");
  EXPECT_FALSE(yok.ilk_adim());
  EXPECT_EQ(yok.ara_deger().ad, "x");
}

}  // namespace
