// What a PRS-x50 keeps beside its database under a book's path (its
// cacheExt.xml entry, cover thumbnails, EPUB notes) follows the book when
// the update pairs it moved or renamed, in the save that writes the move.

#include "collectionfixture.h"
#include "recordinglogsink.h"
#include "scriptedprompt.h"

#include "readerdb/cacheext.h"
#include "readerdb/collectionupdate.h"
#include "readerdb/pathkeyedfiles.h"
#include "readerdb/xmlsave.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

// A file that is missing or cannot be opened reads as empty, so a comparison with real content
// fails.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The form a path takes inside a double-quoted attribute: "Tom & Jerry" becomes "Tom &amp; Jerry",
// while an apostrophe stays as it is.
QString escaped(const QString &path)
{
    return path.toHtmlEscaped();
}

// Kept as the reader might write it: CRLF, a comment naming a path,
// single quotes, references, an entry of another book, markups.
const char *const cacheExtTemplate
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<cacheExt xmlns=\"http://www.sony.com/xmlns/product/prs/device/1\">\r\n"
      "<!-- <text path=\"%O\"/> -->\r\n"
      "<text  path=\"%A\" >\r\n"
      "  <thumbnail width=\"167\" height=\"217\">main_thumbnail.jpg</thumbnail>\r\n"
      "  <markups><note page=\"3\">Tom &amp; Jerry &#x434;<text path=\"%O\"/></note></markups>\r\n"
      "</text>\r\n"
      "<text path='%B' extra=\"&quot;x\"><thumbnail width=\"167\" height=\"217\">main_thumbnail.jpg</thumbnail></text>\r\n"
      "<text path=\"%C\"><thumbnail>main_thumbnail.jpg</thumbnail></text>\r\n"
      "<text path=\"elsewhere/other.epub\"/>\r\n"
      "</cacheExt>\r\n";

// %O: where the old path of the first book appears outside its entry.
QByteArray cacheExtWith(const QString &a, const QString &b, const QString &c)
{
    // Gives the same old path for the text before and after the move: with fromA it is the path
    // itself, with toA "/Other/" is turned back into "/Fiction/". The comment and the nested
    // element are thus expected to keep the old path even after the save.
    const QString old = a.contains("/Fiction/") ? a : QString(a).replace("/Other/", "/Fiction/");
    // The paths must not contain any of the four markers, or a later replacement would change
    // them.
    return QString::fromUtf8(cacheExtTemplate)
        .replace(QLatin1String("%O"), escaped(old))
        .replace(QLatin1String("%A"), escaped(a))
        .replace(QLatin1String("%B"), escaped(b))
        .replace(QLatin1String("%C"), escaped(c))
        .toUtf8();
}

// Relative path -> bytes of every file under the storage, its database and
// the database's copy left out.
QMap<QString, QByteArray> snapshot(const ReaderTree &tree)
{
    // Taken before and after a step, two of these show any file that was added, lost, moved or
    // altered. Empty folders do not appear, so tests that care about them check separately.
    QMap<QString, QByteArray> out;
    const QString db = tree.databaseFile();
    // Hidden files are included, so that a leftover whose name starts with a dot is noticed too.
    QDirIterator it(tree.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A prefix test, so it leaves out the database together with its ".bak".
        if (path.startsWith(db))
            continue;
        // The extra 1 drops the slash after the root, giving keys in the same relative form as the
        // paths of the layout and of the plan.
        out.insert(path.mid(tree.root().size() + 1), readAll(path));
    }
    return out;
}

// A PRS-x50 storage with three books the reader has opened: one moved to
// another folder, one numbered by Enumerate, one deleted.
struct X50Storage : Storage
{
    PathKeyedLayout layout;
    QString b;
    // Book c has no new path because its file is gone for good.
    QString fromA, toA, fromB, toB, pathC;

    // Builds the state an update meets: the files already stand at their new places while the
    // database still has the old paths. Without withFiles, nothing is kept under the books' paths,
    // as on a storage where the reader never made such files.
    explicit X50Storage(bool sdCard, bool withFiles = true)
        : Storage(sdCard)
        , layout(PathKeyedLayout::forStorage(sdCard))
        , b(tree.booksRootRelative())
    {
        fromA = b + "/Fiction/Tom & Jerry.epub";
        toA = b + "/Other/Tom & Jerry.epub";
        fromB = b + "/Fiction/b.epub";
        toB = b + "/Fiction/01-b.epub";
        pathC = b + "/Fiction/c.epub";
        tree.addBook(toA);
        // Six bytes, the size recorded for book b below.
        tree.writeFile(toB, "book b");
        tree.addBook(b + "/Fiction/stays.epub");
        QList<ReaderTree::Record> records {ReaderTree::Record(fromA, 11, "A", "Tom"),
            ReaderTree::Record(fromB, 12, "B", "Bee"), ReaderTree::Record(pathC, 13, "C", "Sea"),
            ReaderTree::Record(b + "/Fiction/stays.epub", 14, "S", "Stays")};
        records[0].extra.insert("size", "4");
        records[1].extra.insert("size", "6");
        // Book c's size differs from the sizes of the other three, so no file here can be mistaken
        // for it.
        records[2].extra.insert("size", "9");
        records[3].extra.insert("size", "4");
        tree.writeDatabase(records, sdCard ? 500 : 30);
        if (!withFiles)
            return;
        // All of these still use the old paths. The cover and notes contain the path they were
        // made for, so a file that ends up with the wrong book shows by its content.
        tree.writeFile(layout.cacheExt, cacheExtWith(fromA, fromB, pathC));
        for (const QString &p : {fromA, fromB, pathC}) {
            tree.writeFile(thumbnail(p), "jpeg of " + p.toUtf8());
            tree.writeFile(annot(p), "notes on " + p.toUtf8());
        }
    }

    // The book's whole path, extension included, becomes a folder here, while the notes are a
    // single file with ".annot" appended. For b.epub that gives
    // ".../Fiction/b.epub/main_thumbnail.jpg" and ".../Fiction/b.epub.annot". All these paths are
    // relative to the storage root.
    QString thumbnailFolder(const QString &path) const { return layout.thumbnails + '/' + path; }
    QString thumbnail(const QString &path) const { return thumbnailFolder(path) + "/main_thumbnail.jpg"; }
    QString annot(const QString &path) const { return layout.annotations + '/' + path + ".annot"; }
    QByteArray cacheExt() const { return readAll(tree.path(layout.cacheExt)); }

    // Loads the database and plans the update. The files beside the database stay put until the
    // caller runs saveXml().
    bool update(RecordingLogSink &log, UpdatePlan &plan)
    {
        return load() && updateCollections(*media, log, nullptr, {}, &plan);
    }
};

// The snapshot after carrying out every follower of `plan` by hand on
// `before`: what the save must have written, and nothing more.
QMap<QString, QByteArray> applied(QMap<QString, QByteArray> before, const UpdatePlan &plan)
{
    for (const UpdatePlan::Move &m : plan.moved) {
        for (const UpdatePlan::Follower &f : m.follow) {
            // A blocked follower stays where it is. A cacheExt entry is a change inside a file and
            // not a move, so the tests add the expected content of that file themselves.
            if (f.blocked || f.kind == UpdatePlan::Follower::CacheExtEntry)
                continue;
            // Covers move as a folder, so the slash limits the match to what lies inside:
            // "b.epub/" does not match "b.epub2/...". Notes are one file and match by their full
            // name.
            const QString from = f.from + (f.kind == UpdatePlan::Follower::Thumbnails ? "/" : "");
            const QString to = f.to + (f.kind == UpdatePlan::Follower::Thumbnails ? "/" : "");
            // keys() returns a list of its own, so the map can be changed during the loop.
            for (const QString &key : before.keys()) {
                // Only the front of the key changes: ".../b.epub/main_thumbnail.jpg" keeps
                // "main_thumbnail.jpg" and gets ".../01-b.epub/" before it. For notes nothing is
                // left after the prefix, so the key becomes the new name.
                if (key == f.from || key.startsWith(from))
                    before.insert(to + key.mid(from.size()), before.take(key));
            }
        }
    }
    return before;
}

} // namespace

class TestPathKeyedFiles : public QObject
{
    Q_OBJECT

private slots:
    // Called before each test and each data row, so no settings carry over from one to the next.
    void init() { resetSettings(); }

    void followsMovedBooks_data();
    void followsMovedBooks();
    void takenPlaceIsLeft();
    void damagedCacheExtLeftAlone_data();
    void damagedCacheExtLeftAlone();
    void cacheExtChangedBeforeSave();
    void storageWithoutThem();
    void cacheExtBytes_data();
    void cacheExtBytes();
};

// The layout depends on the kind of storage, so both are run, and the expected paths are taken
// from it.
void TestPathKeyedFiles::followsMovedBooks_data()
{
    QTest::addColumn<bool>("sdCard");
    QTest::newRow("internal memory") << false;
    QTest::newRow("SD card") << true;
}

void TestPathKeyedFiles::followsMovedBooks()
{
    QFETCH(bool, sdCard);
    X50Storage s(sdCard);
    const QByteArray cacheExtBefore = s.cacheExt();
    const QMap<QString, QByteArray> before = snapshot(s.tree);

    RecordingLogSink log;
    UpdatePlan plan;
    QVERIFY(s.update(log, plan));
    // Books a and b are paired with their new files, c has no file and is removed, and stays.epub
    // is in none of the lists.
    QCOMPARE(plan.moved.size(), 2);
    QCOMPARE(plan.removed.size(), 1);
    QCOMPARE(plan.added.size(), 0);
    using F = UpdatePlan::Follower;
    for (const UpdatePlan::Move &m : plan.moved) {
        const QString to = m.from == s.fromA ? s.toA : s.toB;
        QCOMPARE(m.to, to);
        // The followers come in a fixed order: entry, cover, notes. The checks here and in the
        // next test pick them by index.
        QCOMPARE(m.follow.size(), 3);
        QCOMPARE(m.follow[0].kind, F::CacheExtEntry);
        // For an entry this is the file that holds it, not the book's path.
        QCOMPARE(m.follow[0].from, s.layout.cacheExt);
        QCOMPARE(m.follow[1].kind, F::Thumbnails);
        QCOMPARE(m.follow[1].from, s.thumbnailFolder(m.from));
        QCOMPARE(m.follow[1].to, s.thumbnailFolder(to));
        QCOMPARE(m.follow[2].kind, F::Annotations);
        QCOMPARE(m.follow[2].from, s.annot(m.from));
        QCOMPARE(m.follow[2].to, s.annot(to));
        for (const F &f : m.follow)
            QVERIFY(!f.blocked);
    }
    // The update itself writes nothing.
    QCOMPARE(snapshot(s.tree), before);
    QVERIFY(log.text.contains("        moved with it: reading data, cover, notes\n"));
    const QString text = plan.toText();
    QVERIFY2(text.contains("  follows         entry in " + s.layout.cacheExt + "\n"), qPrintable(text));
    QVERIFY2(text.contains("  follows         " + s.thumbnailFolder(s.fromA) + " -> " + s.thumbnailFolder(s.toA) + "\n"),
        qPrintable(text));
    // Two moved books with three followers each.
    QVERIFY(text.contains("Covers, notes and reading data of moved books: 6 follow, 0 left in place\n"));
    const QJsonArray follow = plan.toJson()["moved"].toArray()[0].toObject()["follow"].toArray();
    QCOMPARE(follow.size(), 3);
    QCOMPARE(follow[2].toObject()["what"].toString(), QStringLiteral("annotations"));

    ScriptedPrompt prompt;
    QVERIFY(saveXml(*s.media, prompt));
    QCOMPARE(prompt.boxes.size(), 1); // only "saved successfully"

    // The two entries carry the new paths; every other byte is as it was.
    QCOMPARE(s.cacheExt(), cacheExtWith(s.toA, s.toB, s.pathC));
    // The copy holds the file as it was before the paths were changed.
    QCOMPARE(readAll(s.tree.path(s.layout.cacheExt + ".bak")), cacheExtBefore);
    // The plan is what was written: the files moved as it says, nothing else changed.
    QMap<QString, QByteArray> expected = applied(before, plan);
    // applied() leaves the rewritten file and its copy out, so both are put in by hand before the
    // whole storage is compared.
    expected.insert(s.layout.cacheExt, cacheExtWith(s.toA, s.toB, s.pathC));
    expected.insert(s.layout.cacheExt + ".bak", cacheExtBefore);
    QCOMPARE(snapshot(s.tree), expected);
    // Guards the expectation itself: had the plan listed no moves, applied() would have changed
    // nothing and the comparison above could pass without any file moved.
    QVERIFY(expected.contains(s.thumbnail(s.toA)) && expected.contains(s.annot(s.toB)));
    // The files of the removed book stay where they were; only moved books take theirs along.
    QVERIFY(expected.contains(s.thumbnail(s.pathC)) && expected.contains(s.annot(s.pathC)));
    // The books are where the database says.
    const auto books = booksByPath(s.media->doc(), s.tree);
    // The records keep the ids they had under the old paths.
    QCOMPARE(books.value(s.toA).attribute("id"), QStringLiteral("11"));
    QCOMPARE(books.value(s.toB).attribute("id"), QStringLiteral("12"));

    // A second update finds nothing to move and writes nothing beside the database.
    const QMap<QString, QByteArray> afterFirst = snapshot(s.tree);
    UpdatePlan second;
    QVERIFY(updateCollections(*s.media, log, nullptr, {}, &second));
    QVERIFY(second.moved.isEmpty());
    // The moves already carried out must not be pending any more, or the next save would try them
    // again.
    QVERIFY(s.media->pathKeyedChanges().isEmpty());
    QVERIFY(saveXml(*s.media, prompt));
    QCOMPARE(snapshot(s.tree), afterFirst);
}

void TestPathKeyedFiles::takenPlaceIsLeft()
{
    X50Storage s(false);
    // Something stands at the new places already: the reader's leftovers of
    // another book, and an entry for the new path.
    s.tree.writeFile(s.thumbnail(s.toA), "someone else's cover");
    // The third entry is given b's new path instead of c's, so renaming b's entry would leave two
    // entries for one path.
    s.tree.writeFile(s.layout.cacheExt, cacheExtWith(s.fromA, s.fromB, s.toB));
    const QMap<QString, QByteArray> before = snapshot(s.tree);

    RecordingLogSink log;
    UpdatePlan plan;
    QVERIFY(s.update(log, plan));
    // Finds the move by its old path, which must be in the plan, as the result is used without a
    // check for the end.
    const auto moveOf = [&](const QString &from) {
        return *std::find_if(plan.moved.cbegin(), plan.moved.cend(), [&](const auto &m) { return m.from == from; });
    };
    const UpdatePlan::Move a = moveOf(s.fromA), b = moveOf(s.fromB);
    // Each follower is judged by itself: a taken place for the cover holds back neither the entry
    // nor the notes of the same book.
    QVERIFY(!a.follow[0].blocked); // its entry
    QVERIFY(a.follow[1].blocked); // its cover: the place is taken
    QVERIFY(!a.follow[2].blocked);
    QVERIFY(b.follow[0].blocked); // the new path has an entry
    QVERIFY(log.text.contains("        left in place, its new place is taken: cover\n"));
    QVERIFY(plan.toText().contains("  stays           " + s.thumbnailFolder(s.fromA) + " ("
        + s.thumbnailFolder(s.toA) + " exists)\n"));

    ScriptedPrompt prompt;
    QVERIFY(saveXml(*s.media, prompt));
    // Only a's entry has its new path; b's keeps the old one beside the entry that was already
    // there.
    QCOMPARE(s.cacheExt(), cacheExtWith(s.toA, s.fromB, s.toB));
    QMap<QString, QByteArray> expected = applied(before, plan);
    expected.insert(s.layout.cacheExt, s.cacheExt());
    // The copy is made although only one of the two entries could be changed.
    expected.insert(s.layout.cacheExt + ".bak", before.value(s.layout.cacheExt));
    QCOMPARE(snapshot(s.tree), expected);
    // Neither cover was overwritten or lost: the one in the way and the one left behind both keep
    // their content.
    QCOMPARE(readAll(s.tree.path(s.thumbnail(s.toA))), QByteArray("someone else's cover"));
    QCOMPARE(readAll(s.tree.path(s.thumbnail(s.fromA))), "jpeg of " + s.fromA.toUtf8());
}

void TestPathKeyedFiles::damagedCacheExtLeftAlone_data()
{
    QTest::addColumn<QByteArray>("content");
    // The text element is never closed.
    QTest::newRow("not well-formed") << QByteArray("<cacheExt><text path=\"x\"></cacheExt>");
    // Well-formed, but with a different root element.
    QTest::newRow("another file") << QByteArray("<?xml version=\"1.0\"?><cache><text path=\"x\"/></cache>");
    // The byte ff cannot occur in UTF-8, whatever the declaration says.
    QTest::newRow("not UTF-8") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><cacheExt a=\"\xff\"/>");
    QTest::newRow("a document type") << QByteArray("<!DOCTYPE cacheExt><cacheExt/>");
}

void TestPathKeyedFiles::damagedCacheExtLeftAlone()
{
    QFETCH(QByteArray, content);
    X50Storage s(false);
    s.tree.writeFile(s.layout.cacheExt, content);
    RecordingLogSink log;
    UpdatePlan plan;
    QVERIFY(s.update(log, plan));
    const QString file = s.tree.path(s.layout.cacheExt);
    QCOMPARE(plan.leftAlone.size(), 1);
    QVERIFY(plan.leftAlone.first().startsWith(file + " does not load ("));
    QVERIFY(log.text.contains("    Warning: " + plan.leftAlone.first() + "\n"));
    QVERIFY(log.text.contains("    left alone - " + plan.leftAlone.first() + "\n"));
    // Only the reading data is given up; cover and notes do not depend on this file and still
    // follow.
    QVERIFY(log.text.contains("        moved with it: cover, notes\n"));

    ScriptedPrompt prompt;
    QVERIFY(saveXml(*s.media, prompt));
    QCOMPARE(readAll(file), content);
    // A file that is not rewritten gets no copy either.
    QVERIFY(!QFileInfo::exists(file + ".bak"));
    QVERIFY(booksByPath(s.media->doc(), s.tree).contains(s.toA));
    QVERIFY(QFileInfo::exists(s.tree.path(s.annot(s.toA))));
}

void TestPathKeyedFiles::cacheExtChangedBeforeSave()
{
    X50Storage s(true);
    RecordingLogSink log;
    UpdatePlan plan;
    QVERIFY(s.update(log, plan));
    // The reader (or another program) wrote it between the plan and the save.
    const QByteArray changed = cacheExtWith(s.fromA, s.fromB, s.pathC) + "<!-- later -->";
    s.tree.writeFile(s.layout.cacheExt, changed);
    ScriptedPrompt prompt;
    QVERIFY(saveXml(*s.media, prompt));
    QCOMPARE(s.cacheExt(), changed);
    // The warning comes first, then the message of the save itself, which goes on without this
    // file.
    QCOMPARE(prompt.boxes.size(), 2);
    QCOMPARE(prompt.boxes.first().kind, QStringLiteral("warning"));
    QVERIFY(prompt.boxes.first().text.contains(
        s.tree.path(s.layout.cacheExt).toHtmlEscaped() + " changed since the update read it"));
    // The rest followed, and the database is written.
    QVERIFY(QFileInfo::exists(s.tree.path(s.thumbnail(s.toA))));
    QVERIFY(booksByPath(s.media->doc(), s.tree).contains(s.toB));
}

void TestPathKeyedFiles::storageWithoutThem()
{
    // The same moves, but with no covers, notes or cacheExt.xml to follow them.
    X50Storage s(false, false);
    const QMap<QString, QByteArray> before = snapshot(s.tree);
    RecordingLogSink log;
    UpdatePlan plan;
    QVERIFY(s.update(log, plan));
    QCOMPARE(plan.moved.size(), 2);
    for (const UpdatePlan::Move &m : plan.moved)
        QVERIFY(m.follow.isEmpty());
    QVERIFY(plan.leftAlone.isEmpty());
    QVERIFY(!plan.toText().contains("follow"));
    // The key is left out altogether, not written as an empty list.
    QVERIFY(!plan.toJson()["moved"].toArray()[0].toObject().contains("follow"));
    ScriptedPrompt prompt;
    QVERIFY(saveXml(*s.media, prompt));
    // Nothing made where the reader made nothing.
    QCOMPARE(snapshot(s.tree), before);
    // The snapshot shows files only, so a folder made and left empty would be missed without these
    // two checks.
    QVERIFY(!QFileInfo::exists(s.tree.path(s.layout.thumbnails)));
    QVERIFY(!QFileInfo::exists(s.tree.path("Digital Editions")));
}

void TestPathKeyedFiles::cacheExtBytes_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Between double quotes the ampersand must be escaped, but the apostrophes can stay.
    QTest::newRow("double quotes") << head + "<cacheExt><text path=\"a\"/></cacheExt>"
                                   << head + "<cacheExt><text path=\"b &amp; 'c'\"/></cacheExt>";
    // Between single quotes the apostrophes must be escaped too, or the first would end the value.
    // The quotes, the tab and the spaces around "=" are kept.
    QTest::newRow("single quotes, spaces around =")
        << head + "<cacheExt>\n\t<text id='1' path = 'a'>x</text></cacheExt>"
        << head + "<cacheExt>\n\t<text id='1' path = 'b &amp; &apos;c&apos;'>x</text></cacheExt>";
    // "&#97;" is the letter a, so paths are compared after references are resolved. "a " with its
    // space is a different path and stays.
    QTest::newRow("references in the old path")
        << head + "<cacheExt><text path=\"&#97;\"/><text path=\"a \"/></cacheExt>"
        << head + "<cacheExt><text path=\"b &amp; 'c'\"/><text path=\"a \"/></cacheExt>";
    // Only the root's direct child with the matching prefix is an entry. The nested element, the
    // one without a prefix, and the look-alikes in the comment and the CDATA section must stay as
    // they are.
    QTest::newRow("prefixed, deeper ones and comments untouched")
        << head + "<x:cacheExt xmlns:x=\"u\"><!-- <x:text path=\"a\"/> --><x:text path=\"a\"><x:text path=\"a\"/>"
                  "<![CDATA[<x:text path=\"a\"/>]]></x:text><text path=\"a\"/></x:cacheExt>"
        << head + "<x:cacheExt xmlns:x=\"u\"><!-- <x:text path=\"a\"/> --><x:text path=\"b &amp; 'c'\"><x:text path=\"a\"/>"
                  "<![CDATA[<x:text path=\"a\"/>]]></x:text><text path=\"a\"/></x:cacheExt>";
    // The byte-order mark takes three bytes and the Cyrillic letter two, so positions counted in
    // characters would put the second replacement in the wrong place.
    QTest::newRow("two entries of one path, byte-order mark, Cyrillic")
        << QByteArray("\xef\xbb\xbf<cacheExt><text path=\"a\" t=\"\xd0\xb4\"/>\xd0\xb4<text path=\"a\"/></cacheExt>")
        << QByteArray("\xef\xbb\xbf<cacheExt><text path=\"b &amp; 'c'\" t=\"\xd0\xb4\"/>\xd0\xb4<text path=\"b &amp; 'c'\"/></cacheExt>");
}

void TestPathKeyedFiles::cacheExtBytes()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    CacheExt c;
    QString error;
    QVERIFY2(c.parse(before, error), qPrintable(error));
    QVERIFY(c.hasEntry("a"));
    // "missing" has no entry, so it must change nothing and add nothing.
    const QByteArray written = c.withPaths({{"a", "b & 'c'"}, {"missing", "x"}});
    QCOMPARE(written, after);
    // Reading the result back proves that the new path was escaped correctly for the kind of
    // quotes around it.
    CacheExt again;
    QVERIFY2(again.parse(written, error), qPrintable(error));
    QVERIFY(again.hasEntry("b & 'c'"));
}

QTEST_GUILESS_MAIN(TestPathKeyedFiles)
#include "tst_pathkeyedfiles.moc"
