#!/usr/bin/env python3
# Writes the hand-made FB2 fixtures of this folder: one book in each encoding,
# plain and zipped (Info-ZIP `zip` and Python's zipfile). Run it here.
import subprocess, zipfile, os

BOOK = """<?xml version="1.0" encoding="{enc}"?>
<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0" xmlns:l="http://www.w3.org/1999/xlink">
<description>
<title-info>
<genre>prose_classic</genre>
<author><first-name>Иван</first-name><middle-name>Сергеевич</middle-name><last-name>Тургенев</last-name></author>
<book-title>Отцы и дети</book-title>
</title-info>
<document-info>
<author><nickname>scanner</nickname></author>
</document-info>
</description>
<body><section><p>Текст.</p></section></body>
</FictionBook>
"""

def write(name, enc, codec, bom=b""):
    with open(name, "wb") as f:
        f.write(bom + BOOK.format(enc=enc).encode(codec))

write("utf8.fb2", "UTF-8", "utf-8")
write("cp1251.fb2", "windows-1251", "cp1251")
write("koi8r.fb2", "KOI8-R", "koi8_r")
write("utf16.fb2", "UTF-16", "utf-16-le", b"\xff\xfe")

for f in ["infozip.fb2.zip"]:
    if os.path.exists(f):
        os.remove(f)
subprocess.run(["zip", "-q", "-X", "infozip.fb2.zip", "cp1251.fb2"], check=True)
with zipfile.ZipFile("python.fb2.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.write("koi8r.fb2")
# A zipped FB2 whose first member is a picture, not the book.
with zipfile.ZipFile("picture_first.fb2.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("cover.png", b"\x89PNG\r\n\x1a\n" + bytes(64))
    z.write("utf8.fb2")
