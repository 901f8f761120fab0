// The configuration dialog's tabs: every control with its object name, bound
// to its field of Settings.

#include "app/config.h"

#include "core/settings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Gives `w` the vertical layout that group() and place() look for. A tab or group box needs it
// before anything is added.
QVBoxLayout *column(QWidget *w)
{
    auto *l = new QVBoxLayout(w);
    return l;
}

// Stacks `w` in its group box. Controls that go into a row of their own are
// made without a parent and taken over by the row's layout.
void place(QWidget *parent, QWidget *w)
{
    // No parent means that the caller puts the control into a row itself.
    if (!parent)
        return;
    // Only box layouts are served; for a parent with another layout, or none, the control is
    // created but not placed.
    if (auto *box = qobject_cast<QBoxLayout *>(parent->layout()))
        box->addWidget(w);
}

// Unlike flag(), choice() and text(), this doesn't add the label to the parent's layout, even when
// a parent is given. The caller has to place it.
QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// `parent` must already have a layout, as it is used without a test; that is why the builders call
// column(tab) first. The returned box has a vertical layout, which the static_casts to QBoxLayout
// in the builders rely on.
QGroupBox *Config::group(QWidget *parent, const QString &title)
{
    auto *box = new QGroupBox(title, parent);
    column(box);
    parent->layout()->addWidget(box);
    return box;
}

QCheckBox *Config::flag(QWidget *parent, const char *name, const QString &text, bool Settings::*field,
    std::function<void()> after)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    place(parent, c);
    // clicked is sent for the user's action only, so setChecked() in the loader neither writes the
    // field nor runs `after`. The field is written before `after` runs, because callbacks such as
    // updateDependentEnabling() read the record.
    connect(c, &QCheckBox::clicked, this, [field, after](bool on) {
        settings().*field = on;
        if (after)
            after();
    });
    // Captures the control and the member pointer by value, so it can run again whenever the
    // record has been reloaded, as it does on Cancel.
    m_loaders.push_back([c, field] { c->setChecked(settings().*field); });
    return c;
}

// With a null `field` the button is neither stored nor loaded. That is for the second button of a
// pair, whose state refreshDependentState() derives from the first.
QRadioButton *Config::choice(QWidget *parent, const char *name, const QString &text, bool Settings::*field,
    std::function<void()> after)
{
    auto *r = new QRadioButton(text, parent);
    r->setObjectName(QLatin1String(name));
    place(parent, r);
    if (field) {
        // toggled, not clicked: a radio button that loses its mark because a neighbour was chosen
        // gets no click, yet its field must become false. Going from Title to Author therefore
        // writes two fields and runs `after` twice. Loading sends this signal too.
        connect(r, &QRadioButton::toggled, this, [field, after](bool on) {
            settings().*field = on;
            if (after)
                after();
        });
        m_loaders.push_back([r, field] { r->setChecked(settings().*field); });
    }
    return r;
}

// Stores the text as typed, with no check. A null `field` leaves storing to the caller, as
// ruleField() needs.
QLineEdit *Config::text(QWidget *parent, const char *name, QString Settings::*field)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    place(parent, e);
    if (field) {
        // textChanged also fires when the loader fills the field; it then writes back the value it
        // has just read.
        connect(e, &QLineEdit::textChanged, this, [field](const QString &t) { settings().*field = t; });
        m_loaders.push_back([e, field] { e->setText(settings().*field); });
    }
    return e;
}

// Returned unplaced, since the Colors tab puts the buttons into grids. The button's own background
// shows the current colour, so the loader and pickColor() both set the Button role of its palette.
QPushButton *Config::colorButton(QWidget *parent, const char *name, QColor Settings::*field)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoFillBackground(true);
    b->setMinimumWidth(60);
    connect(b, &QPushButton::clicked, this, [this, b, field] { pickColor(b, field); });
    m_loaders.push_back([b, field] {
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, settings().*field);
        b->setPalette(pal);
    });
    return b;
}

QLabel *Config::statusLabel(QWidget *parent, const char *name)
{
    QLabel *l = label(parent, name, QString());
    // Without this the Window colour set by paintStatus() wouldn't be visible. The label has no
    // text until the first check paints it.
    l->setAutoFillBackground(true);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(40);
    return l;
}

// Builds the row and ties its three controls together: typing runs checkPath(), and Browse only
// fills the field, so a chosen path passes the same check as a typed one.
QLineEdit *Config::pathRow(QGroupBox *box, const char *field, const char *browse, const char *status,
    QString Settings::*setting, PathKind kind, const QString &what)
{
    auto *row = new QHBoxLayout;
    auto *e = new QLineEdit(box);
    e->setObjectName(QLatin1String(field));
    auto *b = new QPushButton(tr("Browse"), box);
    b->setObjectName(QLatin1String(browse));
    QLabel *ok = statusLabel(box, status);
    row->addWidget(e, 1);
    row->addWidget(b);
    row->addWidget(ok);
    // The cast holds for boxes made by group(), which have a vertical box layout.
    static_cast<QBoxLayout *>(box->layout())->addLayout(row);

    // Captured by value, because the parameters and local pointers are gone when the signal
    // arrives. No field is written here; checkPath() decides about that.
    connect(e, &QLineEdit::textChanged, this, [=] { checkPath(e, ok, setting, kind); });
    // `this->` is needed, as the parameter `browse`, the button's object name, hides the method of
    // that name.
    connect(b, &QPushButton::clicked, this, [=] { this->browse(e, what, kind == PathKind::Directory); });
    m_loaders.push_back([e, setting] { e->setText(settings().*setting); });
    // Remembered so that refreshDependentState() can check the field again when loading didn't
    // change its text.
    m_paths.append({e, ok, setting, kind});
    return e;
}

QLineEdit *Config::ruleField(QWidget *parent, const char *name, int rule)
{
    // Passed without a field, so an unfinished rule isn't stored on each key press; checkRule()
    // stores the text once it is valid or empty.
    QLineEdit *e = text(parent, name, nullptr);
    connect(e, &QLineEdit::textChanged, this, [this, rule](const QString &t) { checkRule(rule, t); });
    // Indexed by rule number, 0 for directories and 1 to 3 for the sort levels, in the same order
    // as compiledRule() and ruleText() use.
    static QString Settings::*const fields[] = {&Settings::coll_names_replacement,
        &Settings::s1_sort_replacement, &Settings::s2_sort_replacement, &Settings::s3_sort_replacement};
    QString Settings::*field = fields[rule];
    // Filling the field emits textChanged when the text differs, so a restored rule goes through
    // checkRule() and clears a problem left by a rejected one.
    m_loaders.push_back([e, field] { e->setText(settings().*field); });
    return e;
}

// ----------------------------------------------------------------- the tabs

QWidget *Config::buildGeneral1()
{
    using S = Settings;
    // Created without a parent; addTab() in the constructor takes the page over.
    auto *tab = new QWidget;
    column(tab);
    QGroupBox *g = group(tab, tr("Selection with \"+\""));
    // One field serves the pair. Choosing "Select files only" unchecks this button, whose toggled
    // signal then writes false, so the other needs no connection. Both must share the same parent
    // for Qt to make them exclusive.
    choice(g, "sel_dirs", tr("Also select directories"), &S::select_directories);
    m_selFiles = choice(g, "sel_files", tr("Select files only"), nullptr);

    g = group(tab, tr("Selection mode"));
    flag(g, "rmouse_sel", tr("Right mouse button"), &S::rmouse_selects);
    flag(g, "insert_sel", tr("Insert key"), &S::insert_selects);
    flag(g, "cmouse_sel", tr("Ctrl/left mouse button selection"), &S::cmouse_selects);
    flag(g, "smouse_sel", tr("Shift/left mouse button selection"), &S::smouse_selects);

    g = group(tab, tr("Reports while copy/delete"));
    flag(g, "html_rep", tr("HTML report (fancy and slow)"), &S::html_report);

    g = group(tab, tr("Debug info"));
    flag(g, "collect_dbg", tr("Collect more debug information"), &S::collect_debug);

    g = group(tab, tr("Confirmations"));
    flag(g, "conf_dir", tr("Deleting non empty directories"), &S::conf_non_empty_dirs);
    flag(g, "conf_over", tr("Overwriting files"), &S::conf_overwrite);
    flag(g, "conf_exit", tr("Exit"), &S::conf_exit);
    auto *row = new QHBoxLayout;
    auto *max = new QSpinBox(g);
    max->setObjectName(QStringLiteral("conf_max"));
    // The spin box clamps what it is given, and the clamped value goes back to the record: a
    // stored 70000 is shown as 65536 and becomes 65536 in the settings.
    max->setRange(0, 65536);
    QLabel *maxLabel = label(g, "label", tr("Maximal files in conf. screen"));
    maxLabel->setBuddy(max);
    row->addWidget(max);
    row->addWidget(maxLabel, 1);
    static_cast<QBoxLayout *>(g->layout())->addLayout(row);
    connect(max, &QSpinBox::valueChanged, this, [](int v) { settings().conf_max_files = v; });
    // Spin boxes have no helper like flag() or text(), so each registers its own loader. Without
    // one, Cancel would leave the edited number on display.
    m_loaders.push_back([max] { max->setValue(settings().conf_max_files); });

    // The window's language may differ from the desktop's; the texts are
    // loaded once, before the window is built.
    g = group(tab, tr("Language"));
    auto *language = new QComboBox(g);
    language->setObjectName(QStringLiteral("language"));
    // The visible text is for the user, the second argument is what gets stored. The language
    // names are not translated, so that speakers can find their own in any window language.
    language->addItem(tr("As the system"), QString());
    language->addItem(QStringLiteral("English"), QStringLiteral("en"));
    language->addItem(QStringLiteral("Русский"), QStringLiteral("ru"));
    g->layout()->addWidget(language);
    g->layout()->addWidget(label(g, "language_note", tr("Takes effect at the next start of the program.")));
    // Connected only after the items are in: adding the first item makes it the current one, and
    // that would overwrite the stored language before the loader has read it.
    connect(language, &QComboBox::currentIndexChanged, this,
        [language](int index) { settings().language = language->itemData(index).toString(); });
    m_loaders.push_back([language] {
        const int index = language->findData(settings().language);
        // findData() gives -1 for a code that isn't in the list, and the first entry is shown
        // instead. On first loading that entry is already current, so no signal is sent and the
        // unknown code stays in the record until the user picks a language.
        language->setCurrentIndex(index < 0 ? 0 : index);
    });

    // The stretch takes the spare height, so the groups stay together at the top of the page.
    static_cast<QBoxLayout *>(tab->layout())->addStretch(1);
    return tab;
}

QWidget *Config::buildGeneral2()
{
    using S = Settings;
    auto *tab = new QWidget;
    column(tab);
    QGroupBox *g = group(tab, tr("Auxiliary windows behavior"));
    flag(g, "log_disapp", tr("Log (progress) window automatically disappears when everything is OK"),
        &S::log_disappears);

    g = group(tab, tr("F9 action"));
    // Has no field: f9_lrf is false when this one is chosen, and refreshDependentState() sets its
    // mark.
    m_f9Epub = choice(g, "f9_epub", tr("Convert to EPUB"), nullptr);
    // The signal goes out after the field is written, so a receiver that reads f9_lrf sees the new
    // choice. It fires in both directions, as choosing EPUB unchecks this button.
    choice(g, "f9_lrf", tr("Convert to LRF using FB2LRF utility"), &S::f9_lrf,
        [this] { Q_EMIT f9ActionChanged(); });

    g = group(tab, tr("Hide files"));
    g->setObjectName(QStringLiteral("Hidefiles"));
    text(g, "hide_files", &S::hide_files);

    static_cast<QBoxLayout *>(tab->layout())->addStretch(1);
    return tab;
}

QWidget *Config::buildColors()
{
    using S = Settings;
    auto *tab = new QWidget;
    column(tab);
    struct Row
    {
        const char *name;
        const char *caption;
        QColor S::*field;
    };
    // Taking the array by reference with its size makes the compiler refuse a table that hasn't
    // exactly four rows, which the loop below counts on.
    const auto panelGroup = [this, tab](const QString &title, const Row(&rows)[4]) {
        QGroupBox *g = group(tab, title);
        auto *grid = new QGridLayout;
        for (int i = 0; i < 4; ++i) {
            grid->addWidget(colorButton(g, rows[i].name, rows[i].field), i, 0);
            // QT_TR_NOOP only marks the captions in the static tables for translation; the
            // translation itself happens here, when the page is built.
            grid->addWidget(new QLabel(tr(rows[i].caption), g), i, 1);
        }
        grid->setColumnStretch(1, 1);
        static_cast<QBoxLayout *>(g->layout())->addLayout(grid);
    };
    // The two tables have the same captions and differ in the fields: this one holds the colours
    // of the active panel, the next the nf_ ones.
    static const Row active[4] = {{"reg_fg", QT_TR_NOOP("Regular foreground"), &S::reg_fg_color},
        {"reg_bg", QT_TR_NOOP("Regular background"), &S::reg_bg_color},
        {"sel_fg", QT_TR_NOOP("Selected foreground"), &S::sel_fg_color},
        {"sel_bg", QT_TR_NOOP("Selected background"), &S::sel_bg_color}};
    static const Row inactive[4] = {{"nf_reg_fg", QT_TR_NOOP("Regular foreground"), &S::nf_reg_fg_color},
        {"nf_reg_bg", QT_TR_NOOP("Regular background"), &S::nf_reg_bg_color},
        {"nf_sel_fg", QT_TR_NOOP("Selected foreground"), &S::nf_sel_fg_color},
        {"nf_sel_bg", QT_TR_NOOP("Selected background"), &S::nf_sel_bg_color}};
    panelGroup(tr("Active panel"), active);
    panelGroup(tr("Not active panel"), inactive);

    QGroupBox *g = group(tab, tr("Miscellaneous"));
    auto *grid = new QGridLayout;
    grid->addWidget(colorButton(g, "ord_unchanged", &S::ord_unchanged_color), 0, 0);
    grid->addWidget(new QLabel(tr("Saved order"), g), 0, 1);
    grid->addWidget(colorButton(g, "ord_changed", &S::ord_changed_color), 1, 0);
    grid->addWidget(new QLabel(tr("Not saved order"), g), 1, 1);
    grid->setColumnStretch(1, 1);
    static_cast<QBoxLayout *>(g->layout())->addLayout(grid);

    static_cast<QBoxLayout *>(tab->layout())->addStretch(1);
    return tab;
}

QWidget *Config::buildExternalTools()
{
    auto *tab = new QWidget;
    column(tab);
    // The last argument only names the thing in the title of the file chooser; "FB2 Viewer" gives
    // "Select FB2 Viewer".
    pathRow(group(tab, tr("FB2 viewer")), "fb2viewer_l", "fb2viewer_browse", "fb2_ok", &Settings::fb2_viewer,
        PathKind::Executable, tr("FB2 Viewer"));
    pathRow(group(tab, tr("LRF viewer")), "lrfviewer_l", "lrfviewer_browse", "lrf_ok", &Settings::lrf_viewer,
        PathKind::Executable, tr("LRF Viewer"));
    QGroupBox *g = group(tab, tr("FB2LRF converter"));
    auto *limitRow = new QHBoxLayout;
    auto *limit = new QSpinBox(g);
    limit->setObjectName(QStringLiteral("fb2lrf_timeout"));
    // Minutes, up to 24 * 60 = 1440, which is one day.
    limit->setRange(0, 24 * 60);
    limit->setSuffix(tr(" min"));
    // Qt shows this text in place of the number at the minimum of the range, so 0 reads "no
    // limit". Raising the minimum would attach the text to a real limit.
    limit->setSpecialValueText(tr("no limit"));
    QLabel *limitLabel = label(g, "fb2lrf_timeout_l", tr("Stop FB2LRF when one book takes longer than"));
    limitLabel->setBuddy(limit);
    limitRow->addWidget(limitLabel, 1);
    limitRow->addWidget(limit);
    static_cast<QBoxLayout *>(g->layout())->addLayout(limitRow);
    connect(limit, &QSpinBox::valueChanged, this, [](int v) { settings().fb2lrf_timeout = v; });
    m_loaders.push_back([limit] { limit->setValue(settings().fb2lrf_timeout); });
    static_cast<QBoxLayout *>(tab->layout())->addStretch(1);
    return tab;
}

QWidget *Config::buildEbook()
{
    using S = Settings;
    auto *tab = new QWidget;
    column(tab);
    QGroupBox *g = group(tab, tr("Directory -> Collection name replacement rule"));
    auto *row = new QHBoxLayout;
    // Made without a parent; adding the row to the box's layout below gives it to the group box.
    QLineEdit *rule = ruleField(nullptr, "dir_rules", 0);
    auto *help = new QPushButton(tr("Help"), g);
    help->setObjectName(QStringLiteral("dir_help"));
    connect(help, &QPushButton::clicked, this, &Config::showRuleHelp);
    row->addWidget(rule, 1);
    row->addWidget(help);
    static_cast<QBoxLayout *>(g->layout())->addLayout(row);
    // These two only write their flags. The compiled rule takes them over when OK or Cancel calls
    // compileRules(), not while the box is being clicked.
    flag(g, "dir_case", tr("Case sensitive"), &S::repl_casesensitive);
    flag(g, "dir_greedy", tr("Greedy"), &S::repl_greedy);

    g = group(tab, tr("FB2 file matching patterns"));
    text(g, "fb2_patt", &S::fb2_pattern);

    g = group(tab, tr("UTF 8 / Latin1 transliteration"));
    // Clearing excludes the two options below: they are greyed while this is on, but keep their
    // stored values.
    m_trClear = flag(g, "tr_clear", tr("Clear old transliteration"), &S::translit_clear,
        [this] { updateDependentEnabling(); });
    m_trAuthor = flag(g, "tr_author", tr("First letter of author"), &S::translit_author);
    m_trTitle = flag(g, "tr_title", tr("Title"), &S::translit_title);

    static_cast<QBoxLayout *>(tab->layout())->addStretch(1);
    return tab;
}

QWidget *Config::buildCollections()
{
    using S = Settings;
    auto *tab = new QWidget;
    column(tab);
    // Plain text fields: a root directory typed here is stored without a test for existence, so it
    // neither shows a status nor blocks OK.
    text(group(tab, tr("eBook reader root directory")), "root_prs", &S::root_prs);
    text(group(tab, tr("SD card root directory")), "root_sd", &S::root_sd);
    text(group(tab, tr("PRS-T books directory (internal memory and SD card)")), "root_prst", &S::root_prst);

    QGroupBox *g = group(tab, tr("Concatenate nested directory names to collection name"));
    auto *row = new QHBoxLayout;
    static_cast<QBoxLayout *>(g->layout())->addLayout(row);
    m_concat
        = flag(nullptr, "concat", tr("Concatenate"), &S::concatenate, [this] { updateDependentEnabling(); });
    // Has the group box as its parent from the start, but still needs row->addWidget(), since
    // label() places nothing.
    m_concatLabel = label(g, "concat_l", tr("Separator:"));
    m_concatSeparator = text(nullptr, "concat_s", &S::concatenate_separator);
    m_concatLabel->setBuddy(m_concatSeparator);
    row->addWidget(m_concat);
    row->addStretch(1);
    row->addWidget(m_concatLabel);
    row->addWidget(m_concatSeparator);

    g = group(tab, tr("Collection for rest of books, which are not part of any other collection"));
    m_others = flag(g, "others_s", tr("Create such collections"), &S::create_others,
        [this] { updateDependentEnabling(); });
    auto *grid = new QGridLayout;
    QLabel *prsLabel = label(g, "others_lprs", tr("PRS650:"));
    // The fields go into a grid, so they are made without a parent; place() would otherwise stack
    // them in the box as well.
    QLineEdit *prs = text(nullptr, "others_prs", &S::others_prsname);
    QLabel *sdLabel = label(g, "others_lsd", tr("SD card:"));
    QLineEdit *sd = text(nullptr, "others_sd", &S::others_sdname);
    prsLabel->setBuddy(prs);
    sdLabel->setBuddy(sd);
    grid->addWidget(prsLabel, 0, 0);
    grid->addWidget(prs, 0, 1);
    grid->addWidget(sdLabel, 1, 0);
    grid->addWidget(sd, 1, 1);
    static_cast<QBoxLayout *>(g->layout())->addLayout(grid);
    // The labels are listed with their fields so that the whole block is greyed when no such
    // collections are created.
    m_othersControls = {prsLabel, prs, sdLabel, sd};

    g = group(tab, tr("Miscellaneous"));
    flag(g, "coll_enum", tr("Enumerate collections"), &S::enumerate_collections);
    // The dummy book option below makes sense only with this one, so it is greyed while this is
    // off.
    m_collEmpty = flag(g, "coll_empty", tr("Create empty collections"), &S::create_empty_collections,
        [this] { updateDependentEnabling(); });
    m_collDummy = flag(
        g, "coll_dummy", tr("Insert dummy book to empty collections"), &S::dummy_books_in_empty_collections);
    flag(g, "coll_keep", tr("Keep collections made on the reader"), &S::keep_reader_collections);

    // The copies of the reader's database kept on this computer before each write.
    g = group(tab, tr("History of the reader's database on this computer"));
    auto *limits = new QGridLayout;
    struct Limit
    {
        const char *name;
        QString text;
        QString suffix;
        int Settings::*field;
        int min, max;
    };
    // Not static, unlike the tables of the Colors tab: its texts are translated on the spot, and
    // local types with QString members are filled anew for each dialog.
    const Limit rows[] = {
        {"history_count", tr("Keep the last copies:"), QString(), &S::history_keep_count, 1, 10000},
        {"history_days", tr("and every copy younger than:"), tr(" days"), &S::history_keep_days, 0, 100000},
        {"history_mb", tr("but at most, per storage:"), tr(" MB"), &S::history_max_mb, 1, 1000000},
    };
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Limit &l = rows[i];
        auto *spin = new QSpinBox(g);
        spin->setObjectName(QLatin1String(l.name));
        // The range is set before the signal is connected. A new spin box holds 0, so a minimum of
        // 1 moves it to 1, and with the connection in place that 1 would overwrite the stored
        // value before it was loaded.
        spin->setRange(l.min, l.max);
        spin->setSuffix(l.suffix);
        // The label is named after its spin box: "history_count" gives "history_count_l".
        const QByteArray labelName = QByteArray(l.name) + "_l";
        QLabel *text = label(g, labelName.constData(), l.text);
        text->setBuddy(spin);
        limits->addWidget(text, i, 0);
        limits->addWidget(spin, i, 1);
        // Copied out of the row, because `rows` is local to this method while the two lambdas
        // below live on with the dialog.
        const auto field = l.field;
        connect(spin, &QSpinBox::valueChanged, this, [field](int v) { settings().*field = v; });
        m_loaders.push_back([spin, field] { spin->setValue(settings().*field); });
    }
    static_cast<QBoxLayout *>(g->layout())->addLayout(limits);

    static_cast<QBoxLayout *>(tab->layout())->addStretch(1);
    return tab;
}

QWidget *Config::buildSort()
{
    using S = Settings;
    auto *tab = new QWidget;
    column(tab);
    QGroupBox *g = group(tab, tr("Sort order"));
    auto *orderRow = new QHBoxLayout;
    // Only ascending has a field; the mark of the other button is derived from it in
    // refreshDependentState().
    QRadioButton *asc = choice(nullptr, "sorder_a", tr("Ascending"), &S::sort_order_asc);
    m_sortDescending = choice(nullptr, "sorder_d", tr("Descending"), nullptr);
    orderRow->addWidget(asc);
    orderRow->addWidget(m_sortDescending);
    orderRow->addStretch(1);
    static_cast<QBoxLayout *>(g->layout())->addLayout(orderRow);

    static const char *const titles[3] = {QT_TR_NOOP("First sort criterion"),
        QT_TR_NOOP("Second sort criterion"), QT_TR_NOOP("Third sort criterion")};
    // Ties together the fields of one level, so that a single loop can build the three groups. A
    // row that mixes levels would compile and quietly store one level's choice in another.
    struct LevelFields
    {
        bool S::*author, S::*title, S::*date, S::*series, S::*caseSensitive, S::*greedy;
    };
    static const LevelFields fields[3] = {
        {&S::sort1_author, &S::sort1_title, &S::sort1_date, &S::sort1_series, &S::s1_casesensitive, &S::s1_greedy},
        {&S::sort2_author, &S::sort2_title, &S::sort2_date, &S::sort2_series, &S::s2_casesensitive, &S::s2_greedy},
        {&S::sort3_author, &S::sort3_title, &S::sort3_date, &S::sort3_series, &S::s3_casesensitive, &S::s3_greedy}};
    for (int i = 0; i < 3; ++i) {
        // Gives the prefix of the object names: for i = 0 it is "s1_", so the author button
        // becomes "s1_a" and the rule field "s1_re".
        const QByteArray p = "s" + QByteArray::number(i + 1) + "_";
        // Returns an owned byte array. The temporary lives until the end of the calling statement,
        // long enough for the helpers, which copy the name.
        const auto name = [&p](const char *suffix) { return QByteArray(p + suffix); };
        g = group(tab, tr(titles[i]));
        // A reference, so the assignments below fill the member. checkCriteria() reads the buttons
        // of all three levels, which is why no button may be checked before this loop is finished.
        Criterion &c = m_criteria[i];
        const auto check = [this] { checkCriteria(); };
        auto *radios = new QHBoxLayout;
        // Parentless at first, the four buttons move into this level's group box with their row.
        // Qt makes radio buttons exclusive among siblings, so each level has its own choice; a
        // repeat across levels is left for checkCriteria() to find.
        c.author = choice(nullptr, name("a").constData(), tr("Author"), fields[i].author, check);
        c.title = choice(nullptr, name("t").constData(), tr("Title"), fields[i].title, check);
        c.date = choice(nullptr, name("d").constData(), tr("Date"), fields[i].date, check);
        c.series = choice(nullptr, name("s").constData(), tr("Series"), fields[i].series, check);
        c.series->setToolTip(tr("The series the book file names, then the book's number in it; "
                                "books without a series come last"));
        radios->addWidget(c.author);
        radios->addWidget(c.title);
        radios->addWidget(c.date);
        radios->addWidget(c.series);
        radios->addStretch(1);
        static_cast<QBoxLayout *>(g->layout())->addLayout(radios);
        auto *ruleRow = new QHBoxLayout;
        c.label = label(g, name("l").constData(), tr("Replace for sort regular expression"));
        // Rule 0 is the directory rule, hence i + 1: the first level edits rule 1.
        c.rule = ruleField(nullptr, name("re").constData(), i + 1);
        c.label->setBuddy(c.rule);
        // Kept in the criterion together with the label, the rule and the greedy box, as
        // checkCriteria() greys the four when the level sorts by date.
        c.caseSensitive
            = flag(nullptr, name("cs").constData(), tr("Case sensitive"), fields[i].caseSensitive);
        c.greedy = flag(nullptr, name("gr").constData(), tr("Greedy"), fields[i].greedy);
        ruleRow->addWidget(c.label);
        ruleRow->addWidget(c.rule, 1);
        ruleRow->addWidget(c.caseSensitive);
        ruleRow->addWidget(c.greedy);
        static_cast<QBoxLayout *>(g->layout())->addLayout(ruleRow);
    }
    static_cast<QBoxLayout *>(tab->layout())->addStretch(1);
    return tab;
}

QWidget *Config::buildEpub()
{
    auto *tab = new QWidget;
    column(tab);
    QGroupBox *g = group(tab, tr("EPUB Styles"));
    auto *edit = new QPushButton(tr("Edit default styles"), g);
    edit->setObjectName(QStringLiteral("epub_editstyles"));
    connect(edit, &QPushButton::clicked, this, &Config::editStyles);
    auto *row = new QHBoxLayout;
    row->addWidget(edit);
    row->addStretch(1);
    static_cast<QBoxLayout *>(g->layout())->addLayout(row);

    // PathKind::Directory does two things: it selects the directory check and makes Browse open a
    // directory chooser instead of a file chooser.
    pathRow(group(tab, tr("Temporary directory for EPUB creation")), "epub_tmp_l", "epub_tmp_browse",
        "epub_tmp_ok", &Settings::epub_tmp_dir, PathKind::Directory, tr("EPUB temp. directory"));
    static_cast<QBoxLayout *>(tab->layout())->addStretch(1);
    return tab;
}

QWidget *Config::buildFb2lrf1()
{
    auto *tab = new QWidget;
    column(tab);
    pathRow(group(tab, tr("FB2LRF converter")), "fb2lrf_l", "fb2lrf_browse", "fb2lrf_ok", &Settings::fb2lrf,
        PathKind::Executable, tr("FB2LRF converter"));
    // A styles file is read, not run, so it is checked for readability rather than as an
    // executable.
    pathRow(group(tab, tr("FB2LRF styles file")), "fb2styles_l", "fb2styles_browse", "fb2styles_ok",
        &Settings::fb2lrf_styles_file, PathKind::ReadableFile, tr("FB2LRF styles file"));
    QGroupBox *g = group(tab, tr("Temporary directory for LRF creation"));
    pathRow(g, "fb2lrf_tmp_l", "fb2lrf_tmp_browse", "fb2lrf_tmp_ok", &Settings::fb2lrf_tmp_dir,
        PathKind::Directory, tr("FB2LRF temp. directory"));
    flag(g, "fb2lrf_utmp", tr("Use the directory for resulting LRF, then copy them to destination"),
        &Settings::fb2lrf_usetmp);

    g = group(tab, tr("FB2LRF command line"));
    g->setObjectName(QStringLiteral("Hidefiles_2"));
    auto *row = new QHBoxLayout;
    // Built by hand, not with text(), because the typed line mustn't go straight into the record:
    // checkCommandLine() decides what is stored.
    m_fb2lrfCmd = new QLineEdit(g);
    m_fb2lrfCmd->setObjectName(QStringLiteral("fb2lrf_cmd"));
    m_fb2lrfCmdOk = statusLabel(g, "fb2lrf_cmd_ok");
    row->addWidget(m_fb2lrfCmd, 1);
    row->addWidget(m_fb2lrfCmdOk);
    static_cast<QBoxLayout *>(g->layout())->addLayout(row);
    connect(m_fb2lrfCmd, &QLineEdit::textChanged, this, &Config::checkCommandLine);
    // Captures `this` and reads the member when it runs, by which time the field has been created.
    m_loaders.push_back([this] { m_fb2lrfCmd->setText(settings().fb2lrf_cmd); });
    for (const QString &help : {tr("%FB2LRF will be replaced by FB2LRF executable file"),
             tr("%STYLES will be replaced by styles file"), tr("%TEMP will be replaced by temp. directory"),
             tr("%INP will be replaced by input file"), tr("%OUT will be replaced by output file")})
        place(g, new QLabel(help, g));

    static_cast<QBoxLayout *>(tab->layout())->addStretch(1);
    return tab;
}

QWidget *Config::buildFb2lrf2()
{
    using S = Settings;
    auto *tab = new QWidget;
    column(tab);
    QGroupBox *g = group(tab, tr("Show FB2LRF details"));
    flag(g, "fb2lrf_serr", tr("Show FB2LRF output only on error"), &S::fb2lrf_show_on_error);
    flag(g, "fb2lrf_scmd", tr("Show FB2LRF command line"), &S::fb2lrf_show_cmd);

    // Mapping paths into a Wine drive only matters for a Windows converter
    // run under Wine; kept visible, as the stored value is, but not editable.
    g = group(tab, tr("Wine virtual drives mapping"));
    g->setObjectName(QStringLiteral("Wine_box1"));
    place(g, label(g, "label_7", tr("Wine virtual drive (path) which maps to / directory")));
    // The loader still fills this field although its group is disabled below; disabling stops the
    // user's input, not setText().
    text(g, "fb2lrf_drv", &S::fb2lrf_virt_drive);
    g->setEnabled(false);

    g = group(tab, tr("Environment for FB2LRF"));
    m_env = new QPlainTextEdit(g);
    m_env->setObjectName(QStringLiteral("fb2lrf_env"));
    // Tab moves on to the next control instead of inserting a tab character, so the keyboard can
    // leave this multi-line field.
    m_env->setTabChangesFocus(true);
    place(g, m_env);
    auto *row = new QHBoxLayout;
    QCheckBox *override = flag(nullptr, "fb2lrf_ovr", tr("Override existing"), &S::fb2lrf_override_env);
    m_envOk = statusLabel(g, "fb2lrf_env_ok");
    row->addWidget(override);
    row->addStretch(1);
    row->addWidget(m_envOk);
    static_cast<QBoxLayout *>(g->layout())->addLayout(row);
    // Connected after the status label has been created, because the check paints that label. The
    // signal carries no text, so checkEnvironment() reads the editor itself.
    connect(m_env, &QPlainTextEdit::textChanged, this, &Config::checkEnvironment);
    m_loaders.push_back([this] { m_env->setPlainText(settings().fb2lrf_env); });

    // No stretch at the end, unlike on the other tabs: the environment editor may take the spare
    // height.
    return tab;
}
