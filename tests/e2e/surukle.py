#!/usr/bin/python3
# A drag source from another program, for the window tests: the address in
# ADDRESS_FILE (read at each request, so one run can offer several) is offered
# as a link the way file managers and browsers do. A second window accepts
# drops, so a test can prove that a drag really works on this display.
# Everything that happens goes to LOG, one line each:
#   hazir                 both windows are on screen
#   basladi / bitti       a drag started / ended
#   veri TARGET ADDRESS   someone asked for the dragged data
#   basarisiz REASON      the drag found no taker
#   alindi ADDRESS        the control window received a drop
#   surukle.py ADDRESS_FILE LOG
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

adres_dosyasi, kayit = sys.argv[1], sys.argv[2]


def yaz(satir):
    with open(kayit, "a", encoding="utf-8") as f:
        f.write(satir + "\n")


URI_LISTESI, NETSCAPE, DUZ_METIN = 0, 1, 2
hedefler = [
    Gtk.TargetEntry.new("text/uri-list", 0, URI_LISTESI),
    Gtk.TargetEntry.new("_NETSCAPE_URL", 0, NETSCAPE),
    Gtk.TargetEntry.new("text/plain", 0, DUZ_METIN),
]
eylemler = Gdk.DragAction.COPY | Gdk.DragAction.LINK | Gdk.DragAction.MOVE


def pencere(baslik, x, y, metin):
    p = Gtk.Window(title=baslik)
    p.set_default_size(130, 80)
    p.move(x, y)
    alan = Gtk.EventBox()
    alan.add(Gtk.Label(label=metin))
    p.add(alan)
    return p, alan


kaynak, tutamak = pencere("surukle-kaynak", 0, 0, "sürükle")
tutamak.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, hedefler, eylemler)


def veri_ver(_w, _ctx, veri, tur, _zaman):
    with open(adres_dosyasi, encoding="utf-8") as f:
        adres = f.read().strip()
    yaz(f"veri {tur} {adres}")
    if tur == URI_LISTESI:
        veri.set_uris([adres])
    elif tur == NETSCAPE:
        veri.set(veri.get_target(), 8, (adres + "\n" + adres).encode())
    else:
        veri.set_text(adres, -1)


def basarisiz(_w, _ctx, neden):
    yaz(f"basarisiz {neden.value_nick}")
    return True  # no slide-back animation


tutamak.connect("drag-data-get", veri_ver)
tutamak.connect("drag-begin", lambda *_: yaz("basladi"))
tutamak.connect("drag-end", lambda *_: yaz("bitti"))
tutamak.connect("drag-failed", basarisiz)

denetim, birakma = pencere("surukle-hedef", 0, 400, "bırak")
birakma.drag_dest_set(Gtk.DestDefaults.ALL, [hedefler[URI_LISTESI]], eylemler)
birakma.connect(
    "drag-data-received",
    lambda _w, _ctx, _x, _y, veri, _tur, _t: yaz("alindi " + " ".join(veri.get_uris() or [])),
)

for p in (kaynak, denetim):
    p.connect("destroy", Gtk.main_quit)
    p.show_all()
GLib.idle_add(lambda: yaz("hazir") and False)
Gtk.main()
