#!/usr/bin/env python3
"""Asks an X window to close the way a window manager does: a WM_DELETE_WINDOW
client message (there is no window manager under Xvfb to send it).

Usage: giris_kapat.py WINDOW_ID   (DISPLAY from the environment)
"""
import ctypes
import ctypes.util
import sys


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("l", ctypes.c_long * 5),
    ]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    pencere = int(sys.argv[1], 0)
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    ekran = x11.XOpenDisplay(None)
    if not ekran:
        print("ekrana bağlanılamadı", file=sys.stderr)
        return 1
    olay = XEvent()
    olay.xclient.type = 33  # ClientMessage
    olay.xclient.send_event = 1
    olay.xclient.window = pencere
    olay.xclient.message_type = x11.XInternAtom(ekran, b"WM_PROTOCOLS", 0)
    olay.xclient.format = 32
    olay.xclient.l[0] = x11.XInternAtom(ekran, b"WM_DELETE_WINDOW", 0)
    olay.xclient.l[1] = 0  # CurrentTime
    gonderildi = x11.XSendEvent(ekran, pencere, 0, 0, ctypes.byref(olay))
    x11.XFlush(ekran)
    x11.XCloseDisplay(ekran)
    return 0 if gonderildi else 1


if __name__ == "__main__":
    sys.exit(main())
