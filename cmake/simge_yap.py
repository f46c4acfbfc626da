#!/usr/bin/env python3
"""Builds the Windows icon file from the icon PNGs.

    simge_yap.py CONVERT OUTPUT.ico IMAGE.png...

Images under 256 pixels become 32-bit bitmap entries (ImageMagick's ICO
writer makes those); a 256-pixel image goes in as the PNG file itself, as the
shell expects and as the icon stays small that way. ImageMagick alone is not
enough: some of its builds write the 256-pixel image as a bitmap too.
"""
import os
import struct
import subprocess
import sys
import tempfile


def png_size(data, path):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"simge_yap: PNG değil: {path}")
    return struct.unpack(">II", data[16:24])


def ico_entries(path):
    """The (width, height, colours, planes, bits, image bytes) of every entry."""
    data = open(path, "rb").read()
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    if reserved != 0 or kind != 1:
        sys.exit(f"simge_yap: ICO değil: {path}")
    entries = []
    for i in range(count):
        w, h, colours, _, planes, bits, size, offset = struct.unpack("<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        entries.append((w, h, colours, planes, bits, data[offset:offset + size]))
    return entries


def main():
    if len(sys.argv) < 4:
        sys.exit("kullanım: simge_yap.py CONVERT ÇIKTI.ico RESİM.png...")
    convert, output, images = sys.argv[1], sys.argv[2], sys.argv[3:]
    pngs = {path: open(path, "rb").read() for path in images}
    sizes = {path: png_size(data, path) for path, data in pngs.items()}
    small = [p for p in images if max(sizes[p]) < 256]

    bitmaps = {}
    if small:
        with tempfile.TemporaryDirectory() as folder:
            temporary = os.path.join(folder, "kucuk.ico")
            subprocess.run([convert, *small, temporary], check=True)
            made = ico_entries(temporary)
        if len(made) != len(small):
            sys.exit(f"simge_yap: {convert} {len(small)} yerine {len(made)} resim yazdı")
        bitmaps = dict(zip(small, made))

    entries = []
    for path in images:
        if path in bitmaps:
            entries.append(bitmaps[path])
        else:
            w, h = sizes[path]
            if (w, h) != (256, 256):
                sys.exit(f"simge_yap: {path} {w}x{h}; 256 pikselden büyük simge olmaz")
            entries.append((0, 0, 0, 1, 32, pngs[path]))

    head = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(head) + 16 * len(entries)
    directory, body = b"", b""
    for w, h, colours, planes, bits, data in entries:
        directory += struct.pack("<BBBBHHII", w, h, colours, 0, planes, bits, len(data), offset + len(body))
        body += data
    with open(output + ".yeni", "wb") as f:
        f.write(head + directory + body)
    os.replace(output + ".yeni", output)


main()
