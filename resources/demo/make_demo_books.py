#!/usr/bin/env python3
"""Writes the demo reader's sample books into books/ (texts written for Shelfwise).

Run from this folder. The LRF needs Debian's calibre (ebook-convert); the rest
is Python's standard library. The output is committed; rerun only to change it.
"""
import os
import subprocess
import tempfile
import zipfile

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "books")

STORIES = {
    "lighthouse": ("Mara Ellison", "The Lighthouse Keeper's Letters", [
        "Every evening the keeper climbed the hundred and twelve steps and wrote one line to the mainland.",
        "The lines were short, because the lamp needed him more than the letters did.",
        "By spring the fishermen had learned to read the weather from what he did not write.",
    ]),
    "clockmaker": ("Tomas Reyes", "The Clockmaker of Vel", [
        "In Vel nobody owned a watch; they asked the clockmaker, who always knew.",
        "He kept the town's time in a drawer of small brass wheels, one for each street.",
        "When a wheel went missing, the baker on that street woke an hour late for a week.",
    ]),
    "winter": ("Ada Brook", "A Winter Tale in Three Rooms", [
        "The first room was cold, the second was warm, and the third had a cat.",
        "Guests were shown into the rooms in that order and judged by where they stayed.",
    ]),
}

FB2 = """<?xml version="1.0" encoding="{enc}"?>
<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0">
<description><title-info><genre>prose</genre><author><first-name>{first}</first-name><last-name>{last}</last-name></author>
<book-title>{title}</book-title><lang>{lang}</lang></title-info>
<document-info><program-used>Shelfwise demo</program-used></document-info></description>
<body><title><p>{title}</p></title><section>
{paras}
</section></body></FictionBook>
"""


def fb2(author, title, paras, enc="UTF-8", lang="en"):
    first, last = author.split(" ", 1)
    text = FB2.format(enc=enc, first=first, last=last, title=title, lang=lang,
                      paras="\n".join("<p>%s</p>" % p.replace("'", "&apos;") for p in paras))
    return text.encode(enc)


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def fixed_zip(path, members, first_stored=None):
    """A zip whose bytes do not change between runs (fixed dates)."""
    with zipfile.ZipFile(path, "w") as z:
        for name, data, method in members:
            info = zipfile.ZipInfo(name, date_time=(2010, 12, 4, 14, 3, 22))
            info.compress_type = method
            info.external_attr = 0o644 << 16
            z.writestr(info, data)


def epub(path, author, title, paras, ident):
    container = b"""<?xml version="1.0" encoding="UTF-8"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles>
</container>
"""
    opf = ("""<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="2.0" unique-identifier="bookid">
<metadata xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:opf="http://www.idpf.org/2007/opf">
<dc:title>%s</dc:title><dc:creator opf:role="aut">%s</dc:creator><dc:language>en</dc:language>
<dc:identifier id="bookid">urn:shelfwise-demo:%s</dc:identifier></metadata>
<manifest><item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>
<item id="text" href="text.xhtml" media-type="application/xhtml+xml"/></manifest>
<spine toc="ncx"><itemref idref="text"/></spine></package>
""" % (title, author, ident)).encode()
    ncx = ("""<?xml version="1.0" encoding="UTF-8"?>
<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1">
<head><meta name="dtb:uid" content="urn:shelfwise-demo:%s"/><meta name="dtb:depth" content="1"/>
<meta name="dtb:totalPageCount" content="0"/><meta name="dtb:maxPageNumber" content="0"/></head>
<docTitle><text>%s</text></docTitle>
<navMap><navPoint id="p1" playOrder="1"><navLabel><text>%s</text></navLabel><content src="text.xhtml"/></navPoint></navMap>
</ncx>
""" % (ident, title, title)).encode()
    xhtml = ("""<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN" "http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd">
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>%s</title></head>
<body><h1>%s</h1>%s</body></html>
""" % (title, title, "".join("<p>%s</p>" % p for p in paras))).encode()
    fixed_zip(path, [
        ("mimetype", b"application/epub+zip", zipfile.ZIP_STORED),
        ("META-INF/container.xml", container, zipfile.ZIP_DEFLATED),
        ("OEBPS/content.opf", opf, zipfile.ZIP_DEFLATED),
        ("OEBPS/toc.ncx", ncx, zipfile.ZIP_DEFLATED),
        ("OEBPS/text.xhtml", xhtml, zipfile.ZIP_DEFLATED),
    ])


def pdf(title, author, lines):
    """A one-page PDF with the Info dictionary filled and correct xref offsets."""
    content = "BT /F1 14 Tf 72 720 Td 18 TL " + " ".join("(%s) '" % l for l in [title, ""] + lines) + " ET"
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
        "<< /Title (%s) /Author (%s) /Producer (Shelfwise demo) >>" % (title, author),
    ]
    out = b"%PDF-1.4\n"
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += ("%d 0 obj\n%s\nendobj\n" % (i, body)).encode("latin-1")
    xref = len(out)
    out += ("xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)).encode()
    for off in offsets:
        out += ("%010d 00000 n \n" % off).encode()
    out += ("trailer\n<< /Size %d /Root 1 0 R /Info 6 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)).encode()
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    a, t, p = STORIES["lighthouse"]
    write("lighthouse.fb2", fb2(a, t, p))

    a, t, p = STORIES["clockmaker"]
    fixed_zip(os.path.join(OUT, "clockmaker.fb2.zip"), [("clockmaker.fb2", fb2(a, t, p), zipfile.ZIP_DEFLATED)])

    a, t, p = STORIES["winter"]
    write("winter.fb2", fb2(a, t, p))

    write("wind.fb2", fb2("Жанна Орлова", "Сказка о северном ветре", [
        "Северный ветер жил в старой мельнице и по вечерам считал звёзды.",
        "Однажды он сбился со счёта и решил начать с самой яркой.",
    ], enc="windows-1251", lang="ru"))

    epub(os.path.join(OUT, "river-songs.epub"), "Ilse Varga", "River Songs", [
        "The river has one song for the morning and another for the mill.",
        "Children learn the morning song first, because the mill song is long.",
    ], "river-songs")
    epub(os.path.join(OUT, "quiet-garden.epub"), "Ada Brook", "The Quiet Garden", [
        "Nothing in the garden was allowed to make a sound before nine.",
        "The bees agreed; the gate never did.",
    ], "quiet-garden")

    write("handbook.pdf", pdf("Demo Reader Handbook", "Shelfwise", [
        "Every folder under the book folder is a collection.",
        "Scan and create collections to bring the reader in step.",
    ]))
    write("notes.txt", b"Travel notes\n\nDay one: the road north is longer than the map admits.\n"
                       b"Day two: the map was right; the road was wrong.\n")
    write("reading-list.txt", b"To read next:\n- The Clockmaker of Vel\n- River Songs\n- A Winter Tale in Three Rooms\n")
    write("recipes.rtf", b"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\info{\\title Camp Recipes}"
                         b"{\\author Jon Hale}}\\f0\\fs24 {\\b Camp Recipes}\\par Boil water. Add oats. Wait.\\par}\n")

    # The LRF comes from calibre; its bytes vary with the build date, so the committed one stays.
    lrf = os.path.join(OUT, "northern-roads.lrf")
    if not os.path.exists(lrf):
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "northern-roads.txt")
            with open(src, "w") as f:
                f.write("Northern Roads\n\nThe road north bends twice before the pass and once after it.\n\n"
                        "Travellers who count the bends arrive; the others arrive later.\n")
            subprocess.run(["ebook-convert", src, lrf, "--authors", "Jon Hale", "--title", "Northern Roads"],
                           check=True, stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
