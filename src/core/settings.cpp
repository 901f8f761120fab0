/*
 * Keeps the configuration record and group "Config" of a QSettings store in step through one
 * table, whose entries hold the functions that reset, read, write and, for some types, check a
 * field. Loading, saving and resetting each walk that table. loadSettings reads the values before
 * it compiles the replacement rules from them; after a reset or a plain reload the caller has to
 * run compileRules for the rules to follow. Import and export copy stored keys and never touch the
 * record, so imported values reach it at the next load.
 */
#include "core/settings.h"
#include "core/inflate.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace {

// The reader's own fonts, by the names its firmware knows.
#define SHELFWISE_READER_FONTS \
    "@font-face {\n" \
    "    font-family: 'Swis721 BT';\n" \
    "    src: url(res:///opt/sony/ebook/FONT/tt0003m_.ttf);\n" \
    "}\n" \
    "@font-face {\n" \
    "    font-family: 'Dutch801 Rm BT';\n" \
    "    src: url(res:///opt/sony/ebook/FONT/tt0011m_.ttf);\n" \
    "}\n" \
    "@font-face {\n" \
    "    font-family: 'Courier10 Win95BT';\n" \
    "    src: url(res:///opt/sony/ebook/FONT/tt0419m_.ttf);\n" \
    "}\n"

// What the converter's own sheet leaves to the user: the reader's fonts.
// Sizes are the book's (in em, so the reader's font size setting scales
// them); a sheet here that names sizes in points overrides them.
// A generic family last: where the reader's face is missing (another
// reader, a viewer on a computer) the book still gets a sans-serif.
const char kDefaultStyles[] =
    "body {\n"
    "    font-family:  'Swis721 BT', sans-serif;\n"
    "}\n"
    SHELFWISE_READER_FONTS;

// The defaults of earlier versions: found stored, each is read as today's
// default, for it was never the user's choice. First the one with sizes in
// points, then the one without a generic family.
const char kPointsDefaultStyles[] =
    "body {\n"
    "    margin-right: 0px;\n"
    "    text-align:   justify;\n"
    "    font-family:  'Swis721 BT';\n"
    "}\n"
    "p.title-p {\n"
    "    margin:       0px 0px 0.5em 0px;\n"
    "    font-family:  'Swis721 BT';\n"
    "    font-size:    12pt;\n"
    "}\n"
    "p.p {\n"
    "    margin:       0px;\n"
    "    text-align:   justify;\n"
    "    font-family:  'Swis721 BT';\n"
    "    font-size:    10pt;\n"
    "}\n"
    "p.empty-line {\n"
    "    height:       1em;\n"
    "    margin:       0px;\n"
    "}\n"
    SHELFWISE_READER_FONTS;
// Like the one above, this must stay exactly as it was stored, or an old store would pass for the
// user's own choice. Both end in SHELFWISE_READER_FONTS, so a change to that macro changes them as
// well as today's default.
const char kNoGenericDefaultStyles[] =
    "body {\n"
    "    font-family:  'Swis721 BT';\n"
    "}\n"
    SHELFWISE_READER_FONTS;

// One entry per key of group "Config": how to reset, read and write its field.
struct Key
{
    // The functions keep this pointer, not a copy of the text, so it has to outlive the table;
    // string literals do.
    const char *name;
    std::function<void(Settings &)> reset;
    std::function<void(Settings &, const QSettings &)> read;
    std::function<void(const Settings &, QSettings &)> write;
    // Why an imported value cannot be taken; empty when it can. Keys of free
    // text take anything.
    std::function<QString(const QVariant &)> refuse = {};
};

Key boolKey(const char *name, bool Settings::*field, bool def)
{
    return {name, [=](Settings &s) { s.*field = def; },
            [=](Settings &s, const QSettings &st) { s.*field = st.value(QLatin1String(name), def).toBool(); },
            [=](const Settings &s, QSettings &st) { st.setValue(QLatin1String(name), s.*field); },
            [](const QVariant &v) {
                // A real bool becomes "true" or "false" as text, so it passes as well. Other words
                // must be stopped here because toBool reads a text as true unless it is empty, "0"
                // or "false": "no" would switch the setting on.
                const QString t = v.toString().trimmed().toLower();
                return t == QLatin1String("true") || t == QLatin1String("false") ? QString()
                                                                                  : QCoreApplication::translate("Settings", "not true or false");
            }};
}

// The range guards imports only; read takes the stored number as it is, and def stands in for a
// missing key, not for text that fails to convert, which reads as 0.
Key intKey(const char *name, int Settings::*field, int def, int min, int max)
{
    return {name, [=](Settings &s) { s.*field = def; },
            [=](Settings &s, const QSettings &st) { s.*field = st.value(QLatin1String(name), def).toInt(); },
            [=](const Settings &s, QSettings &st) { st.setValue(QLatin1String(name), s.*field); },
            [=](const QVariant &v) {
                bool ok = false;
                // A failed conversion also gives 0, which lies inside some ranges (fb2lrf_timeout
                // takes 0 to 1440), so ok has to tell the two apart.
                const int n = v.toString().trimmed().toInt(&ok);
                return ok && n >= min && n <= max
                    ? QString()
                    : QCoreApplication::translate("Settings", "not a whole number from %1 to %2").arg(min).arg(max);
            }};
}

// def refers to a string that is gone by the time the functions run; capturing by value gives each
// its own copy.
Key stringKey(const char *name, QString Settings::*field, const QString &def)
{
    return {name, [=](Settings &s) { s.*field = def; },
            [=](Settings &s, const QSettings &st) { s.*field = st.value(QLatin1String(name), def).toString(); },
            [=](const Settings &s, QSettings &st) { st.setValue(QLatin1String(name), s.*field); }};
}

Key colorKey(const char *name, QColor Settings::*field, int r, int g, int b)
{
    const QColor def(r, g, b);
    return {name, [=](Settings &s) { s.*field = def; },
            [=](Settings &s, const QSettings &st) {
                const QVariant v = st.value(QLatin1String(name), def);
                if (v.metaType().id() == QMetaType::QColor) {
                    s.*field = v.value<QColor>();
                } else if (v.canConvert<QColor>()) {
                    // A colour name such as "#ff0000"; anything else gives an invalid colour.
                    s.*field = v.value<QColor>();
                } else {
                    s.*field = QColor();
                }
            },
            [=](const Settings &s, QSettings &st) { st.setValue(QLatin1String(name), s.*field); },
            [](const QVariant &v) {
                // Import is stricter than reading: text that names no colour is refused, so the
                // colour already stored stays. A name such as "red" passes just as "#ff0000" does.
                return v.metaType().id() == QMetaType::QColor || QColor(v.toString()).isValid()
                    ? QString()
                    : QCoreApplication::translate("Settings", "not a colour");
            }};
}

// The record holds one text and the store a list: "A=1\nB=2" is written as the entries A=1 and B=2
// and joined with a newline when read.
Key envKey()
{
    const QString def = QStringLiteral("LANG=ru_RU.UTF-8\nLC_ALL=ru_RU.UTF-8");
    return {"fb2lrf_env", [=](Settings &s) { s.fb2lrf_env = def; },
            [=](Settings &s, const QSettings &st) {
                // A plain string reads as a one-entry list.
                s.fb2lrf_env = st.value(QStringLiteral("fb2lrf_env"), def.split(QLatin1Char('\n')))
                                   .toStringList()
                                   .join(QLatin1Char('\n'));
            },
            [=](const Settings &s, QSettings &st) {
                // Empty lines are dropped, so a trailing newline in the record does not become an
                // empty entry; the text read back can therefore differ from the one saved.
                st.setValue(QStringLiteral("fb2lrf_env"),
                            s.fb2lrf_env.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
            }};
}

Key stylesKey()
{
    return {"EPUB_styles", [](Settings &s) { s.EPUB_styles = Settings::defaultStyleSheet(); },
            [](Settings &s, const QSettings &st) {
                s.EPUB_styles = styleSheetFromStore(
                    st.value(QStringLiteral("EPUB_styles"), encodeStyleSheet(Settings::defaultStyleSheet()))
                        .toString());
            },
            [](const Settings &s, QSettings &st) {
                st.setValue(QStringLiteral("EPUB_styles"), encodeStyleSheet(s.EPUB_styles));
            }};
}

const std::vector<Key> &keys()
{
    // Built on the first call and shared afterwards. The Settings constructor walks this table, so
    // nothing here may call settings(): that would re-enter the initialisation of its static
    // instance.
    static const std::vector<Key> table = [] {
        using S = Settings;
        const QString tmp = Settings::defaultTempDir();
        // Each name is the key in the user's store: renaming one leaves the stored value unread
        // and the field at its default. A field without an entry here is not loaded or saved.
        return std::vector<Key>{
            boolKey("cmouse_selects", &S::cmouse_selects, true),
            boolKey("smouse_selects", &S::smouse_selects, true),
            boolKey("rmouse_selects", &S::rmouse_selects, true),
            boolKey("insert_selects", &S::insert_selects, true),
            boolKey("select_directories", &S::select_directories, true),
            stringKey("hide_files", &S::hide_files, QStringLiteral(".*,*.tmp")),
            boolKey("show_hidden", &S::show_hidden, false),
            stringKey("language", &S::language, QString()),
            colorKey("reg_fg_color", &S::reg_fg_color, 0, 0, 0),
            colorKey("reg_bg_color", &S::reg_bg_color, 255, 255, 255),
            colorKey("sel_fg_color", &S::sel_fg_color, 255, 0, 0),
            colorKey("sel_bg_color", &S::sel_bg_color, 255, 255, 255),
            colorKey("nf_reg_fg_color", &S::nf_reg_fg_color, 128, 128, 128),
            colorKey("nf_reg_bg_color", &S::nf_reg_bg_color, 196, 196, 196),
            colorKey("nf_sel_fg_color", &S::nf_sel_fg_color, 128, 0, 0),
            colorKey("nf_sel_bg_color", &S::nf_sel_bg_color, 196, 196, 196),
            colorKey("ord_changed_color", &S::ord_changed_color, 255, 128, 128),
            colorKey("ord_unchanged_color", &S::ord_unchanged_color, 128, 255, 128),
            stringKey("root_prs", &S::root_prs, QStringLiteral("database/media/books")),
            stringKey("root_sd", &S::root_sd, QStringLiteral("Sony Reader/database/media/books")),
            stringKey("root_prst", &S::root_prst, QStringLiteral("Sony_Reader/media/books")),
            boolKey("conf_non_empty_dirs", &S::conf_non_empty_dirs, true),
            boolKey("conf_overwrite", &S::conf_overwrite, true),
            boolKey("conf_exit", &S::conf_exit, true),
            intKey("conf_max_files", &S::conf_max_files, 100, 0, 65536),
            boolKey("html_report", &S::html_report, false),
            boolKey("log_disappears", &S::log_disappears, true),
            boolKey("collect_debug", &S::collect_debug, false),
            boolKey("f9_lrf", &S::f9_lrf, false),
            stringKey("fb2_pattern", &S::fb2_pattern, QStringLiteral("*.fb2,*.fb2.zip")),
            stringKey("epub_tmp_dir", &S::epub_tmp_dir, tmp),
            stylesKey(),
            stringKey("fb2lrf", &S::fb2lrf, QString()),
            stringKey("fb2lrf_cmd", &S::fb2lrf_cmd, QStringLiteral("%FB2LRF -p -x %INP %OUT")),
            stringKey("fb2lrf_styles_file", &S::fb2lrf_styles_file, QString()),
            stringKey("fb2lrf_tmp_dir", &S::fb2lrf_tmp_dir, tmp),
            boolKey("fb2lrf_usetmp", &S::fb2lrf_usetmp, true),
            boolKey("fb2lrf_show_on_error", &S::fb2lrf_show_on_error, false),
            boolKey("fb2lrf_show_cmd", &S::fb2lrf_show_cmd, true),
            boolKey("fb2lrf_override_env", &S::fb2lrf_override_env, true),
            envKey(),
            intKey("fb2lrf_timeout", &S::fb2lrf_timeout, 10, 0, 24 * 60),
            stringKey("fb2lrf_virt_drive", &S::fb2lrf_virt_drive, QString()),
#ifdef Q_OS_WIN
            stringKey("fb2_viewer", &S::fb2_viewer, QStringLiteral("C:\\Program Files\\FBReader\\FBReader.exe")),
            stringKey("lrf_viewer", &S::lrf_viewer, QStringLiteral("C:\\Program Files\\calibre\\lrfviewer.exe")),
#else
            stringKey("fb2_viewer", &S::fb2_viewer, QStringLiteral("/usr/bin/fbreader")),
            // calibre's old lrfviewer forks and dies unseen on Debian 12; its
            // e-book viewer reads LRF as well.
            stringKey("lrf_viewer", &S::lrf_viewer, QStringLiteral("/usr/bin/ebook-viewer")),
#endif
            stringKey("coll_names_replacement", &S::coll_names_replacement, QStringLiteral("s/_/ /")),
            boolKey("repl_casesensitive", &S::repl_casesensitive, true),
            boolKey("repl_greedy", &S::repl_greedy, true),
            boolKey("concatenate", &S::concatenate, false),
            stringKey("concatenate_separator", &S::concatenate_separator, QStringLiteral("/")),
            boolKey("create_others", &S::create_others, true),
            stringKey("others_prsname", &S::others_prsname, QStringLiteral("_Others_PRS")),
            stringKey("others_sdname", &S::others_sdname, QStringLiteral("_Others_PRS")),
            boolKey("enumerate_collections", &S::enumerate_collections, false),
            boolKey("create_empty_collections", &S::create_empty_collections, false),
            boolKey("dummy_books_in_empty_collections", &S::dummy_books_in_empty_collections, false),
            boolKey("keep_reader_collections", &S::keep_reader_collections, true),
            intKey("history_keep_count", &S::history_keep_count, 30, 1, 10000),
            intKey("history_keep_days", &S::history_keep_days, 90, 0, 100000),
            intKey("history_max_mb", &S::history_max_mb, 200, 1, 1000000),
            boolKey("translit_clear", &S::translit_clear, true),
            boolKey("translit_author", &S::translit_author, false),
            boolKey("translit_title", &S::translit_title, false),
            boolKey("sort_order_asc", &S::sort_order_asc, true),
            boolKey("sort1_author", &S::sort1_author, true),
            boolKey("sort1_title", &S::sort1_title, false),
            boolKey("sort1_date", &S::sort1_date, false),
            boolKey("sort1_series", &S::sort1_series, false),
            boolKey("sort2_author", &S::sort2_author, false),
            boolKey("sort2_title", &S::sort2_title, true),
            boolKey("sort2_date", &S::sort2_date, false),
            boolKey("sort2_series", &S::sort2_series, false),
            boolKey("sort3_author", &S::sort3_author, false),
            boolKey("sort3_title", &S::sort3_title, false),
            boolKey("sort3_date", &S::sort3_date, true),
            boolKey("sort3_series", &S::sort3_series, false),
            stringKey("s1_sort_replacement", &S::s1_sort_replacement, QString()),
            boolKey("s1_casesensitive", &S::s1_casesensitive, true),
            boolKey("s1_greedy", &S::s1_greedy, true),
            stringKey("s2_sort_replacement", &S::s2_sort_replacement, QString()),
            boolKey("s2_casesensitive", &S::s2_casesensitive, true),
            boolKey("s2_greedy", &S::s2_greedy, true),
            stringKey("s3_sort_replacement", &S::s3_sort_replacement, QString()),
            boolKey("s3_casesensitive", &S::s3_casesensitive, true),
            boolKey("s3_greedy", &S::s3_greedy, true),
        };
    }();
    return table;
}

void copyAllKeys(const QSettings &from, QSettings &to)
{
    // No group is open on either side, so keys come with their group, as in "Config/language", and
    // those outside "Config" are copied too.
    const QStringList all = from.allKeys();
    for (const QString &key : all)
        to.setValue(key, from.value(key));
    to.sync();
}

} // namespace

SettingsStore::SettingsStore()
    : QSettings(QStringLiteral("Tallowby"), QStringLiteral("shelfwise"))
{
}

Settings::Settings()
{
    // The table's defaults overwrite the initialisers in the class for the fields it lists, so a
    // default changed only there has no effect.
    resetSettingsToDefaults();
}

Settings &settings()
{
    static Settings instance;
    return instance;
}

QString Settings::defaultStyleSheet()
{
    return QString::fromUtf8(kDefaultStyles);
}

QString Settings::defaultTempDir()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\Temp");
#else
    return QDir::tempPath();
#endif
}

void Settings::resetSettingsToDefaults()
{
    for (const Key &k : keys())
        k.reset(*this);
    // The rules are emptied, not rebuilt: coll_names_replacement is back at "s/_/ /", but its rule
    // replaces nothing until compileRules runs. `loaded` keeps its value.
    coll_names_rule = s1_rule = s2_rule = s3_rule = ReplaceRule();
}

void Settings::reloadSettingValues()
{
    SettingsStore store;
    store.beginGroup(QStringLiteral("Config"));
    for (const Key &k : keys())
        k.read(*this, store);
}

void Settings::loadSettings()
{
    reloadSettingValues();
    compileRules();
    loaded = true;
}

void Settings::saveSettings() const
{
    SettingsStore store;
    store.beginGroup(QStringLiteral("Config"));
    // Writes every key, those still at their default included, so after a save a default changed
    // in the program no longer reaches that store. styleSheetFromStore makes up for this for the
    // two earlier style sheets.
    for (const Key &k : keys())
        k.write(*this, store);
}

void Settings::compileRules()
{
    // Case and greediness are compiled into the pattern, so a changed flag needs this call too. In
    // a fresh record the three sort texts are empty and do not parse, which leaves their rules
    // empty and without effect.
    compileRule(coll_names_rule, coll_names_replacement, repl_casesensitive, repl_greedy);
    compileRule(s1_rule, s1_sort_replacement, s1_casesensitive, s1_greedy);
    compileRule(s2_rule, s2_sort_replacement, s2_casesensitive, s2_greedy);
    compileRule(s3_rule, s3_sort_replacement, s3_casesensitive, s3_greedy);
}

QStringList Settings::importFrom(const QString &iniFile)
{
    const QSettings ini(iniFile, QSettings::IniFormat);
    SettingsStore store;
    QStringList refused;
    const QString config = QStringLiteral("Config/");
    for (const QString &key : ini.allKeys()) {
        const QVariant value = ini.value(key);
        // A key outside "Config" gets an empty name, matches no entry and is copied as it is;
        // "Config/conf_max_files" is looked up as conf_max_files.
        const QString name = key.startsWith(config) ? key.mid(config.size()) : QString();
        QString why;
        for (const Key &k : keys()) {
            // Calling an empty std::function throws, so an entry without a check is passed over
            // and its value taken.
            if (k.refuse && name == QLatin1String(k.name)) {
                why = k.refuse(value);
                break;
            }
        }
        // A refused key leaves the store's own value in place, and the rest of the file is still
        // imported. Untranslated, 70000 for conf_max_files gives "conf_max_files=70000: not a
        // whole number from 0 to 65536".
        if (why.isEmpty())
            store.setValue(key, value);
        else
            refused.append(QStringLiteral("%1=%2: %3").arg(name, value.toString(), why));
    }
    store.sync();
    return refused;
}

void Settings::exportTo(const QString &iniFile)
{
    // Exports what is stored, not what the record holds: changes not yet saved are left out, and a
    // store never saved to gives no defaults.
    const SettingsStore store;
    QSettings ini(iniFile, QSettings::IniFormat);
    copyAllKeys(store, ini);
}

QString encodeStyleSheet(const QString &text)
{
    // qCompress puts the length first, so a sheet of 26 bytes in UTF-8 begins with 0000001A. The
    // digits are ASCII, so the result passes through toLatin1 in decodeStyleSheet unchanged.
    return QString::fromLatin1(qCompress(text.toUtf8(), 9).toHex().toUpper());
}

QString styleSheetFromStore(const QString &stored)
{
    const QString sheet = decodeStyleSheet(stored);
    for (const char *previous : {kPointsDefaultStyles, kNoGenericDefaultStyles}) {
        // The whole text has to match, so a sheet with one character changed counts as the user's
        // own and is kept. The store itself is not rewritten until the next save.
        if (sheet == QLatin1String(previous))
            return Settings::defaultStyleSheet();
    }
    return sheet;
}

QString decodeStyleSheet(const QString &stored)
{
    const QByteArray latin = stored.toLatin1();
    QByteArray hex;
    hex.reserve(latin.size());
    for (char c : latin) {
        // Stops at the first other character, because fromHex would skip it and join the digits
        // after it. The cast is needed since isxdigit is undefined for negative values, which a
        // plain char above 0x7F can have.
        if (!isxdigit(static_cast<unsigned char>(c)))
            break;
        hex.append(c);
    }
    // fromHex pairs digits from the end, so an odd one left over would shift every byte: "789"
    // would give 07 89, while chopping gives 78.
    if (hex.size() % 2)
        hex.chop(1);
    // qCompress layout: the length as 4 big-endian bytes, then a zlib stream.
    // The length is not trusted (qUncompress would grow past it): a sheet
    // larger than any real one decodes to nothing.
    const QByteArray bytes = QByteArray::fromHex(hex);
    if (bytes.size() < 4)
        return QString();
    // Only the zlib stream after the length is passed on. The cap counts inflated UTF-8 bytes,
    // 1048576 of them, not characters.
    return QString::fromUtf8(inflateCapped(bytes.mid(4), maxStyleSheetBytes));
}
