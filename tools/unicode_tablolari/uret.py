#!/usr/bin/env python3
"""Writes src/ortak/metin_unicode_tablolari.hpp, the character tables of the
text helpers (ortak/metin), from the Unicode Character Database.

    tools/unicode_tablolari/uret.py [UCD folder] [output file]

The UCD folder defaults to /usr/share/unicode (Debian package unicode-data);
the output to the committed file. The tables are committed, so the build needs
neither this script nor the package: run it again only for a new Unicode
version, then run the ortak tests (metin_icu_test compares every code point
with the system's ICU, which must carry the same Unicode version).

Tables written:
  - the lower-case mapping (UnicodeData.txt field 13) as runs of code points
    with one difference each, every code point or every second one;
  - the unconditional full lower-case mappings of SpecialCasing.txt that
    differ from the simple one (U+0130 in Unicode 15.0);
  - the two character classes the Final_Sigma rule looks at
    (DerivedCoreProperties.txt): Case_Ignorable, and Cased without
    Case_Ignorable. A character that is both is skipped like an ignorable
    one, as ICU's root-locale mapping does.
"""

import os
import re
import sys

KOK = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
UCD = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
CIKTI = sys.argv[2] if len(sys.argv) > 2 else os.path.join(KOK, "src/ortak/metin_unicode_tablolari.hpp")

# A run's length is kept in one byte.
EN_UZUN_ARALIK = 255


def satirlar(ad):
    with open(os.path.join(UCD, ad), encoding="utf-8") as f:
        for satir in f:
            satir = satir.split("#", 1)[0].strip()
            if satir:
                yield [alan.strip() for alan in satir.split(";")]


def surum():
    with open(os.path.join(UCD, "DerivedCoreProperties.txt"), encoding="utf-8") as f:
        eslesme = re.match(r"# DerivedCoreProperties-(\d+\.\d+\.\d+)\.txt", f.readline())
    if not eslesme:
        sys.exit("DerivedCoreProperties.txt: sürüm satırı okunamadı")
    # UnicodeData.txt carries no version line; the other two must agree.
    with open(os.path.join(UCD, "SpecialCasing.txt"), encoding="utf-8") as f:
        if eslesme.group(1) not in f.readline():
            sys.exit("SpecialCasing.txt başka bir Unicode sürümünden")
    return eslesme.group(1)


def basit_kucuk_harf():
    esleme = {}
    for alan in satirlar("UnicodeData.txt"):
        if alan[13]:
            esleme[int(alan[0], 16)] = int(alan[13], 16)
    return esleme


def kontrol_kodlari():
    """General categories Cc, Cf, Zl and Zp; ranges are written as First/Last pairs."""
    kodlar = set()
    ilk = None
    for alan in satirlar("UnicodeData.txt"):
        kod = int(alan[0], 16)
        if alan[1].endswith(", First>"):
            ilk = kod
            continue
        bas = ilk if alan[1].endswith(", Last>") else kod
        ilk = None
        if alan[2] in ("Cc", "Cf", "Zl", "Zp"):
            kodlar.update(range(bas, kod + 1))
    return kodlar


def ozel_kucuk_harf(basit):
    """Unconditional full mappings that differ from the simple one."""
    ozel = {}
    kosullu = []
    for alan in satirlar("SpecialCasing.txt"):
        kod = int(alan[0], 16)
        kucuk = [int(x, 16) for x in alan[1].split()]
        kosul = alan[4] if len(alan) > 4 else ""
        if kosul:
            kosullu.append((kod, kucuk, kosul))
        elif kucuk != [basit.get(kod, kod)]:
            ozel[kod] = kucuk
    # Only the root locale's conditions are applied; the code knows Final_Sigma
    # on U+03A3 and nothing else.
    koksuz = [(k, m, c) for k, m, c in kosullu if not re.match(r"[a-z]{2}\b", c)]
    if koksuz != [(0x03A3, [0x03C2], "Final_Sigma")]:
        sys.exit(f"SpecialCasing.txt: beklenmeyen koşullu eşleme: {koksuz}")
    if any(len(m) > 3 for m in ozel.values()):
        sys.exit("SpecialCasing.txt: üçten uzun küçük harf eşlemesi")
    return ozel


def ozellik_araliklari(ad, ozellik):
    kodlar = set()
    for alan in satirlar(ad):
        if alan[1] != ozellik:
            continue
        if ".." in alan[0]:
            ilk, son = (int(x, 16) for x in alan[0].split(".."))
        else:
            ilk = son = int(alan[0], 16)
        kodlar.update(range(ilk, son + 1))
    return kodlar


def araliklar(kodlar):
    sonuc = []
    for kod in sorted(kodlar):
        if sonuc and sonuc[-1][1] == kod - 1:
            sonuc[-1][1] = kod
        else:
            sonuc.append([kod, kod])
    return sonuc


def kucuk_harf_araliklari(esleme):
    """[first, count, difference, step] runs, step 1 or 2."""
    sonuc = []
    for kod in sorted(esleme):
        fark = esleme[kod] - kod
        if sonuc:
            ilk, adet, f, adim = sonuc[-1]
            son = ilk + (adet - 1) * adim
            if f == fark and adet < EN_UZUN_ARALIK:
                if adet == 1 and kod - son in (1, 2):
                    sonuc[-1][1:] = [2, fark, kod - son]
                    continue
                if adet > 1 and kod - son == adim:
                    sonuc[-1][1] += 1
                    continue
        sonuc.append([kod, 1, fark, 1])
    return sonuc


def yaz(surum_adi, kucuk, ozel, harfli, gecilen, kontrol):
    s = []
    s.append("#pragma once")
    s.append("// Generated by tools/unicode_tablolari/uret.py from the Unicode Character")
    s.append(f"// Database {surum_adi} (UnicodeData.txt, SpecialCasing.txt,")
    s.append("// DerivedCoreProperties.txt). Do not edit; run the script again.")
    s.append("#include <array>")
    s.append("#include <cstdint>")
    s.append("")
    s.append("namespace norel::ortak::unicode {")
    s.append("")
    s.append(f'inline constexpr char kSurum[] = "{surum_adi}";')
    s.append("")
    s.append("// One entry a line, so that a new Unicode version shows as a readable diff.")
    s.append("// clang-format off")
    s.append("// adet code points from ilk on, every adim-th one, map to the code point + fark.")
    s.append("struct KucukHarfAraligi {")
    s.append("  char32_t ilk;")
    s.append("  std::int32_t fark;")
    s.append("  std::uint8_t adet;")
    s.append("  std::uint8_t adim;")
    s.append("};")
    s.append(f"inline constexpr std::array<KucukHarfAraligi, {len(kucuk)}> kKucukHarfAraliklari{{{{")
    for ilk, adet, fark, adim in kucuk:
        s.append(f"    {{0x{ilk:04X}, {fark}, {adet}, {adim}}},")
    s.append("}};")
    s.append("")
    s.append("// Full mappings longer than one code point; unused places are 0.")
    s.append("struct OzelKucukHarf {")
    s.append("  char32_t kod;")
    s.append("  std::array<char32_t, 3> kucuk;")
    s.append("};")
    s.append(f"inline constexpr std::array<OzelKucukHarf, {len(ozel)}> kOzelKucukHarfler{{{{")
    for kod in sorted(ozel):
        m = ozel[kod] + [0] * (3 - len(ozel[kod]))
        s.append(f"    {{0x{kod:04X}, {{0x{m[0]:04X}, 0x{m[1]:04X}, 0x{m[2]:04X}}}}},")
    s.append("}};")
    s.append("")
    s.append("struct Aralik {")
    s.append("  char32_t ilk;")
    s.append("  char32_t son;")
    s.append("};")
    for ad, aciklama, liste in (
        ("kHarfliAraliklar", "Cased and not Case_Ignorable.", harfli),
        ("kGecilenAraliklar", "Case_Ignorable.", gecilen),
        ("kKontrolAraliklari", "General category Cc, Cf, Zl or Zp.", kontrol),
    ):
        s.append(f"// {aciklama}")
        s.append(f"inline constexpr std::array<Aralik, {len(liste)}> {ad}{{{{")
        for ilk, son in liste:
            s.append(f"    {{0x{ilk:04X}, 0x{son:04X}}},")
        s.append("}};")
    s.append("// clang-format on")
    s.append("")
    s.append("}  // namespace norel::ortak::unicode")
    with open(CIKTI, "w", encoding="utf-8") as f:
        f.write("\n".join(s) + "\n")


def main():
    surum_adi = surum()
    basit = basit_kucuk_harf()
    ozel = ozel_kucuk_harf(basit)
    gecilen = ozellik_araliklari("DerivedCoreProperties.txt", "Case_Ignorable")
    harfli = ozellik_araliklari("DerivedCoreProperties.txt", "Cased") - gecilen
    yaz(surum_adi, kucuk_harf_araliklari(basit), ozel, araliklar(harfli), araliklar(gecilen),
        araliklar(kontrol_kodlari()))
    print(f"{CIKTI}: Unicode {surum_adi}, {len(basit)} eşleme")


if __name__ == "__main__":
    main()
