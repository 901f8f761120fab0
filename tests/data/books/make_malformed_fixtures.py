#!/usr/bin/env python3
# Writes the malformed FB2 fixtures of this folder: small books, each with one
# kind of XML fault seen in books from online libraries, and a file that is
# not XML at all. Run it here.

HEAD = """<?xml version="1.0" encoding="{enc}"?>
<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0" xmlns:l="http://www.w3.org/1999/xlink">
<description>
<title-info>
<genre>{genre}</genre>
<author><first-name>{first}</first-name><middle-name>{middle}</middle-name><last-name>{last}</last-name></author>
<book-title>{title}</book-title>
<lang>{lang}</lang>
</title-info>
</description>
<body>
<section>
<title><p>{title}</p></title>
"""
TAIL = """<p>The last paragraph &quot;survives&quot; &amp; stays.</p>
</section>
</body>
</FictionBook>
"""

def book(name, body, enc="UTF-8", codec="utf-8", genre="nonf_publicism", first="Ann", middle="B.",
         last="Lee", title="Plain Title", lang="en"):
    text = HEAD.format(enc=enc, genre=genre, first=first, middle=middle, last=last, title=title,
                       lang=lang) + body + TAIL
    with open(name, "wb") as f:
        f.write(text.encode(codec))

# A bare "&" in a link and one in the text (lines 14 and 15).
book("fault_bare_ampersand.fb2",
     '<p>See <a l:href="http://forum.example/index.php?showtopic=191747&st=8380">the forum</a>.</p>\n'
     "<p>Tom & Jerry went on.</p>\n",
     title="Ampersands")
# A stray "<?>" in the text, as a scan leaves an unknown year (line 14).
book("fault_stray_pi.fb2",
     "<p>Jan van Eyck (1390<?> - 1441) painted it.</p>\n<p>Then came the next words.</p>\n",
     title="Stray Mark")
# One pair of swapped end tags (line 14).
book("fault_swapped_end_tags.fb2",
     "<p>Both <strong><emphasis>strong and slanted</strong></emphasis> words.</p>\n"
     "<p>Then came the next words.</p>\n",
     title="Swapped Tags")
# The fault inside the description's book-title (line 7, twice; again in the body's title), as
# in real books.
book("fault_in_book_title.fb2", "<p>Text of the book.</p>\n", title="GPS&Palm&Phone for Hikers")
# windows-1251, with a bare "&" in the title (line 7) and swapped end tags (line 14).
book("fault_cp1251.fb2",
     "<p>Он <strong><emphasis>сказал</strong></emphasis> всё.</p>\n",
     enc="windows-1251", codec="cp1251", genre="prose_classic", first="Иван", middle="Сергеевич",
     last="Тургенев", title="Отцы & дети", lang="ru")
# HTML entities used without a declaration, as books converted from HTML have them: three in
# the title (line 7, again in the body's title) and three in the text (line 14).
book("fault_html_entities.fb2",
     "<p>&laquo;Да&raquo;&hellip; сказал он.</p>\n",
     genre="prose_classic", first="Лев", middle="Николаевич", last="Толстой",
     title="Война&nbsp;и&nbsp;мир &mdash; роман", lang="ru")
# A recovered book without a body: the converter still refuses it.
with open("fault_no_body.fb2", "w", encoding="utf-8") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<FictionBook><description><title-info>'
            "<book-title>Head & Nothing Else</book-title></title-info></description></FictionBook>\n")
# Not XML at all.
with open("not_xml.fb2", "w", encoding="utf-8") as f:
    f.write("This is a plain text file with a book's name.\nIt has no markup at all.\n")
