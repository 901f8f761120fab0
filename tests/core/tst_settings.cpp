/*
 * Checks how settings are read from and written to the persistent store, and the helpers that give
 * stored text its meaning: replacement rules, the packed style sheet and book types. Most store
 * cases follow one path: put values in a SettingsStore or a Settings object, save or load, then
 * compare through a second object, so that the result must have passed through the store. All
 * cases share that store and the global settings() object, which is why both are put back before
 * each case. Import and export go through an ini file in a temporary directory.
 */
#include "core/booktype.h"
#include "core/replacerule.h"
#include "core/settings.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QFile>
#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name before every test function, and again before each data
    // row.
    void init()
    {
        // Each case starts from an empty store.
        SettingsStore store;
        store.clear();
        store.sync();
        // The global object lives in memory apart from the store, so clearing the store does not
        // touch it. The book type cases write their pattern into it.
        settings().resetSettingsToDefaults();
    }

    void emptyStoreReadsDefaultsAndRoundTrips()
    {
        Settings s;
        // Nothing is stored at this point, so the values checked below are the ones loading
        // supplies for missing keys.
        s.loadSettings();
        QVERIFY(s.loaded);
        QCOMPARE(s.hide_files, QStringLiteral(".*,*.tmp"));
        QCOMPARE(s.root_sd, QStringLiteral("Sony Reader/database/media/books"));
        QCOMPARE(s.root_prst, QStringLiteral("Sony_Reader/media/books"));
        QCOMPARE(s.conf_max_files, 100);
        QCOMPARE(s.nf_reg_bg_color, QColor(196, 196, 196));
        QCOMPARE(s.EPUB_styles, Settings::defaultStyleSheet());
        QVERIFY(!s.EPUB_styles.contains(QStringLiteral("pt;")));
        QCOMPARE(s.fb2lrf_env, QStringLiteral("LANG=ru_RU.UTF-8\nLC_ALL=ru_RU.UTF-8"));
        // The default rule replaces every underscore, not just the first: "a_b_c" becomes "a b c".
        QCOMPARE(s.coll_names_rule.apply(QStringLiteral("a_b_c")), QStringLiteral("a b c"));
        QVERIFY(s.s1_rule.isEmpty());

        s.saveSettings();
        SettingsStore store;
        // Inside the group keys are relative, so "sort3_date" here is "Config/sort3_date"
        // elsewhere. The group has to be closed before full keys are used on the same object.
        store.beginGroup(QStringLiteral("Config"));
        QVERIFY(store.contains(QStringLiteral("sort3_date")));
        QVERIFY(store.contains(QStringLiteral("EPUB_styles")));
        store.endGroup();

        Settings again;
        // The field is spoiled first, so the later comparison passes only if loading overwrites it
        // and not because a new object already held the default.
        again.root_prs = QStringLiteral("changed");
        again.loadSettings();
        QCOMPARE(again.root_prs, s.root_prs);
        QCOMPARE(again.EPUB_styles, s.EPUB_styles);
        QCOMPARE(again.sel_fg_color, QColor(255, 0, 0));
    }

    void garbageValuesDoNotCrash()
    {
        {
            // The inner block ends the life of this store object before the settings are loaded,
            // so the load reads what was stored and not a half-open group.
            SettingsStore store;
            store.beginGroup(QStringLiteral("Config"));
            store.setValue(QStringLiteral("conf_exit"), QStringLiteral("false"));
            store.setValue(QStringLiteral("conf_overwrite"), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
            store.setValue(QStringLiteral("conf_max_files"), QStringLiteral("lots"));
            store.setValue(QStringLiteral("reg_fg_color"), QStringLiteral("not a colour"));
            store.setValue(QStringLiteral("sel_bg_color"), QStringLiteral("#00ff00"));
            store.setValue(QStringLiteral("EPUB_styles"), QStringLiteral("ZZZZ"));
        }
        Settings s;
        s.loadSettings();
        QCOMPARE(s.conf_exit, false);
        QCOMPARE(s.conf_overwrite, false); // a list does not convert to bool
        // Text that is no number gives 0, the result of a failed conversion, and not the default
        // of 100, which applies only when the key is missing.
        QCOMPARE(s.conf_max_files, 0);
        // A bad colour stays an invalid QColor after loading, so code that uses these colours has
        // to expect one.
        QVERIFY(!s.reg_fg_color.isValid());
        QCOMPARE(s.sel_bg_color, QColor(0, 255, 0));
        // "ZZZZ" has no hexadecimal digit, so decoding yields an empty sheet. The default sheet
        // does not step in for a value that is present but unreadable.
        QCOMPARE(s.EPUB_styles, QString());
    }

    // The stored form is the hexadecimal text of qCompress output: a four-byte length of the
    // unpacked data, high byte first, and then the packed UTF-8 bytes.
    void styleSheetEncoding()
    {
        const QString text = QStringLiteral("p { font-family: 'Шрифт'; }\n");
        const QString stored = encodeStyleSheet(text);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(stored).hasMatch());
        const int utf8Length = text.toUtf8().size();
        // The first eight digits are the unpacked length in bytes, not characters. The sheet here
        // has 28 characters, but its five Cyrillic letters take two bytes each, so the length is
        // 33 and the digits are "00000021".
        QCOMPARE(stored.left(8), QStringLiteral("%1").arg(utf8Length, 8, 16, QLatin1Char('0')).toUpper());
        QCOMPARE(decodeStyleSheet(stored), text);
        // Lower-case digits are accepted; trailing garbage and an odd digit are ignored.
        QCOMPARE(decodeStyleSheet(stored.toLower() + QStringLiteral("xyz")), text);
        // One more digit is only half a byte, so it is dropped and the data before it decodes as
        // usual.
        QCOMPARE(decodeStyleSheet(stored + QStringLiteral("A")), text);
        // A small stored value that inflates far past any real sheet (one
        // imported from a hostile file) gives nothing rather than filling memory.
        const QByteArray bomb = qCompress(QByteArray(maxStyleSheetBytes + 1, ' '), 9);
        // The packed sheet is one byte over the limit and otherwise well formed, so its size alone
        // is the reason for the empty result.
        QCOMPARE(decodeStyleSheet(QString::fromLatin1(bomb.toHex())), QString());
        // The limit is inclusive: a sheet of exactly maxStyleSheetBytes still survives the round
        // trip. Blanks take one byte each in UTF-8, so characters and bytes agree here.
        const QString largest = QString(maxStyleSheetBytes, QLatin1Char(' '));
        QCOMPARE(decodeStyleSheet(encodeStyleSheet(largest)), largest);

        Settings s;
        s.EPUB_styles = text;
        s.saveSettings();
        Settings back;
        back.loadSettings();
        QCOMPARE(back.EPUB_styles, text);
    }

    // The defaults of earlier versions were never the user's choice: read
    // back, each becomes today's; a sheet of the user's own is kept as it is.
    void previousDefaultStyleSheet_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("sizes in points") << QStringLiteral("styles-before-em.css");
        QTest::newRow("no generic family") << QStringLiteral("styles-before-sans-serif.css");
    }

    void previousDefaultStyleSheet()
    {
        QFETCH(QString, file);
        // SHELFWISE_TEST_DATA has to be a string literal, since the compiler joins it with the
        // "/convert/" next to it.
        QFile old(QStringLiteral(SHELFWISE_TEST_DATA "/convert/") + file);
        QVERIFY(old.open(QIODevice::ReadOnly));
        const QString previous = QString::fromUtf8(old.readAll());
        // If the saved sheet were the same as today's default, the loop below would pass without
        // any replacement taking place.
        QVERIFY(previous != Settings::defaultStyleSheet());
        QVERIFY(!Settings::defaultStyleSheet().contains(QStringLiteral("pt;")));
        // The second sheet is the old default with one rule added. It has to come back untouched,
        // so an old default is known by its whole text and not by its beginning.
        const QStringList sheets {previous, previous + QStringLiteral("p { color: red; }\n")};
        for (const QString &sheet : sheets) {
            SettingsStore store;
            store.setValue(QStringLiteral("Config/EPUB_styles"), encodeStyleSheet(sheet));
            Settings s;
            s.loadSettings();
            QCOMPARE(s.EPUB_styles, sheet == previous ? Settings::defaultStyleSheet() : sheet);
        }
    }

    // Every font list of the default sheet ends in a generic family, so a
    // reader without the named face still sets the book in its kind of face.
    void defaultFontListsEndGeneric()
    {
        QString sheet = Settings::defaultStyleSheet();
        // A @font-face block names the face it defines, which is a single name and not a list with
        // fallbacks, so these blocks are taken out before the search.
        sheet.remove(QRegularExpression(QStringLiteral("@font-face\\s*\\{[^}]*\\}")));
        // The captured list ends at a semicolon or at the closing brace, so a last declaration
        // without a semicolon is checked as well.
        QRegularExpressionMatchIterator lists
            = QRegularExpression(QStringLiteral("font-family:\\s*([^;}]*)")).globalMatch(sheet);
        int found = 0;
        while (lists.hasNext()) {
            const QString list = lists.next().captured(1).trimmed();
            ++found;
            QVERIFY2(list.endsWith(QLatin1String(", sans-serif")) || list.endsWith(QLatin1String(", serif"))
                    || list.endsWith(QLatin1String(", monospace")),
                qPrintable(list));
        }
        // Without this count the test would also pass if the expression found no list at all.
        QVERIFY(found > 0);
        QVERIFY(Settings::defaultStyleSheet().contains(QLatin1String("'Swis721 BT', sans-serif")));
    }

    // The variables are edited as one text but stored as a list, one entry a line. Saving drops
    // empty lines, so "A=1\n\nB=2" is stored as two entries and loads as "A=1\nB=2".
    void environmentLines()
    {
        Settings s;
        s.fb2lrf_env = QStringLiteral("A=1\n\nB=2");
        s.saveSettings();
        SettingsStore store;
        QCOMPARE(store.value(QStringLiteral("Config/fb2lrf_env")).toStringList(),
                 QStringList({QStringLiteral("A=1"), QStringLiteral("B=2")}));
        Settings back;
        back.loadSettings();
        QCOMPARE(back.fb2lrf_env, QStringLiteral("A=1\nB=2"));
    }

    // A rule is "s", a delimiter, the expression, the delimiter, the replacement and the delimiter
    // again. The delimiter is whatever character follows the "s", and it has to occur exactly
    // three times, the last time at the end.
    void parseRule_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("regexp");
        QTest::addColumn<QString>("replacement");
        QTest::newRow("default") << "s/_/ /" << true << "_" << " ";
        QTest::newRow("hash delimiter") << "s#/#-#" << true << "/" << "-";
        QTest::newRow("empty replacement") << "s/a//" << true << "a" << "";
        // The delimiter here is "x", so the rule splits into "a" and "b".
        QTest::newRow("letter delimiter") << "sxaxbx" << true << "a" << "b";
        QTest::newRow("too short") << "s/x/" << false << "" << "";
        QTest::newRow("no closing") << "s/x/y" << false << "" << "";
        // There is no way shown here to have the delimiter inside the replacement: the third one
        // in "s/a/b/c/" is not at the end, so the whole rule is refused. Choosing another
        // delimiter avoids this, as the hash row does.
        QTest::newRow("delimiter in replacement") << "s/a/b/c/" << false << "" << "";
        QTest::newRow("not s") << "S/a/b/" << false << "" << "";
        QTest::newRow("only one delimiter after") << "s/abc/" << false << "" << "";
    }

    void parseRule()
    {
        QFETCH(QString, rule);
        QFETCH(bool, ok);
        // The leading :: is needed because this slot has the same name and would hide the free
        // function.
        const auto parsed = ::parseRule(rule);
        QCOMPARE(parsed.has_value(), ok);
        // A refused rule has no value to look into, so the two parts are compared only for
        // accepted ones.
        if (ok) {
            QTEST(parsed->first, "regexp");
            QTEST(parsed->second, "replacement");
        }
    }

    void compileRulesFlags()
    {
        Settings s;
        s.s1_sort_replacement = QStringLiteral("s/<.*>//");
        // Without greed "<.*>" takes "<b>" and "</b>" separately and leaves "x". A greedy match
        // would run from the first "<" to the last ">" and leave nothing.
        s.s1_greedy = false;
        s.s2_sort_replacement = QStringLiteral("s/THE //");
        s.s2_casesensitive = false;
        // The doubled backslashes are C++ escapes: the rule reads \2\1, which swaps the two
        // captured groups and turns "ab" into "ba".
        s.s3_sort_replacement = QStringLiteral("s/(a)(b)/\\2\\1/");
        s.compileRules();
        QCOMPARE(s.s1_rule.apply(QStringLiteral("<b>x</b>")), QStringLiteral("x"));
        QCOMPARE(s.s2_rule.apply(QStringLiteral("the end")), QStringLiteral("end"));
        QCOMPARE(s.s3_rule.apply(QStringLiteral("ab")), QStringLiteral("ba"));

        // A text that no longer parses keeps the previous rule.
        s.s3_sort_replacement = QStringLiteral("s/x");
        s.compileRules();
        QCOMPARE(s.s3_rule.apply(QStringLiteral("ab")), QStringLiteral("ba"));

        // An expression that does not compile never matches.
        s.s2_sort_replacement = QStringLiteral("s/(/x/");
        s.compileRules();
        QCOMPARE(s.s2_rule.apply(QStringLiteral("((")), QStringLiteral("(("));
    }

    void bookType_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        const QString def = QStringLiteral("*.fb2,*.fb2.zip");
        // The FB2 patterns ignore case, as the next row shows, but the suffixes of the other types
        // do not, so "x.LRF" is no book.
        QTest::newRow("upper lrf") << def << "x.LRF" << int(NotBook);
        QTest::newRow("upper fb2") << def << "X.FB2" << int(Fb2);
        // A pattern has to cover the whole name, so "*.fb2" does not take "a.fb2.epub" and the
        // last suffix decides.
        QTest::newRow("fb2.epub") << def << "a.fb2.epub" << int(Epub);
        QTest::newRow("fb2.zip") << def << "a.fb2.zip" << int(Fb2);
        QTest::newRow("lrf") << def << "dir/b.lrf" << int(Lrf);
        QTest::newRow("pdf") << def << "b.pdf" << int(Pdf);
        QTest::newRow("rtf") << def << "b.rtf" << int(Rtf);
        QTest::newRow("txt") << def << "b.txt" << int(Txt);
        // Only ".fb2.zip" is in the default list. A plain ".zip" counts as a book only when a
        // pattern names it, as in a row further down.
        QTest::newRow("plain zip") << def << "b.zip" << int(NotBook);
        QTest::newRow("empty pieces") << ",,*.fb2,," << "b.fb2" << int(Fb2);
        // Blanks around a piece are layout, as people write lists.
        QTest::newRow("blank after the comma") << "*.zip, *.fb2" << "b.fb2" << int(Fb2);
        QTest::newRow("blanks around the pieces") << " *.zip , *.fb2 " << "b.zip" << int(Fb2);
        // The broken piece is not taken as literal text either, or the name "[ab" would match it.
        QTest::newRow("unclosed bracket skipped") << "[ab,*.fb2" << "[ab" << int(NotBook);
        QTest::newRow("bracket set") << "book[0-9].xml" << "book7.xml" << int(Fb2);
        QTest::newRow("question mark") << "?.x" << "a.x" << int(Fb2);
    }

    void bookType()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        // The function takes only the name and reads the pattern from the global settings, so the
        // pattern has to be set before the call.
        settings().fb2_pattern = pattern;
        QTEST(int(::bookType(name)), "type");
    }

    void importExportCopiesEveryGroup()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("conf.ini"));
        {
            SettingsStore store;
            store.setValue(QStringLiteral("Config/root_prs"), QStringLiteral("books here"));
            // A value that is not plain text, in a group other than Config, checks that types as
            // well as groups survive the copy.
            store.setValue(QStringLiteral("LogWidget/size"), QSize(600, 400));
        }
        Settings::exportTo(ini);
        {
            SettingsStore store;
            // The store is emptied after the export, so the values found later can only have come
            // from the file.
            store.clear();
            // This key is not in the file. It is still there at the end, so importing adds to the
            // store and does not replace it.
            store.setValue(QStringLiteral("Other/keep"), 1);
        }
        Settings::importFrom(ini);
        SettingsStore store;
        QCOMPARE(store.value(QStringLiteral("Config/root_prs")).toString(), QStringLiteral("books here"));
        QCOMPARE(store.value(QStringLiteral("LogWidget/size")).toSize(), QSize(600, 400));
        QCOMPARE(store.value(QStringLiteral("Other/keep")).toInt(), 1);
    }

    // A hand-edited file: values of the wrong type or out of range are left
    // out, each named; the rest is imported.
    void importChecksTypesAndRanges_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("refusal"); // empty: imported
        QTest::newRow("bool") << "sort_order_asc=false" << QString();
        // A refusal repeats the key and the value as they stand in the file and then gives the
        // reason, so the user can find the line.
        QTest::newRow("bool, banana") << "sort_order_asc=banana" << "sort_order_asc=banana: not true or false";
        QTest::newRow("count") << "conf_max_files=12" << QString();
        QTest::newRow("count below range")
            << "conf_max_files=-5" << "conf_max_files=-5: not a whole number from 0 to 65536";
        QTest::newRow("minutes, not a number")
            << "fb2lrf_timeout=soon" << "fb2lrf_timeout=soon: not a whole number from 0 to 1440";
        QTest::newRow("colour") << "reg_fg_color=#102030" << QString();
        QTest::newRow("colour, bad") << "reg_fg_color=reddish" << "reg_fg_color=reddish: not a colour";
        QTest::newRow("free text") << "root_prs=any thing" << QString();
    }

    void importChecksTypesAndRanges()
    {
        QFETCH(QString, line);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("conf.ini"));
        {
            // The file object goes out of scope before the import, so its buffered text is written
            // by the time the file is read.
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A good setting goes with every tested line, to show that a refused value does not
            // stop the rest of the import.
            f.write("[Config]\n" + line.toUtf8() + "\nhtml_report=true\n");
        }
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QStringList refused = Settings::importFrom(ini);
        QCOMPARE(refused, refusal.isEmpty() ? QStringList() : QStringList {refusal});
        SettingsStore store;
        // A refused key is not written at all, not even with a corrected or default value, so a
        // later load treats it as missing.
        QCOMPARE(store.contains(QStringLiteral("Config/") + key), refusal.isEmpty());
        QVERIFY(store.value(QStringLiteral("Config/html_report")).toBool());
    }
};

// No GUI application is started. QColor and QSize are plain values and work without one.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
