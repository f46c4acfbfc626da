#!/usr/bin/python3
"""Reads the launcher's accessibility tree over AT-SPI, as a screen reader does.

    erisim_agaci.py PID SURE BEKLENTI...

Waits at most SURE seconds until the application of process PID shows every
BEKLENTI, then prints the matching nodes; otherwise prints the tree it saw and
exits with 1. A BEKLENTI is ROLE|NAME followed by any of:
    |etkin          the node is enabled (sensitive)
    |kapali         the node is disabled
    |deger=N        its current value (Value interface) is N
    |metin=TEXT     its value text (aria-valuetext) is TEXT
    |cocuk=ROLE*K   it holds exactly K children of ROLE
Debian's python3 is named explicitly: the bindings come from python3-gi and
gir1.2-atspi-2.0.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def uygulama(pid):
    masa = Atspi.get_desktop(0)
    for i in range(masa.get_child_count()):
        u = masa.get_child_at_index(i)
        try:
            if u is not None and u.get_process_id() == pid:
                return u
        except Exception:
            continue
    return None


def dugumler(kok, derinlik=0):
    """Every node under kok, depth first, with its depth."""
    yigin = [(kok, 0)]
    while yigin:
        d, n = yigin.pop()
        yield d, n
        if n > 60:
            continue
        try:
            adet = d.get_child_count()
        except Exception:
            continue
        for i in reversed(range(adet)):
            try:
                c = d.get_child_at_index(i)
            except Exception:
                c = None
            if c is not None:
                yigin.append((c, n + 1))


def deger_metni(d):
    """The Value interface's number and text, or (None, None) without one."""
    try:
        if "Value" not in d.get_interfaces():
            return None, None
        sayi = Atspi.Value.get_current_value(d)
    except Exception:
        return None, None
    metin = None
    try:
        metin = Atspi.Value.get_text(d)
    except Exception:
        pass
    if not metin:
        try:
            metin = (d.get_attributes() or {}).get("valuetext")
        except Exception:
            metin = None
    return sayi, metin


def etkin(d):
    durum = d.get_state_set()
    return durum.contains(Atspi.StateType.ENABLED) and durum.contains(Atspi.StateType.SENSITIVE)


def uyar(d, beklenti):
    parcalar = beklenti.split("|")
    rol, ad = parcalar[0], parcalar[1]
    try:
        if d.get_role_name() != rol or d.get_name() != ad:
            return False
        for kosul in parcalar[2:]:
            if kosul == "etkin" and not etkin(d):
                return False
            if kosul == "kapali" and etkin(d):
                return False
            if kosul.startswith("deger="):
                sayi, _ = deger_metni(d)
                if sayi is None or abs(sayi - float(kosul[6:])) > 1e-6:
                    return False
            if kosul.startswith("metin="):
                _, metin = deger_metni(d)
                if metin != kosul[6:]:
                    return False
            if kosul.startswith("cocuk="):
                c_rol, adet = kosul[6:].split("*")
                cocuklar = [d.get_child_at_index(i) for i in range(d.get_child_count())]
                if sum(1 for c in cocuklar if c is not None and c.get_role_name() == c_rol) != int(adet):
                    return False
        return True
    except Exception:
        return False


def tarif(d):
    try:
        sayi, metin = deger_metni(d)
        ek = f" deger={sayi} metin={metin!r}" if sayi is not None else ""
        return f"{d.get_role_name()}: {d.get_name()!r}{'' if etkin(d) else ' [kapalı]'}{ek}"
    except Exception as e:
        return f"? {e}"


def main():
    pid, sure, beklentiler = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3:]
    son = time.monotonic() + sure
    bulunmayan = beklentiler
    u = None
    while True:
        u = uygulama(pid)
        if u is not None:
            hepsi = list(dugumler(u))
            bulunmayan = [b for b in beklentiler if not any(uyar(d, b) for d, _ in hepsi)]
            if not bulunmayan:
                for b in beklentiler:
                    d = next(d for d, _ in hepsi if uyar(d, b))
                    print("erişilebilirlik ağacında:", tarif(d))
                return 0
        if time.monotonic() > son:
            break
        time.sleep(0.5)
    print("HATA: erişilebilirlik ağacında yok:", bulunmayan, file=sys.stderr)
    if u is None:
        print(f"  {pid} süreci AT-SPI masaüstünde görünmüyor", file=sys.stderr)
    else:
        for d, n in dugumler(u):
            print("  " + "  " * n + tarif(d), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
