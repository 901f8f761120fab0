/*
 * Runs the configuration dialog on the one shared Settings record, which the controls change while
 * the user edits. The tab builders connect the controls and register loaders; the constructor then
 * runs the loaders, which fill the controls from the record and thereby trigger the checks. Checks
 * write accepted values to the record and, through setVerdict(), gather the problems that keep OK
 * disabled. OK saves the record as it stands, while Cancel reloads it and fills the controls
 * again. Rules live in the record twice, as text and in compiled form, and both have to be kept in
 * step.
 */
#include "app/config.h"

#include "app/configchecks.h"
#include "app/editcss.h"
#include "core/settings.h"
#include "ui/messageboxprompt.h"
#include "ui/windowplace.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The settings group of this dialog: the open tab, the style sheet and the window's place are kept
// under it.
const QString kGroup = QStringLiteral("Config");
const QString kCurrentIndex = QStringLiteral("current_index");
const QColor kValid(128, 255, 128);
const QColor kInvalid(255, 128, 128);

// The message is escaped because the label shows rich text: a typed path containing "<" would
// otherwise be read as markup.
QString errorText(const QString &message)
{
    return QStringLiteral("<b><font color=#ff0000>%1</font></b>").arg(message.toHtmlEscaped());
}

// Rule 0 is the directory-to-collection rule, 1 to 3 are the sort levels. The index isn't checked,
// so callers must stay within 0..3.
ReplaceRule &compiledRule(int rule)
{
    Settings &s = settings();
    ReplaceRule *rules[] = {&s.coll_names_rule, &s.s1_rule, &s.s2_rule, &s.s3_rule};
    return *rules[rule];
}

// Same numbering as compiledRule(); the table in ruleField() has to keep this order too, or a
// field would show one rule and change another.
QString &ruleText(int rule)
{
    Settings &s = settings();
    QString *texts[]
        = {&s.coll_names_replacement, &s.s1_sort_replacement, &s.s2_sort_replacement, &s.s3_sort_replacement};
    return *texts[rule];
}

} // namespace

Config::Config(QWidget *parent, UserPrompt *prompt)
    : QDialog(parent)
    , m_prompt(prompt)
    , m_chooseColor(
          [](const QColor &current, QWidget *owner) { return QColorDialog::getColor(current, owner); })
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(tr("Shelfwise: configuration"));
    resize(669, 713);

    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    // Every tab in sight: the dialog is as wide as its tab bar needs.
    m_tabs->setUsesScrollButtons(false);
    // The builders only create, connect and register. Nothing may be checked yet, because the
    // error label and the OK button that setVerdict() paints are created further down.
    m_tabs->addTab(buildGeneral1(), tr("General 1"));
    m_tabs->addTab(buildGeneral2(), tr("General 2"));
    m_tabs->addTab(buildColors(), tr("Colors"));
    m_tabs->addTab(buildExternalTools(), tr("External tools"));
    m_tabs->addTab(buildEbook(), tr("eBook"));
    m_tabs->addTab(buildCollections(), tr("Collections"));
    m_tabs->addTab(buildSort(), tr("Sort"));
    m_tabs->addTab(buildEpub(), tr("EPUB"));
    m_tabs->addTab(buildFb2lrf1(), tr("FB2LRF 1"));
    m_tabs->addTab(buildFb2lrf2(), tr("FB2LRF 2"));
    layout->addWidget(m_tabs);

    m_errstr = new QLabel(this);
    m_errstr->setObjectName(QStringLiteral("errstr"));
    m_errstr->setTextFormat(Qt::RichText);
    m_errstr->setWordWrap(true);
    layout->addWidget(m_errstr);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("ok_b"));
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel_b"));
    for (QPushButton *b : {m_ok, cancel}) {
        QFont bold = b->font();
        bold.setBold(true);
        b->setFont(bold);
        buttons->addWidget(b);
    }
    // Enter presses OK wherever the focus is (except in the multi-line field).
    m_ok->setDefault(true);
    m_ok->setAutoFillBackground(true);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &Config::accept);
    connect(cancel, &QPushButton::clicked, this, &Config::reject);

    // A record that is already loaded is used as it is, so opening the dialog doesn't read the
    // settings again.
    Settings &s = settings();
    if (!s.loaded)
        s.loadSettings();
    // From here on the checks run, so the tabs, the error label and the OK button must exist.
    // Fields whose text doesn't change while loading send no signal; the two calls after it run
    // the checks for them.
    loadControls();
    checkCriteria();
    refreshDependentState();

    SettingsStore store;
    store.beginGroup(kGroup);
    // The stored index is clamped to the existing tabs: with ten tabs a stored 12 opens tab 9, the
    // last one.
    m_tabs->setCurrentIndex(qBound(0, store.value(kCurrentIndex, 0).toInt(), m_tabs->count() - 1));
    // The style sheet is only ever edited here: the store holds the truth.
    s.EPUB_styles = styleSheetFromStore(
        store.value(QStringLiteral("EPUB_styles"), encodeStyleSheet(Settings::defaultStyleSheet()))
            .toString());
    store.endGroup();
    restoreWindowPlace(this, kGroup);
}

// The open tab is remembered here rather than in accept() or reject(), so it is kept however the
// dialog goes away.
Config::~Config()
{
    SettingsStore store;
    store.beginGroup(kGroup);
    store.setValue(kCurrentIndex, m_tabs->currentIndex());
}

// The caller's prompt wins. Without one, a message box prompt is created at the first use and kept
// for later calls, so the returned reference stays valid as long as the dialog.
UserPrompt &Config::prompt()
{
    if (m_prompt)
        return *m_prompt;
    if (!m_defaultPrompt)
        m_defaultPrompt = std::make_unique<MessageBoxPrompt>(this);
    return *m_defaultPrompt;
}

// Nothing is collected from the controls here, as they have already written their fields. The OK
// button is disabled while a check fails, so pressing it can't save a record with an open problem.
void Config::accept()
{
    storeWindowPlace(this, kGroup);
    Settings &s = settings();
    s.saveSettings();
    // Case and greedy flags are only compiled in here, so that they take
    // effect without a restart.
    s.compileRules();
    QDialog::accept();
}

// The edits went straight into the shared record, so closing the dialog isn't enough to drop them:
// the values are read back, then the controls, the checks and the compiled rules follow in that
// order.
void Config::reject()
{
    storeWindowPlace(this, kGroup);
    Settings &s = settings();
    s.reloadSettingValues();
    // The controls (whose checks write the record) show the stored values
    // again before the checks run on them.
    loadControls();
    checkCriteria();
    refreshDependentState();
    // The rule checks compiled what was typed; that goes with the rest.
    s.compileRules();
    QDialog::reject();
}

// ------------------------------------------------------- filling the controls

void Config::loadControls()
{
    // Text fields run their checks as they are filled.
    for (const auto &load : m_loaders)
        load();
}

// Reads the record, not the check boxes, so a control that calls this must have written its field
// first; flag() keeps that order.
void Config::updateDependentEnabling()
{
    const Settings &s = settings();
    m_concatLabel->setEnabled(s.concatenate);
    m_concatSeparator->setEnabled(s.concatenate);
    for (QWidget *w : std::as_const(m_othersControls))
        w->setEnabled(s.create_others);
    m_collDummy->setEnabled(s.create_empty_collections);
    m_trAuthor->setEnabled(!s.translit_clear);
    m_trTitle->setEnabled(!s.translit_clear);
}

// Brings up to date what the loaders don't cover: the second radio button of a pair, greyed
// controls and the status labels. Criteria are not checked here; both callers do that themselves.
void Config::refreshDependentState()
{
    const Settings &s = settings();
    // These partner buttons have no field of their own and show the opposite of one. Checking the
    // partner is also what switches the bound button off, since Qt ignores setChecked(false) on
    // the checked button of an exclusive set.
    m_selFiles->setChecked(!s.select_directories);
    m_sortDescending->setChecked(!s.sort_order_asc);
    updateDependentEnabling();
    m_f9Epub->setChecked(!s.f9_lrf);
    // Sent without a user's click too, so that after Cancel the main window's button follows the
    // restored value.
    Q_EMIT f9ActionChanged();
    // Repeated for each path because setText() with an unchanged text emits no signal, which would
    // leave the status label unpainted.
    for (const PathField &p : std::as_const(m_paths))
        checkPath(p.field, p.status, p.setting, p.kind);
    checkCommandLine();
    checkEnvironment();
}

// ------------------------------------------------------------------- checks

void Config::paintStatus(QLabel *label, bool valid)
{
    // The label fills its background with the Window role, so that is the colour to change.
    QPalette pal = label->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        pal.setColor(g, QPalette::Window, valid ? kValid : kInvalid);
    label->setPalette(pal);
    label->setText(valid ? tr("OK") : tr("NA"));
}

void Config::paintOkButton(bool valid)
{
    QPalette pal = m_ok->palette();
    // Disabled is included, unlike in paintStatus(): an invalid state disables the button, and the
    // red has to show just then.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::Button, valid ? kValid : kInvalid);
    m_ok->setPalette(pal);
    m_ok->setText(valid ? tr("OK") : tr("Invalid"));
    m_ok->setEnabled(valid);
}

// OK stays disabled while any of these checks fails, not only the last one
// run: otherwise a valid rule typed after a bad environment line would let
// the bad line through.
void Config::setVerdict(const QString &check, bool valid, const QString &message)
{
    if (valid)
        m_problems.remove(check);
    else
        m_problems.insert(check, message);
    QString shown = valid ? QString() : message;
    for (auto it = m_problems.cbegin(); shown.isEmpty() && it != m_problems.cend(); ++it)
        shown = it.value();
    m_errstr->setText(shown.isEmpty() ? QString() : errorText(shown));
    paintOkButton(m_problems.isEmpty());
}

// Writes the path to its setting only when it is acceptable; otherwise the setting keeps the last
// accepted value while the field shows what was typed.
void Config::checkPath(QLineEdit *field, QLabel *status, QString Settings::*setting, PathKind kind)
{
    const QString path = field->text();
    bool valid = false;
    switch (kind) {
    case PathKind::Executable:
        valid = ConfigCheck::executable(path);
        break;
    case PathKind::ReadableFile:
        valid = ConfigCheck::readableFile(path);
        break;
    case PathKind::Directory:
        valid = ConfigCheck::directory(path);
        break;
    }
    // Empty means none. A built-in default that is not installed is kept (it
    // works once installed) and shows NA without blocking OK; a path the
    // user typed must exist, or OK stays red until it is mended or cleared.
    static const Settings defaults;
    const bool builtIn = !path.isEmpty() && path == defaults.*setting;
    const bool acceptable = valid || path.isEmpty() || builtIn;
    if (acceptable)
        settings().*setting = path;
    paintStatus(status, valid || path.isEmpty());
    // The object name makes the key unique, so one path field can't clear the problem of another.
    setVerdict(QStringLiteral("path:") + field->objectName(), acceptable,
        tr("%1 does not exist or cannot be used").arg(path));
}

// Reports no verdict, so an invalid command line shows NA without blocking OK. In that case an
// empty string goes into the record instead of the typed text.
void Config::checkCommandLine()
{
    const QString text = m_fb2lrfCmd->text();
    const bool valid = ConfigCheck::commandLine(text);
    settings().fb2lrf_cmd = valid ? text : QString();
    paintStatus(m_fb2lrfCmdOk, valid);
}

// An invalid text leaves the last valid environment in the record and blocks OK until it is
// corrected.
void Config::checkEnvironment()
{
    const QString text = m_env->toPlainText();
    const bool valid = ConfigCheck::environment(text);
    if (valid)
        settings().fb2lrf_env = text;
    paintStatus(m_envOk, valid);
    setVerdict(
        QStringLiteral("environment"), valid, tr("Invalid environment syntax: should be VAR=VALUE pair"));
}

// Splits the typed rule and updates both of its forms. The stored text changes only for an empty
// or a valid rule, while the compiled pattern also takes a bad expression; reject() compiles again
// from the restored texts.
void Config::checkRule(int rule, const QString &text)
{
    const ConfigCheck::RuleVerdict v = ConfigCheck::rule(text);
    ReplaceRule &compiled = compiledRule(rule);
    const QString check = QStringLiteral("rule%1").arg(rule);
    switch (v.kind) {
    case ConfigCheck::RuleVerdict::Empty:
        // A fresh rule drops the flags along with the pattern; accept() and reject() set them
        // again through compileRules().
        compiled = ReplaceRule();
        ruleText(rule).clear();
        setVerdict(check, true);
        break;
    case ConfigCheck::RuleVerdict::Valid:
    case ConfigCheck::RuleVerdict::BadExpression:
        // The compiled rule follows the text at once, keeping its flags.
        compiled.pattern.setPattern(v.regexp);
        compiled.replacement = v.replacement;
        if (v.kind == ConfigCheck::RuleVerdict::Valid) {
            ruleText(rule) = text;
            setVerdict(check, true);
        } else {
            setVerdict(check, false, v.error);
        }
        break;
    case ConfigCheck::RuleVerdict::Unparsable:
        // The stored text stays the last valid one.
        setVerdict(check, false, tr("A rule is written s/regexp/replacement/"));
        break;
    }
    // Rule 0 belongs to no sort level, so the criteria don't concern it.
    if (rule > 0 && v.kind != ConfigCheck::RuleVerdict::Unparsable
        && v.kind != ConfigCheck::RuleVerdict::BadExpression)
        checkCriteria();
}

// Turns the radio buttons of the three levels into numbers and has them checked for repeats.
// Author, title, date gives {0, 1, 2}; author on two levels gives a repeated 0 and is reported. A
// level with nothing chosen counts as -1.
void Config::checkCriteria()
{
    int levels[3];
    for (int i = 0; i < 3; ++i) {
        const Criterion &c = m_criteria[i];
        levels[i] = c.author->isChecked() ? 0
            : c.title->isChecked()        ? 1
            : c.date->isChecked()         ? 2
            : c.series->isChecked()       ? 3
                                          : -1;
        // A replacement applies to texts, not to dates.
        const bool text = levels[i] != 2;
        for (QWidget *w : {static_cast<QWidget *>(c.label), static_cast<QWidget *>(c.rule),
                 static_cast<QWidget *>(c.caseSensitive), static_cast<QWidget *>(c.greedy)})
            w->setEnabled(text);
    }
    setVerdict(QStringLiteral("criteria"), ConfigCheck::criteria(levels),
        tr("author/title/date/series should appear only once"));
}

// -------------------------------------------------------- buttons and boxes

void Config::browse(QLineEdit *field, const QString &what, bool directory)
{
    const QString title = tr("Select %1").arg(what);
    const QString chosen = directory ? prompt().existingDirectory(title, QString())
                                     : prompt().openFileName(title, QString(), QString());
    // The field's check decides what is stored.
    if (!chosen.isEmpty())
        field->setText(chosen);
}

// An invalid colour means the picker was cancelled. Otherwise the record and the button's palette
// are changed together, as no loader runs after this.
void Config::pickColor(QPushButton *button, QColor Settings::*field)
{
    const QColor chosen = m_chooseColor(settings().*field, this);
    if (!chosen.isValid())
        return;
    settings().*field = chosen;
    QPalette pal = button->palette();
    pal.setColor(QPalette::Button, chosen);
    button->setPalette(pal);
}

void Config::showRuleHelp()
{
    const QString first = tr(
        "<h3><center>\"Directory\" => \"collection name\" replacement</center></h3><p>If you leave this "
        "field empty collection names will exactly reflect corresponding directory names.</p><p>But you can "
        "replace some character from directory name to some other characters in collection names. The "
        "replacement syntax is:<br><br> <b>s/<font color=#0000FF>regexp</font>/<font "
        "color=#0000FF>replacement</font>/</b></p><p>Any character may be used as a delimiter instead of "
        "\"/\". The syntax of regular expression is pretty much perl/sed like, so I won't explain it here. "
        "The only difference is usage of <font color=#0000FF>\\1</font> like patterns as part of replacement "
        "string instead of <font color=#0000FF>$1</font></p><p>More about Qt regular expressions - ");
    // The link is put together outside the translated text, so a translation supplies only the
    // word shown, not the address.
    const QString link
        = QStringLiteral("<a href=\"https://doc.qt.io/qt-6/qregularexpression.html\">%1</a>").arg(tr("here"));
    const QString second
        = tr("</p>Examples:<br><b>s/_/ /</b> - Change every underscore symbol to "
             "space<br><b>s/Title_([^)]*)/\\1/</b> - Change Title_SOMETHING to SOMETHING<br>");
    prompt().information(tr("dir. name replacement"), first + link + second);
}

void Config::editStyles()
{
    // show() returns at once, so the editor stays open beside the dialog and this method doesn't
    // wait for a result.
    auto *editor = new EditCSS(this);
    editor->show();
}
