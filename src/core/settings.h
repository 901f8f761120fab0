#pragma once
// The program-wide configuration record (group "Config" of the settings store)
// and the operations that load, save, reset, import and export it.

#include "core/replacerule.h"

#include <QColor>
#include <QSettings>
#include <QString>

struct Settings
{
    // Marking
    bool cmouse_selects = true;
    bool smouse_selects = true;
    bool rmouse_selects = true;
    bool insert_selects = true;
    bool select_directories = true;
    QString hide_files;
    bool show_hidden = false; // entries hide_files matches are listed all the same (Ctrl+H)
    QString language; // of the window: empty for the system's, else "en" or "ru"; read at start

    // Panel colours
    QColor reg_fg_color, reg_bg_color, sel_fg_color, sel_bg_color;
    QColor nf_reg_fg_color, nf_reg_bg_color, nf_sel_fg_color, nf_sel_bg_color;
    QColor ord_changed_color, ord_unchanged_color;

    // Reader layout
    QString root_prs;
    QString root_sd;
    QString root_prst; // books root of a PRS-T storage (internal memory and card alike)

    // Confirmations and reports
    bool conf_non_empty_dirs = true;
    bool conf_overwrite = true;
    bool conf_exit = true;
    int conf_max_files = 100;
    bool html_report = false;
    bool log_disappears = true;
    bool collect_debug = false;

    // Conversion
    bool f9_lrf = false;
    QString fb2_pattern;
    QString epub_tmp_dir;
    QString EPUB_styles;
    QString fb2lrf;
    QString fb2lrf_cmd;
    QString fb2lrf_styles_file;
    QString fb2lrf_tmp_dir;
    bool fb2lrf_usetmp = true;
    bool fb2lrf_show_on_error = false;
    bool fb2lrf_show_cmd = true;
    bool fb2lrf_override_env = true;
    QString fb2lrf_env; // VAR=VALUE lines joined by '\n'
    int fb2lrf_timeout = 10; // whole minutes a run may take, 0 = no limit
    QString fb2lrf_virt_drive;
    QString fb2_viewer;
    QString lrf_viewer;

    // Collections
    QString coll_names_replacement;
    bool repl_casesensitive = true;
    bool repl_greedy = true;
    bool concatenate = false;
    QString concatenate_separator;
    bool create_others = true;
    QString others_prsname;
    QString others_sdname;
    bool enumerate_collections = false;
    bool create_empty_collections = false;
    bool dummy_books_in_empty_collections = false;
    // Collections the user made on the reader survive the update; off,
    // every collection without a folder goes.
    bool keep_reader_collections = true;
    // The history of the reader's databases on the computer, per storage.
    int history_keep_count = 30;
    int history_keep_days = 90;
    int history_max_mb = 200;
    bool translit_clear = true;
    bool translit_author = false;
    bool translit_title = false;

    // Sorting
    bool sort_order_asc = true;
    bool sort1_author = true, sort1_title = false, sort1_date = false, sort1_series = false;
    bool sort2_author = false, sort2_title = true, sort2_date = false, sort2_series = false;
    bool sort3_author = false, sort3_title = false, sort3_date = true, sort3_series = false;
    QString s1_sort_replacement;
    bool s1_casesensitive = true, s1_greedy = true;
    QString s2_sort_replacement;
    bool s2_casesensitive = true, s2_greedy = true;
    QString s3_sort_replacement;
    bool s3_casesensitive = true, s3_greedy = true;

    // Derived, rebuilt by compileRules()
    ReplaceRule coll_names_rule, s1_rule, s2_rule, s3_rule;
    bool loaded = false;

    Settings(); // every field at its default

    // Reads group "Config", then compiles the rules and sets `loaded`.
    void loadSettings();
    // Reads group "Config" only.
    void reloadSettingValues();
    void saveSettings() const;
    void resetSettingsToDefaults();
    void compileRules();

    // Copies every key of an INI file into the store (import) or of the store
    // into an INI file (export). Nothing is removed from the target first.
    // Import leaves out a configuration value of the wrong type or out of
    // range, and gives one line per key left out ("key=value: why").
    static QStringList importFrom(const QString &iniFile);
    static void exportTo(const QString &iniFile);

    static QString defaultStyleSheet();
    static QString defaultTempDir();
};

// The one record of the running program.
Settings &settings();

// The per-user store, opened with the program's organization and application
// names. Each user opens it afresh and lets it go at once.
class SettingsStore : public QSettings
{
public:
    SettingsStore();
};

QString encodeStyleSheet(const QString &text);
// Stored sheets that would inflate past this decode to an empty text.
constexpr qsizetype maxStyleSheetBytes = 1024 * 1024;
QString decodeStyleSheet(const QString &stored);
// The sheet a stored value holds, the default of earlier versions read as
// today's default.
QString styleSheetFromStore(const QString &stored);
