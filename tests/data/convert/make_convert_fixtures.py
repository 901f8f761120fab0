#!/usr/bin/env python3
# Writes the FB2 fixtures of the EPUB converter tests: every FB2 element,
# notes, pictures (4x4 and 6x8 pixels made with ImageMagick), sections nested
# 9 deep, cp1251 and UTF-16 text, and a zipped copy. Run it here.
import zipfile

JPEG = ("/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsOCwkJDRENDg8QEBEQ"
        "CgwSExIQEw8QEBD/2wBDAQMDAwQDBAgEBAgQCwkLEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQ"
        "EBD/wAARCAAEAAQDAREAAhEBAxEB/8QAFAABAAAAAAAAAAAAAAAAAAAACP/EABQQAQAAAAAAAAAAAAAAAAAAAAD/xAAVAQEBAAAAAAAA"
        "AAAAAAAAAAAHCf/EABQRAQAAAAAAAAAAAAAAAAAAAAD/2gAMAwEAAhEDEQA/ADoDFU3/2Q==")
GIF = "R0lGODlhBAAEAPAAAAAA/wAAACH5BAAAAAAALAAAAAAEAAQAAAIEhI8JBQA7"
PNG = ("iVBORw0KGgoAAAANSUhEUgAAAAYAAAAIAQMAAADgCBx7AAAABlBMVEUAgAD///8UPy9PAAAAC0lEQVQI12NgQAUAABAAAaHFIcEAAAAA"
       "SUVORK5CYII=")

HEAD = """<?xml version="1.0" encoding="{enc}"?>
<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0" xmlns:l="http://www.w3.org/1999/xlink">
"""

ELEMENTS = HEAD + """<description>
<title-info>
<genre>sf</genre><genre>adv</genre>
<author><first-name>Anna</first-name><middle-name>M.</middle-name><last-name>Writer</last-name></author>
<author><nickname>coauthor</nickname></author>
<book-title>Every Element</book-title>
<annotation><p>An annotation with <emphasis>stress</emphasis> on it.</p><empty-line/><p>Second annotation line.</p></annotation>
<date value="1965-08-01">August 1965</date>
<coverpage><image l:href="#cover.png"/></coverpage>
<lang>en</lang>
<sequence name="Chronicles" number="2"><sequence name="Early Years" number="1"/></sequence>
</title-info>
<document-info><id>every-element-book-1</id></document-info>
<publish-info><book-name>Every Element</book-name><publisher>Test &amp; Sons</publisher><city>Moscow</city><year>1966</year><isbn>978-5-17-000000-0</isbn></publish-info>
</description>
<body>
<image l:href="#photo.jpg"/>
<title><p>Every Element</p><empty-line/><p>Anna Writer</p></title>
<epigraph><p>Body epigraph words.</p><text-author>Body Epigraph Author</text-author></epigraph>
<section id="1 first section">
<title><p>Chapter <strong>One</strong></p></title>
<epigraph><p>Chapter epigraph.</p><poem><stanza><v>Epigraph verse line.</v></stanza></poem><cite><p>Epigraph cite.</p></cite><text-author>Epigraph Author</text-author></epigraph>
<p>Plain start, <strong>strong words</strong> <emphasis>emphasised words</emphasis> <strikethrough>struck words</strikethrough> H<sub>2</sub>O E=mc<sup>2</sup> <code>code words</code> <style name="smallcaps">styled words</style> end.</p>
<p>A <strong>strong with <emphasis>nested emphasis</emphasis> inside</strong> and a <a l:href="https://example.org/page?x=1&amp;y=2">web link</a> and a <a l:href="#1 first section">link <a l:href="#tbl">nested</a> inside</a>.</p>
<p id="dup">Inline picture <image l:href="#dot.gif"/> between words.</p>
<p id="dup">Duplicate id paragraph.</p>
<empty-line/>
<subtitle>A Subtitle Line</subtitle>
<p>Link to <a l:href="#missing-target">nowhere land</a> keeps its words.</p>
<cite id="c1"><p>Cited paragraph.</p><subtitle>Cite subtitle</subtitle><empty-line/><text-author>Cite Author</text-author></cite>
<poem id="poem-1">
<title><p>Poem Title</p></title>
<epigraph><p>Poem epigraph.</p></epigraph>
<stanza><title><p>Stanza Title</p></title><subtitle>Stanza subtitle</subtitle><v>First verse line,</v><v>second <emphasis>verse</emphasis> line.</v></stanza>
<stanza><v>Third verse line.</v></stanza>
<text-author>Poet Name</text-author>
<date>1901</date>
</poem>
<table id="tbl">
<tr><th>Head one</th><th align="right">Head two</th></tr>
<tr><td colspan="2" align="center">Wide cell</td></tr>
<tr><td rowspan="2" valign="top">Tall cell</td><td align="bogus">Cell b</td></tr>
<tr><td>Cell c</td></tr>
</table>
<image l:href="#nowhere.jpg"/>
<image l:href="#fake.jpg"/>
<section id="2">
<title><p>Nested Section</p></title>
<p>Nested text.</p>
</section>
<p>Text after the nested section.</p>
</section>
<section>
<p>Untitled section text.</p>
<annotation><p>Section annotation.</p></annotation>
</section>
</body>
<binary id="cover.png" content-type="image/jpeg">{png}</binary>
<binary id="photo.jpg" content-type="image/jpeg">{jpeg}</binary>
<binary id="dot.gif" content-type="image/gif">{gif}</binary>
<binary id="fake.jpg" content-type="image/jpeg">YXNkZgo=</binary>
</FictionBook>
"""

NOTES = HEAD + """<description>
<title-info><genre>prose</genre><author><first-name>Note</first-name><last-name>Taker</last-name></author>
<book-title>Notes Both Ways</book-title><lang>en</lang></title-info>
<document-info><id>{{5e0c0a8e-8f31-4d5b-a1c0-2d3b4e5f6a7b}}</id></document-info>
</description>
<body>
<section><title><p>Story</p></title>
<p>First call<a l:href="#n1" type="note">[1]</a> and second call<a l:href="#n2" type="note">[2]</a>.</p>
<p>The first note again<a l:href="#n1" type="note">[1]</a> and a comment<a l:href="#c1" type="note">{{c}}</a>.</p>
<p>A call to a note that is not there<a l:href="#n9" type="note">[9]</a>.</p>
</section>
</body>
<body name="notes">
<title><p>Notes</p></title>
<section id="n1"><title><p>1</p></title><p>First note text.</p></section>
<section id="n2"><title><p>2</p></title><p>Second note text.</p><p>Its second paragraph.</p></section>
</body>
<body name="comments">
<section id="c1"><p>Comment without a title.</p></section>
</body>
</FictionBook>
"""

def nested(depth):
    opening = "".join('<section><title><p>Level {0}</p></title><p>Text at level {0}.</p>\n'.format(i + 1)
                      for i in range(depth))
    closing = "".join("<p>Back at level {0}.</p></section>\n".format(depth - i) for i in range(depth))
    return HEAD + """<description><title-info><genre>sf</genre><author><first-name>Deep</first-name>
<last-name>Nester</last-name></author><book-title>Nine Levels</book-title></title-info></description>
<body>""" + opening + closing + """</body>
</FictionBook>
"""

CYRILLIC = HEAD + """<description><title-info><genre>prose_classic</genre>
<author><first-name>Иван</first-name><last-name>Тургенев</last-name></author>
<book-title>Отцы и дети</book-title><lang></lang></title-info></description>
<body><title><p>Отцы и дети</p></title>
<section><title><p>Глава первая</p></title>
<p>«Что, Петр, не видать еще?» — спрашивал 20 мая 1859 года барин лет сорока с небольшим.</p>
<p>Слуга, <emphasis>молодой и щекастый</emphasis> малый, отвечал: «Никак нет-с, не видать».</p>
</section></body>
</FictionBook>
"""

def write(name, text, codec, bom=b""):
    with open(name, "wb") as f:
        f.write(bom + text.encode(codec))

write("elements.fb2", ELEMENTS.format(enc="UTF-8", png=PNG, jpeg=JPEG, gif=GIF), "utf-8")
write("notes.fb2", NOTES.format(enc="UTF-8"), "utf-8")
write("nested9.fb2", nested(9).format(enc="UTF-8"), "utf-8")
write("cyrillic_cp1251.fb2", CYRILLIC.format(enc="windows-1251"), "cp1251")
write("cyrillic_utf16.fb2", CYRILLIC.format(enc="UTF-16"), "utf-16-le", b"\xff\xfe")
with zipfile.ZipFile("notes.fb2.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.write("notes.fb2")
