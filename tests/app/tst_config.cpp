// The configuration dialog driven as a user drives it: controls write the
// record at once, OK stores it, Cancel reads it back, checks colour the form.

#include "app/config.h"
#include "app/configchecks.h"
#include "app/editcss.h"
#include "app/windowstart.h"
#include "core/settings.h"
#include "sorting/sortcriteria.h"
#include "scriptedprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTest>

namespace {

// The tests compare these with the palette colours by exact equality, so a changed shade in the
// dialog has to be changed here too.
const QColor kValid(128, 255, 128);
const QColor kInvalid(255, 128, 128);

// Looks through the whole widget tree below w for an object with this name and this type, so a
// control that changed its class counts as not found. The result still belongs to its parent and
// must not be deleted by the caller.
template <typename T> T *child(const QWidget &w, const char *name)
{
    T *found = w.findChild<T *>(QLatin1String(name));
    // qFatal ends the whole test run instead of failing one test. In return callers can use the
    // pointer without checking it for null.
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Reads the store through a new SettingsStore on each call and goes past the record that
// settings() returns, so a test can tell a value already saved from one that has merely been
// edited. Keys are not always control names: the spin box history_count is kept under
// history_keep_count.
QVariant stored(const char *key)
{
    SettingsStore store;
    return store.value(QStringLiteral("Config/") + QLatin1String(key));
}

// A fresh store holding the defaults, and the record read from it.
void resetStore()
{
    SettingsStore store;
    // Clearing comes first so that nothing an earlier test stored survives, such as the dialog's
    // size or the current_index of its tabs. Tests that expect defaults depend on it.
    store.clear();
    Settings &s = settings();
    s.resetSettingsToDefaults();
    s.saveSettings();
    // Reading back after saving means a test starts from values that have made the round trip
    // through the store, with record and store in agreement.
    s.loadSettings();
}

// Replaces the field's content by key events, as a user would. The field therefore passes through
// each prefix of the text, and checks that run on every change see those too: typing "s/a/" yields
// "s", "s/", "s/a" and "s/a/". The first key replaces the selection, so the field is not empty in
// between.
void type(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClicks(field, text);
    // Empty text sends no keys at all, so the selected old content has to be removed by a key of
    // its own.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
}

// Creates a one-byte file inside dir and returns its full path. The file goes away with the
// QTemporaryDir, so dir must outlive every use of the path.
QString makeFile(const QTemporaryDir &dir, const char *name, QFile::Permissions permissions)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    f.close();
    // Permissions are set last, after writing and closing, because some callers ask for a file
    // without the write bit.
    f.setPermissions(permissions);
    return path;
}

} // namespace

// QTest runs the private slots as tests, and a slot named like a test with _data appended supplies
// the rows for it. The tests share the record behind settings() and the store; a test that
// prepares values in the record does so before it builds its Config, because the controls are
// filled from the record at that time.
class TestConfig : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and, for tests with data, before each row, so tests may change the
    // shared record and leave it that way.
    void init() { resetStore(); }

    void pathChecks_data()
    {
        // "exe" is judged by ConfigCheck::executable, "read" by readableFile and anything else by
        // directory. Besides plain file names the name column knows two marked forms: "<empty>"
        // for an empty path, and "bare:" in front of a name that is passed on without a directory.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name"); // in the temporary directory; "" = the directory itself
        QTest::addColumn<bool>("valid");
        QTest::newRow("executable file") << "exe"
                                         << "prog" << true;
        QTest::newRow("file without x bit") << "exe"
                                            << "data" << false;
        QTest::newRow("directory as program") << "exe"
                                              << "" << false;
        QTest::newRow("missing program") << "exe"
                                         << "absent" << false;
        QTest::newRow("empty program") << "exe"
                                       << "<empty>" << false;
        // A bare name is what the program runs from the PATH.
        QTest::newRow("program in the PATH by name") << "exe"
                                                     << "bare:sh" << true;
        QTest::newRow("name found nowhere") << "exe"
                                            << "bare:no-such-program-here" << false;
        QTest::newRow("readable file") << "read"
                                       << "data" << true;
        QTest::newRow("unreadable file") << "read"
                                         << "secret" << false;
        QTest::newRow("directory as file") << "read"
                                           << "" << false;
        QTest::newRow("directory") << "dir"
                                   << "" << true;
        QTest::newRow("file as directory") << "dir"
                                           << "data" << false;
        QTest::newRow("missing directory") << "dir"
                                           << "absent" << false;
        QTest::newRow("empty directory path") << "dir"
                                              << "<empty>" << false;
    }
    void pathChecks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QTemporaryDir dir;
        makeFile(dir, "prog", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        makeFile(dir, "data", QFile::ReadOwner | QFile::WriteOwner);
        const QString secret = makeFile(dir, "secret", QFile::WriteOwner);
        // The secret file has no read permission, but that does not stop root. Opening it for real
        // shows whether the permission has any effect here; if it opens, the row's expected result
        // cannot come about and the row is skipped.
        if (kind == QLatin1String("read") && name == QLatin1String("secret")
            && QFile(secret).open(QIODevice::ReadOnly))
            QSKIP("running as root: every file is readable");
        // Turns the name column into the path to check: "bare:sh" loses its five-character mark
        // and becomes "sh", "" becomes the temporary directory, and "data" becomes a path inside
        // it. "<empty>" needs its own mark because "" is already taken by the directory.
        const QString path = name.startsWith(QLatin1String("bare:")) ? name.mid(5)
            : name == QLatin1String("<empty>")                       ? QString()
            : name.isEmpty()                                         ? dir.path()
                                                                     : dir.filePath(name);
        const bool verdict = kind == QLatin1String("exe") ? ConfigCheck::executable(path)
            : kind == QLatin1String("read")               ? ConfigCheck::readableFile(path)
                                                          : ConfigCheck::directory(path);
        QCOMPARE(verdict, valid);
    }

    void textChecks_data()
    {
        // "cmd" rows go to ConfigCheck::commandLine, "env" rows to environment, and all others to
        // rule.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("default command") << "cmd"
                                         << "%FB2LRF -p -x %INP %OUT" << true;
        QTest::newRow("command without output") << "cmd"
                                                << "%FB2LRF %INP" << false;
        // The placeholders are case-sensitive, so %inp and %out do not count as the input and
        // output that a command must name.
        QTest::newRow("command with lowercase names") << "cmd"
                                                      << "fb2lrf %inp %out" << false;
        // An environment is one NAME=value pair per line. Blank lines are passed over and a text
        // without pairs is valid, but a single line without = makes the whole text invalid.
        QTest::newRow("two pairs") << "env"
                                   << "LANG=ru_RU.UTF-8\nLC_ALL=C" << true;
        QTest::newRow("empty lines between pairs") << "env"
                                                   << "A=1\n\nB=2\n"
                                                   << true;
        QTest::newRow("empty environment") << "env"
                                           << "" << true;
        QTest::newRow("line without =") << "env"
                                        << "A=1\nLANG" << false;
        QTest::newRow("empty rule") << "rule"
                                    << "" << true;
        QTest::newRow("default rule") << "rule"
                                      << "s/_/ /" << true;
        // The character after the s is the delimiter. With # in that place a slash can stand in
        // the pattern without ending it.
        QTest::newRow("other delimiter") << "rule"
                                         << "s#/#-#" << true;
        QTest::newRow("group and back-reference") << "rule"
                                                  << "s/Title_([^)]*)/\\1/" << true;
        // A rule needs exactly three delimiters. "s/x/" and "s/x/y" have two, and "s/a/b/c/" has
        // four because the slash between b and c counts as well.
        QTest::newRow("rule too short") << "rule"
                                        << "s/x/" << false;
        QTest::newRow("rule not closed") << "rule"
                                         << "s/x/y" << false;
        QTest::newRow("delimiter in replacement") << "rule"
                                                  << "s/a/b/c/" << false;
        // The form is right here, with three delimiters; the rule fails because "([a" is not a
        // valid regular expression.
        QTest::newRow("unbalanced bracket") << "rule"
                                            << "s/([a/b/" << false;
    }
    void textChecks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        if (kind == QLatin1String("cmd")) {
            QCOMPARE(ConfigCheck::commandLine(text), valid);
        } else if (kind == QLatin1String("env")) {
            QCOMPARE(ConfigCheck::environment(text), valid);
        } else {
            const ConfigCheck::RuleVerdict v = ConfigCheck::rule(text);
            // The verdict has more kinds than yes and no. Empty means that no replacement is
            // wanted and is as acceptable as Valid; the remaining kinds count as invalid, without
            // the test telling them apart.
            QCOMPARE(v.kind == ConfigCheck::RuleVerdict::Empty || v.kind == ConfigCheck::RuleVerdict::Valid,
                valid);
        }
    }

    void criteriaCheck_data()
    {
        // The three numbers are the criteria of the first, second and third level: 0 author, 1
        // title, 2 date, 3 series, and -1 for a level with nothing chosen. Valid means three
        // different values from 0 to 3, so {3, 1, 0} passes while {0, 0, 2} and {4, 1, 0} do not.
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<bool>("valid");
        QTest::newRow("author title date") << QList<int> {0, 1, 2} << true;
        QTest::newRow("date title author") << QList<int> {2, 1, 0} << true;
        QTest::newRow("author twice") << QList<int> {0, 0, 2} << false;
        QTest::newRow("date twice") << QList<int> {0, 2, 2} << false;
        QTest::newRow("level without criterion") << QList<int> {-1, 1, 2} << false;
        QTest::newRow("series first") << QList<int> {3, 1, 0} << true;
        QTest::newRow("series twice") << QList<int> {3, 3, 0} << false;
        QTest::newRow("past series") << QList<int> {4, 1, 0} << false;
    }
    void criteriaCheck()
    {
        QFETCH(QList<int>, levels);
        QFETCH(bool, valid);
        // The row's list is copied into a plain array of three for the check. A row must therefore
        // hold at least three numbers, since the indexes are not tested against its length.
        const int l[3] = {levels[0], levels[1], levels[2]};
        QCOMPARE(ConfigCheck::criteria(l), valid);
    }

    // Every tab title in sight, without scroll arrows.
    void allTabsInSight()
    {
        Config dialog;
        dialog.show();
        // The tab rectangles are measured only after the window is on screen, when the layout has
        // given the bar its final width.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTabBar *bar = child<QTabWidget>(dialog, "tabs")->tabBar();
        // QRect::right() is the last pixel inside the rectangle, so the comparison is strict: in a
        // bar 600 wide a last tab ending at 599 fits, and one ending at 600 does not.
        QVERIFY2(bar->tabRect(bar->count() - 1).right() < bar->width(),
            qPrintable(QStringLiteral("%1 >= %2").arg(bar->tabRect(bar->count() - 1).right()).arg(bar->width())));
    }

    // The LRF time limit sits with the outside tools and is stored on OK.
    void lrfTimeLimitOnTheToolsTab()
    {
        Config dialog;
        auto *tabs = child<QTabWidget>(dialog, "tabs");
        auto *limit = child<QSpinBox>(dialog, "fb2lrf_timeout");
        // indexOf knows only the pages themselves, and the page is two parents above the spin box.
        // With a further container in between, indexOf would return -1 and the title would come
        // back empty.
        QCOMPARE(tabs->tabText(tabs->indexOf(limit->parentWidget()->parentWidget())), QStringLiteral("External tools"));
        QCOMPARE(limit->value(), 10);
        QCOMPARE(limit->minimum(), 0);
        limit->setValue(3);
        dialog.accept();
        QCOMPARE(stored("fb2lrf_timeout").toInt(), 3);
    }

    // The history's limits sit on the Collections tab, show their defaults and are stored on OK.
    void historyLimitsOnTheCollectionsTab()
    {
        Config dialog;
        auto *tabs = child<QTabWidget>(dialog, "tabs");
        const struct
        {
            const char *name;
            int value;
        } limits[] = {{"history_count", 30}, {"history_days", 90}, {"history_mb", 200}};
        // Each limit is raised by one before saving, so the stored 31, 91 and 201 can only come
        // from the controls and not from the defaults 30, 90 and 200.
        for (const auto &l : limits) {
            auto *spin = child<QSpinBox>(dialog, l.name);
            QCOMPARE(tabs->tabText(tabs->indexOf(spin->parentWidget()->parentWidget())), QStringLiteral("Collections"));
            QCOMPARE(spin->value(), l.value);
            spin->setValue(l.value + 1);
        }
        dialog.accept();
        QCOMPARE(stored("history_keep_count").toInt(), 31);
        QCOMPARE(stored("history_keep_days").toInt(), 91);
        QCOMPARE(stored("history_max_mb").toInt(), 201);
    }

    // The window's language is chosen on the first tab and kept in the
    // settings; it applies at the next start, and says so.
    void languageChoice()
    {
        // Set before the dialog is built, because the combo box takes its choice from the record
        // on construction.
        settings().language = QStringLiteral("ru");
        Config dialog;
        auto *tabs = child<QTabWidget>(dialog, "tabs");
        auto *language = child<QComboBox>(dialog, "language");
        QVERIFY(tabs->widget(0)->isAncestorOf(language));
        QCOMPARE(language->count(), 3);
        QCOMPARE(language->currentData().toString(), QStringLiteral("ru"));
        QVERIFY(child<QLabel>(dialog, "language_note")->text().contains(QStringLiteral("next start")));
        // The entry is found by the language code it carries, so neither its position nor its
        // visible text matters here.
        language->setCurrentIndex(language->findData(QStringLiteral("en")));
        QCOMPARE(settings().language, QStringLiteral("en"));
        // The first entry carries no language code, and choosing it leaves the record's language
        // empty. For an empty language windowLocale returns its second argument.
        language->setCurrentIndex(0);
        QCOMPARE(settings().language, QString());

        QCOMPARE(windowLocale(QString(), QStringLiteral("de_DE")), QStringLiteral("de_DE"));
        // A known language wins over the second argument and brings its own country: "en" gives
        // en_US even next to ru_RU. An unknown code such as "xx" falls back to the second
        // argument, just as an empty one does.
        QCOMPARE(windowLocale(QStringLiteral("en"), QStringLiteral("ru_RU")), QStringLiteral("en_US"));
        QCOMPARE(windowLocale(QStringLiteral("ru"), QStringLiteral("en_GB")), QStringLiteral("ru_RU"));
        QCOMPARE(windowLocale(QStringLiteral("xx"), QStringLiteral("en_GB")), QStringLiteral("en_GB"));
    }

    // Object names and widget classes are what the other tests use to reach the controls, so a
    // renamed control shows up here first. The lists call findChild directly and pass the name to
    // QVERIFY2, which fails this one test and says which control is absent, where child() would
    // end the run.
    void formHasEveryControl()
    {
        Config dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Shelfwise: configuration"));
        auto *tabs = child<QTabWidget>(dialog, "tabs");
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        // The order matters as well as the titles, since other tests select pages by number: 1 is
        // "General 2" and 6 is "Sort".
        QCOMPARE(titles,
            QStringList({"General 1", "General 2", "Colors", "External tools", "eBook", "Collections", "Sort",
                "EPUB", "FB2LRF 1", "FB2LRF 2"}));
        const char *const checks[] = {"rmouse_sel", "insert_sel", "cmouse_sel", "smouse_sel", "html_rep",
            "collect_dbg", "conf_dir", "conf_over", "conf_exit", "log_disapp", "dir_case", "dir_greedy",
            "tr_clear", "tr_author", "tr_title", "concat", "others_s", "coll_enum", "coll_empty",
            "coll_dummy", "coll_keep", "s1_cs", "s1_gr", "s2_cs", "s2_gr", "s3_cs", "s3_gr", "fb2lrf_utmp",
            "fb2lrf_serr", "fb2lrf_scmd", "fb2lrf_ovr"};
        for (const char *name : checks)
            QVERIFY2(dialog.findChild<QCheckBox *>(QLatin1String(name)), name);
        const char *const radios[] = {"sel_dirs", "sel_files", "f9_epub", "f9_lrf", "sorder_a", "sorder_d",
            "s1_a", "s1_t", "s1_d", "s1_s", "s2_a", "s2_t", "s2_d", "s2_s", "s3_a", "s3_t", "s3_d", "s3_s"};
        for (const char *name : radios)
            QVERIFY2(dialog.findChild<QRadioButton *>(QLatin1String(name)), name);
        const char *const fields[] = {"hide_files", "fb2viewer_l", "lrfviewer_l", "dir_rules", "fb2_patt",
            "root_prs", "root_sd", "root_prst", "concat_s", "others_prs", "others_sd", "s1_re", "s2_re", "s3_re",
            "epub_tmp_l", "fb2lrf_l", "fb2styles_l", "fb2lrf_tmp_l", "fb2lrf_cmd", "fb2lrf_drv"};
        for (const char *name : fields)
            QVERIFY2(dialog.findChild<QLineEdit *>(QLatin1String(name)), name);
        const char *const buttons[] = {"ok_b", "cancel_b", "reg_fg", "reg_bg", "sel_fg", "sel_bg",
            "nf_reg_fg", "nf_reg_bg", "nf_sel_fg", "nf_sel_bg", "ord_unchanged", "ord_changed",
            "fb2viewer_browse", "lrfviewer_browse", "dir_help", "epub_editstyles", "epub_tmp_browse",
            "fb2lrf_browse", "fb2styles_browse", "fb2lrf_tmp_browse"};
        for (const char *name : buttons)
            QVERIFY2(dialog.findChild<QPushButton *>(QLatin1String(name)), name);
        const char *const labels[] = {"errstr", "label", "fb2_ok", "lrf_ok", "concat_l", "others_lprs",
            "others_lsd", "s1_l", "s2_l", "s3_l", "epub_tmp_ok", "fb2lrf_ok", "fb2styles_ok", "fb2lrf_tmp_ok",
            "fb2lrf_cmd_ok", "label_7", "fb2lrf_env_ok"};
        for (const char *name : labels)
            QVERIFY2(dialog.findChild<QLabel *>(QLatin1String(name)), name);
        QVERIFY(dialog.findChild<QSpinBox *>(QStringLiteral("conf_max")));
        QVERIFY(dialog.findChild<QPlainTextEdit *>(QStringLiteral("fb2lrf_env")));
        // The Wine mapping is shown with its value but cannot be edited.
        QVERIFY(!child<QGroupBox>(dialog, "Wine_box1")->isEnabled());
        QVERIFY(!child<QLineEdit>(dialog, "fb2lrf_drv")->isEnabled());
    }

    void controlsShowTheRecord()
    {
        // The values are put into the record and not saved, so the dialog can show them only by
        // reading the record rather than the store.
        Settings &s = settings();
        s.select_directories = false;
        s.conf_max_files = 42;
        s.hide_files = QStringLiteral("*.bak");
        s.sel_fg_color = QColor(1, 2, 3);
        // A level is kept as one flag per criterion, so changing it takes two assignments: clear
        // the old flag and set the new one. Author and title trade places here, which leaves
        // title, author, date; each occurs once, and OK stays enabled.
        s.sort1_author = false;
        s.sort1_title = true;
        s.sort2_title = false;
        s.sort2_author = true;
        Config dialog;
        QVERIFY(child<QRadioButton>(dialog, "sel_files")->isChecked());
        QCOMPARE(child<QSpinBox>(dialog, "conf_max")->value(), 42);
        QCOMPARE(child<QLineEdit>(dialog, "hide_files")->text(), QStringLiteral("*.bak"));
        QCOMPARE(child<QPushButton>(dialog, "sel_fg")->palette().color(QPalette::Button), QColor(1, 2, 3));
        QVERIFY(child<QRadioButton>(dialog, "s1_t")->isChecked());
        QVERIFY(child<QRadioButton>(dialog, "s2_a")->isChecked());
        QVERIFY(child<QPushButton>(dialog, "ok_b")->isEnabled());
    }

    void okStoresWhatWasChanged()
    {
        // Declared before the dialog and so destroyed after it. The path typed into epub_tmp_l has
        // to exist for as long as the dialog may check it.
        QTemporaryDir dir;
        Config dialog;
        child<QCheckBox>(dialog, "conf_exit")->click();
        child<QRadioButton>(dialog, "sel_files")->click();
        child<QRadioButton>(dialog, "f9_lrf")->click();
        child<QSpinBox>(dialog, "conf_max")->setValue(7);
        type(child<QLineEdit>(dialog, "hide_files"), QStringLiteral("*.tmp,*.bak"));
        type(child<QLineEdit>(dialog, "root_sd"), QStringLiteral("Books"));
        type(child<QLineEdit>(dialog, "epub_tmp_l"), dir.path());
        type(child<QLineEdit>(dialog, "dir_rules"), QStringLiteral("s/-/ /"));
        child<QCheckBox>(dialog, "dir_greedy")->click();
        // Written into the record at once, into the store only by OK.
        QCOMPARE(settings().hide_files, QStringLiteral("*.tmp,*.bak"));
        QCOMPARE(stored("hide_files").toString(), QStringLiteral(".*,*.tmp"));

        // A disabled button ignores the click, so the accepted result also shows that none of the
        // values entered above blocks OK.
        QTest::mouseClick(child<QPushButton>(dialog, "ok_b"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(stored("conf_exit").toBool(), false);
        QCOMPARE(stored("select_directories").toBool(), false);
        QCOMPARE(stored("f9_lrf").toBool(), true);
        QCOMPARE(stored("conf_max_files").toInt(), 7);
        QCOMPARE(stored("hide_files").toString(), QStringLiteral("*.tmp,*.bak"));
        QCOMPARE(stored("root_sd").toString(), QStringLiteral("Books"));
        QCOMPARE(stored("epub_tmp_dir").toString(), dir.path());
        QCOMPARE(stored("coll_names_replacement").toString(), QStringLiteral("s/-/ /"));
        QCOMPARE(stored("repl_greedy").toBool(), false);
        // The compiled rule follows the new text and its flag without a restart.
        QCOMPARE(settings().coll_names_rule.apply(QStringLiteral("a-b-c")), QStringLiteral("a b c"));
        // Greedy matching switched off appears in the compiled pattern as inverted greediness,
        // which makes plain quantifiers match as little as possible.
        QVERIFY(settings().coll_names_rule.pattern.patternOptions()
            & QRegularExpression::InvertedGreedinessOption);
    }

    // Edits reach the record at once, so Cancel has to undo them there and not merely refrain from
    // saving. The test changes a path, a check box, a name, a rule and a colour, confirms some of
    // them in the record, and then looks for the old values.
    void cancelLeavesTheStore()
    {
        QTemporaryDir other;
        Config dialog;
        type(child<QLineEdit>(dialog, "epub_tmp_l"), other.path());
        QCOMPARE(settings().epub_tmp_dir, other.path());
        child<QCheckBox>(dialog, "html_rep")->click();
        type(child<QLineEdit>(dialog, "others_prs"), QStringLiteral("Rest"));
        type(child<QLineEdit>(dialog, "s1_re"), QStringLiteral("s/^The //"));
        // Takes the place of the colour picker, which would otherwise wait for a user. It ignores
        // the current colour and returns a fixed one.
        dialog.setColorChooser([](const QColor &, QWidget *) { return QColor(10, 20, 30); });
        child<QPushButton>(dialog, "reg_bg")->click();
        QCOMPARE(settings().reg_bg_color, QColor(10, 20, 30));
        QCOMPARE(child<QPushButton>(dialog, "reg_bg")->palette().color(QPalette::Button), QColor(10, 20, 30));
        // The typed rule has been compiled into the record as well, so Cancel must bring back the
        // compiled form along with the text.
        QVERIFY(!settings().s1_rule.isEmpty());

        QTest::mouseClick(child<QPushButton>(dialog, "cancel_b"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(stored("html_report").toBool(), false);
        QCOMPARE(stored("others_prsname").toString(), QStringLiteral("_Others_PRS"));
        QCOMPARE(settings().html_report, false);
        QCOMPARE(settings().others_prsname, QStringLiteral("_Others_PRS"));
        QCOMPARE(settings().reg_bg_color, QColor(255, 255, 255));
        QVERIFY(settings().s1_rule.isEmpty());
        // The expected directory is taken from the store rather than written out here, and the
        // next check makes sure that it is not the one typed above.
        QCOMPARE(settings().epub_tmp_dir, stored("epub_tmp_dir").toString());
        QVERIFY(settings().epub_tmp_dir != other.path());
    }

    void escapeCancels()
    {
        Config dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // conf_overwrite is on by default, so the click turns it off in the record. Finding it on
        // at the end shows that Escape went the way of Cancel and read the old value back.
        child<QCheckBox>(dialog, "conf_over")->click();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(settings().conf_overwrite);
    }

    void enterInAFieldPressesOk()
    {
        Config dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLineEdit *field = child<QLineEdit>(dialog, "hide_files");
        // A widget on a hidden page cannot take the focus, so the page is brought to the front
        // before setFocus.
        child<QTabWidget>(dialog, "tabs")->setCurrentIndex(1);
        field->setFocus();
        type(field, QStringLiteral("*.old"));
        // The line edit leaves Return to the dialog, which presses its default button; the
        // accepted result shows that this is OK.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(stored("hide_files").toString(), QStringLiteral("*.old"));
    }

    void commandLineWithoutOutputIsStoredEmpty()
    {
        Config dialog;
        QLabel *status = child<QLabel>(dialog, "fb2lrf_cmd_ok");
        QCOMPARE(status->text(), QStringLiteral("OK"));
        QCOMPARE(status->palette().color(QPalette::Active, QPalette::Window), kValid);
        // The text lacks %OUT, so the command is unusable. Saving replaces the default command
        // with an empty string and keeps neither the typed text nor the earlier valid one.
        type(child<QLineEdit>(dialog, "fb2lrf_cmd"), QStringLiteral("%FB2LRF %INP"));
        QCOMPARE(status->text(), QStringLiteral("NA"));
        QCOMPARE(status->palette().color(QPalette::Active, QPalette::Window), kInvalid);
        // Checked for the inactive group too, because the label must keep its colour when the
        // dialog is not the active window.
        QCOMPARE(status->palette().color(QPalette::Inactive, QPalette::Window), kInvalid);
        dialog.accept();
        QCOMPARE(stored("fb2lrf_cmd").toString(), QString());
    }

    // What a path field shows, whether OK may be pressed and what is stored.
    void pathFields_data()
    {
        QTest::addColumn<QString>("typed"); // "%PROG" an executable of the test, "%DEFAULT" the built-in one
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("existing program") << "%PROG" << "OK" << true;
        QTest::newRow("typed path that does not exist") << "/no/such/viewer" << "NA" << false;
        QTest::newRow("a directory is no program") << "/tmp" << "NA" << false;
        // ConfigCheck::executable rejects an empty path, as pathChecks shows. The dialog accepts
        // an empty field all the same, because there it means that no viewer is set.
        QTest::newRow("empty: none") << "" << "OK" << true;
        // The one case where status and button disagree: the field reports NA, yet OK stays
        // enabled, so the configuration can be saved on a machine without the default viewer.
        QTest::newRow("built-in default, not installed") << "%DEFAULT" << "NA" << true;
    }

    void pathFields()
    {
        QFETCH(QString, typed);
        QFETCH(QString, status);
        QFETCH(bool, okEnabled);
        QTemporaryDir dir;
        if (typed == "%PROG")
            typed = makeFile(dir, "viewer", QFile::ReadOwner | QFile::ExeOwner);
        if (typed == "%DEFAULT") {
            // A newly constructed Settings holds the built-in values, whatever the shared record
            // contains at this point.
            typed = Settings().fb2_viewer;
            // Where the default viewer is installed the status would be OK instead of NA, so the
            // row has nothing to show there.
            if (QFileInfo(typed).isExecutable())
                QSKIP("the built-in FB2 viewer is installed here");
        }
        Config dialog;
        QLineEdit *field = child<QLineEdit>(dialog, "fb2viewer_l");
        type(field, typed);
        QCOMPARE(child<QLabel>(dialog, "fb2_ok")->text(), status);
        QPushButton *ok = child<QPushButton>(dialog, "ok_b");
        QCOMPARE(ok->isEnabled(), okEnabled);
        if (!okEnabled) {
            QCOMPARE(child<QLabel>(dialog, "errstr")->text(),
                QStringLiteral("<b><font color=#ff0000>%1 does not exist or cannot be used</font></b>").arg(typed));
            // Cleared, the field means none and OK works again.
            type(field, QString());
            QVERIFY(ok->isEnabled());
            // The closing comparison now has to expect what the field holds after clearing, an
            // empty string.
            typed.clear();
        }
        dialog.accept();
        QCOMPARE(stored("fb2_viewer").toString(), typed);
    }

    void criteriaMustUseEachOnce()
    {
        Config dialog;
        QPushButton *ok = child<QPushButton>(dialog, "ok_b");
        QLabel *errstr = child<QLabel>(dialog, "errstr");
        // The defaults are author, title, date. Choosing author on level two makes it author,
        // author, date, which is invalid until level one moves to title and gives title, author,
        // date.
        child<QRadioButton>(dialog, "s2_a")->click();
        QVERIFY(!ok->isEnabled());
        QCOMPARE(ok->text(), QStringLiteral("Invalid"));
        // The colour is read from the Disabled group because the button is disabled at this
        // moment. Once it is enabled again, the Active group is the one to look at.
        QCOMPARE(ok->palette().color(QPalette::Disabled, QPalette::Button), kInvalid);
        QCOMPARE(errstr->text(),
            QStringLiteral("<b><font color=#ff0000>author/title/date/series should appear only once</font></b>"));
        child<QRadioButton>(dialog, "s1_t")->click();
        QVERIFY(ok->isEnabled());
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(ok->palette().color(QPalette::Active, QPalette::Button), kValid);
        QCOMPARE(errstr->text(), QString());
        dialog.accept();
        QCOMPARE(stored("sort1_title").toBool(), true);
        QCOMPARE(stored("sort2_author").toBool(), true);
        QCOMPARE(stored("sort1_author").toBool(), false);
    }

    // Series is a fourth choice on each level, with its replacement rule.
    void seriesLevel()
    {
        Config dialog;
        // Starting from author, title, date, the clicks give series, title, date, which is valid;
        // then series, series, date, which is not; and finally series, author, date, which is
        // stored.
        child<QRadioButton>(dialog, "s1_s")->click();
        QVERIFY(child<QPushButton>(dialog, "ok_b")->isEnabled());
        QVERIFY(child<QWidget>(dialog, "s1_re")->isEnabled());
        child<QRadioButton>(dialog, "s2_s")->click();
        QVERIFY(!child<QPushButton>(dialog, "ok_b")->isEnabled());
        child<QRadioButton>(dialog, "s2_a")->click();
        dialog.accept();
        QCOMPARE(stored("sort1_series").toBool(), true);
        QCOMPARE(stored("sort1_author").toBool(), false);
        QCOMPARE(stored("sort2_series").toBool(), false);
        QCOMPARE(stored("sort2_author").toBool(), true);
        // Loads the record again from the store, so that the criteria built from it prove the
        // saved flags and not those left over from editing.
        settings().loadSettings();
        QCOMPARE(SortCriteria::fromSettings(settings()).levels[0].key, SortCriteria::Series);
    }

    void dateLevelHasNoReplacement()
    {
        Config dialog;
        child<QRadioButton>(dialog, "s2_d")->click();
        for (const char *name : {"s2_l", "s2_re", "s2_cs", "s2_gr"})
            QVERIFY2(!child<QWidget>(dialog, name)->isEnabled(), name);
        // The default third level is date too, so its rule field is already disabled, while level
        // one sorts by author and keeps its field. The comparison therefore expects true for s1_re
        // and false for s3_re.
        for (const char *name : {"s1_re", "s3_re"})
            QCOMPARE(
                child<QWidget>(dialog, name)->isEnabled(), QLatin1String(name) == QLatin1String("s1_re"));
        // Title takes a replacement rule, so the fields of level two come back while level three
        // still sorts by date.
        child<QRadioButton>(dialog, "s2_t")->click();
        QVERIFY(child<QWidget>(dialog, "s2_re")->isEnabled());
        QVERIFY(!child<QWidget>(dialog, "s3_re")->isEnabled());
    }

    void badEnvironmentKeepsTheLastValidText()
    {
        Config dialog;
        QPlainTextEdit *env = child<QPlainTextEdit>(dialog, "fb2lrf_env");
        // setPlainText swaps the whole text in one step, so no half-typed line is checked on the
        // way, unlike with type().
        env->setPlainText(QStringLiteral("A=1\nB=2"));
        QCOMPARE(settings().fb2lrf_env, QStringLiteral("A=1\nB=2"));
        // The second line has no =, so the text is refused. It stays in the editor for correction
        // while the record keeps the last valid text, A=1 and B=2.
        env->setPlainText(QStringLiteral("A=1\nB"));
        QCOMPARE(child<QLabel>(dialog, "fb2lrf_env_ok")->text(), QStringLiteral("NA"));
        QVERIFY(!child<QPushButton>(dialog, "ok_b")->isEnabled());
        QVERIFY(
            child<QLabel>(dialog, "errstr")->text().contains(QStringLiteral("Invalid environment syntax")));
        QCOMPARE(settings().fb2lrf_env, QStringLiteral("A=1\nB=2"));

        // A valid rule typed afterwards does not let the bad line through.
        type(child<QLineEdit>(dialog, "dir_rules"), QStringLiteral("s/a/b/"));
        QVERIFY(!child<QPushButton>(dialog, "ok_b")->isEnabled());
        QVERIFY(
            child<QLabel>(dialog, "errstr")->text().contains(QStringLiteral("Invalid environment syntax")));
        // Correcting the faulty field itself is what enables OK again; the valid rule typed before
        // could not do that.
        env->setPlainText(QStringLiteral("A=1\nB=3"));
        QVERIFY(child<QPushButton>(dialog, "ok_b")->isEnabled());
    }

    void ruleChecks()
    {
        Config dialog;
        QLineEdit *rule = child<QLineEdit>(dialog, "dir_rules");
        QPushButton *ok = child<QPushButton>(dialog, "ok_b");
        QLabel *errstr = child<QLabel>(dialog, "errstr");
        // None of the prefixes typed on the way to this rule or the next is a valid rule, and the
        // first key replaces the selection without leaving the field empty. That is why the record
        // can still hold s/_/ / after both.
        type(rule, QStringLiteral("s/x/"));
        QVERIFY(!ok->isEnabled());
        QCOMPARE(settings().coll_names_replacement, QStringLiteral("s/_/ /"));
        type(rule, QStringLiteral("s/([a/b/"));
        QVERIFY(!ok->isEnabled());
        QVERIFY2(
            errstr->text().startsWith(QStringLiteral("<b><font color=#ff0000>")), qPrintable(errstr->text()));
        // The markup alone takes 34 characters, 23 before the message and 11 after it as in the
        // other messages, so more than 40 means that some text explains what is wrong.
        QVERIFY(errstr->text().size() > 40);
        QCOMPARE(settings().coll_names_replacement, QStringLiteral("s/_/ /"));
        type(rule, QString());
        QVERIFY(ok->isEnabled());
        QCOMPARE(settings().coll_names_replacement, QString());
        // An empty rule is valid and reaches the record as text and in compiled form, so no
        // replacement from the old rule lingers.
        QVERIFY(settings().coll_names_rule.isEmpty());
        QCOMPARE(errstr->text(), QString());
    }

    void dependentControls()
    {
        Config dialog;
        // tr_clear is on by default and locks the author and title boxes; they can be used only
        // after it is switched off.
        QCheckBox *clear = child<QCheckBox>(dialog, "tr_clear");
        QVERIFY(clear->isChecked());
        QVERIFY(!child<QCheckBox>(dialog, "tr_author")->isEnabled());
        QVERIFY(!child<QCheckBox>(dialog, "tr_title")->isEnabled());
        clear->click();
        QVERIFY(child<QCheckBox>(dialog, "tr_author")->isEnabled());
        QVERIFY(child<QCheckBox>(dialog, "tr_title")->isEnabled());

        QVERIFY(!child<QLineEdit>(dialog, "concat_s")->isEnabled());
        child<QCheckBox>(dialog, "concat")->click();
        QVERIFY(child<QLineEdit>(dialog, "concat_s")->isEnabled());
        QVERIFY(child<QLabel>(dialog, "concat_l")->isEnabled());

        // Creating the others directories is on by default, so one click turns it off, and the
        // labels and fields for their names are disabled with it.
        child<QCheckBox>(dialog, "others_s")->click();
        for (const char *name : {"others_lprs", "others_prs", "others_lsd", "others_sd"})
            QVERIFY2(!child<QWidget>(dialog, name)->isEnabled(), name);

        QVERIFY(!child<QCheckBox>(dialog, "coll_dummy")->isEnabled());
        // The coll_dummy box can be used only while coll_empty is ticked.
        child<QCheckBox>(dialog, "coll_empty")->click();
        QVERIFY(child<QCheckBox>(dialog, "coll_dummy")->isEnabled());

        dialog.accept();
        QCOMPARE(stored("translit_clear").toBool(), false);
        QCOMPARE(stored("concatenate").toBool(), true);
        QCOMPARE(stored("create_others").toBool(), false);
    }

    void f9ActionRenamesTheButton()
    {
        Config dialog;
        QSignalSpy spy(&dialog, &Config::f9ActionChanged);
        child<QRadioButton>(dialog, "f9_lrf")->click();
        QVERIFY(settings().f9_lrf);
        // Moving the choice toggles two radio buttons, the one switched on and the one switched
        // off, so the test asks for at least one signal and does not fix the number.
        QVERIFY(spy.count() >= 1);
        child<QRadioButton>(dialog, "f9_epub")->click();
        QVERIFY(!settings().f9_lrf);
    }

    void browseAndHelpBoxes()
    {
        QTemporaryDir dir;
        ScriptedPrompt prompt;
        // The dialog puts its questions to this prompt instead of opening real boxes, which would
        // block the test. The prompt is declared first so that it outlives the dialog holding its
        // address.
        Config dialog(nullptr, &prompt);
        // Answers are used up in order, and an invalid QVariant stands for a cancelled box. The
        // first browse click thus gets no directory and the second gets dir.path().
        prompt.answers << QVariant() << dir.path();
        child<QPushButton>(dialog, "fb2lrf_tmp_browse")->click(); // cancelled
        child<QPushButton>(dialog, "fb2lrf_tmp_browse")->click();
        QCOMPARE(child<QLineEdit>(dialog, "fb2lrf_tmp_l")->text(), dir.path());
        QCOMPARE(settings().fb2lrf_tmp_dir, dir.path());
        const QString viewer = makeFile(dir, "v", QFile::ReadOwner | QFile::ExeOwner);
        prompt.answers << viewer;
        child<QPushButton>(dialog, "lrfviewer_browse")->click();
        QCOMPARE(settings().lrf_viewer, viewer);
        child<QPushButton>(dialog, "dir_help")->click();
        // The cancelled box is recorded as well, so "dir" appears twice. The information box takes
        // no answer from the list: three answers served four boxes.
        QCOMPARE(prompt.kinds(), QStringList({"dir", "dir", "open", "information"}));
        QCOMPARE(prompt.titles(),
            QStringList({"Select FB2LRF temp. directory", "Select FB2LRF temp. directory",
                "Select LRF Viewer", "dir. name replacement"}));
        // The help text must contain the same group and back-reference rule that textChecks proves
        // to be valid.
        QVERIFY(prompt.boxes.last().text.contains(QStringLiteral("s/Title_([^)]*)/\\1/")));
        QVERIFY(prompt.boxes.last().text.contains(QStringLiteral("<a href=")));
    }

    void placeAndTabAreKept()
    {
        {
            Config dialog;
            // The size used when none is stored, which is the case here because init() cleared the
            // store.
            QCOMPARE(dialog.size(), QSize(669, 713));
            child<QTabWidget>(dialog, "tabs")->setCurrentIndex(6);
            dialog.resize(700, 650);
            dialog.accept();
        }
        Config again;
        QCOMPARE(again.size(), QSize(700, 650));
        QCOMPARE(child<QTabWidget>(again, "tabs")->currentIndex(), 6);
        QCOMPARE(stored("current_index").toInt(), 6);
    }

    void styleSheetEditor()
    {
        settings().EPUB_styles = QStringLiteral("p { color: red; }\n");
        // Saved at once so that record and store both begin with the red paragraph; later it shows
        // which of the two has changed.
        settings().saveSettings();
        Config dialog;
        child<QPushButton>(dialog, "epub_editstyles")->click();
        // The editor is a child of the dialog and does not block it: click() returns while the
        // editor is still open, so the test can go on to operate it.
        EditCSS *editor = dialog.findChild<EditCSS *>();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QPushButton *save = child<QPushButton>(*editor, "save");
        QPushButton *revertCurrent = child<QPushButton>(*editor, "revert_current");
        QCOMPARE(editor->editor()->toPlainText(), QStringLiteral("p { color: red; }\n"));
        QVERIFY(!save->isEnabled());
        QVERIFY(!revertCurrent->isEnabled());

        QTest::keyClicks(editor->editor(), QStringLiteral("x"));
        QVERIFY(save->isEnabled());
        // Reverting brings back the text the editor was opened with, and Save is disabled again
        // because there is nothing left to save.
        revertCurrent->click();
        QCOMPARE(editor->editor()->toPlainText(), QStringLiteral("p { color: red; }\n"));
        QVERIFY(!save->isEnabled());

        child<QPushButton>(*editor, "revert_default")->click();
        QVERIFY(save->isEnabled());
        // The editor is deleted after saving, so the plain pointer must not be used from here on.
        // QPointer turns null at the deletion, and QTRY_VERIFY keeps the event loop running until
        // that has happened.
        QPointer<EditCSS> guard(editor);
        save->click();
        QTRY_VERIFY(guard.isNull());
        // Save in the editor writes to the record alone, so for the moment the record holds the
        // default sheet while the store still has the red paragraph.
        QCOMPARE(settings().EPUB_styles, Settings::defaultStyleSheet());
        // Stored only by the dialog's OK.
        QCOMPARE(decodeStyleSheet(stored("EPUB_styles").toString()), QStringLiteral("p { color: red; }\n"));
        dialog.accept();
        // The style sheet is stored in encoded form, so it has to be decoded before it is compared
        // with plain text.
        QCOMPARE(decodeStyleSheet(stored("EPUB_styles").toString()), Settings::defaultStyleSheet());
    }

    void styleSheetEditorCancelChangesNothing()
    {
        Config dialog;
        child<QPushButton>(dialog, "epub_editstyles")->click();
        QPointer<EditCSS> editor = dialog.findChild<EditCSS *>();
        // Typing in the editor does not reach the record, unlike the dialog's own fields.
        // Cancelling therefore leaves the default sheet that init() put there.
        QTest::keyClicks(editor->editor(), QStringLiteral("junk"));
        child<QPushButton>(*editor, "cancel")->click();
        QTRY_VERIFY(editor.isNull());
        QCOMPARE(settings().EPUB_styles, Settings::defaultStyleSheet());
    }
};

// Supplies main() with an application object, which the widgets need. The class has Q_OBJECT in a
// source file, so its generated moc code is included below, after the class definition.
QTEST_MAIN(TestConfig)
#include "tst_config.moc"
