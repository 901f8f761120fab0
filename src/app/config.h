#pragma once
// The configuration dialog: nine tabs that edit `Settings` in place as the
// user changes a control. OK stores the record, Cancel reads it back.

#include <QColor>
#include <QDialog>
#include <QMap>

#include <functional>
#include <memory>
#include <vector>

struct ReplaceRule;
struct Settings;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class UserPrompt;

class Config : public QDialog
{
    Q_OBJECT

public:
    // File choosers and the rule help go to `prompt` (not owned); without
    // one the standard dialogs are used.
    explicit Config(QWidget *parent = nullptr, UserPrompt *prompt = nullptr);
    ~Config() override;

    // The colour picker; tests replace the toolkit's dialog with their own.
    using ColorChooser = std::function<QColor(const QColor &current, QWidget *parent)>;
    void setColorChooser(ColorChooser chooser) { m_chooseColor = std::move(chooser); }

public Q_SLOTS:
    // OK: stores the record (and its compiled rules). Both store the
    // dialog's size and position first.
    void accept() override;
    // Cancel, Escape, the title bar: the record is read back from the store.
    void reject() override;

Q_SIGNALS:
    // The F9 action was switched; the main window renames its F9 button.
    void f9ActionChanged();

private:
    struct Criterion
    {
        QRadioButton *author, *title, *date, *series;
        QLabel *label;
        QLineEdit *rule;
        QCheckBox *caseSensitive, *greedy;
    };
    enum class PathKind { Executable, ReadableFile, Directory };

    // The form (config_form.cpp): one builder per tab.
    QWidget *buildGeneral1();
    QWidget *buildGeneral2();
    QWidget *buildColors();
    QWidget *buildExternalTools();
    QWidget *buildEbook();
    QWidget *buildCollections();
    QWidget *buildSort();
    QWidget *buildEpub();
    QWidget *buildFb2lrf1();
    QWidget *buildFb2lrf2();
    QGroupBox *group(QWidget *parent, const QString &title);

    // Controls bound to one field of `Settings`: each writes its field as
    // the user changes it and is filled from it by loadControls().
    QCheckBox *flag(QWidget *parent, const char *name, const QString &text, bool Settings::*field,
        std::function<void()> after = {});
    QRadioButton *choice(QWidget *parent, const char *name, const QString &text, bool Settings::*field,
        std::function<void()> after = {});
    QLineEdit *text(QWidget *parent, const char *name, QString Settings::*field);
    QPushButton *colorButton(QWidget *parent, const char *name, QColor Settings::*field);
    // A path field with its Browse button and status label, in a row of `box`.
    QLineEdit *pathRow(QGroupBox *box, const char *field, const char *browse, const char *status,
        QString Settings::*setting, PathKind kind, const QString &what);
    QLineEdit *ruleField(QWidget *parent, const char *name, int rule);
    QLabel *statusLabel(QWidget *parent, const char *name);

    void loadControls();
    void refreshDependentState();

    // Checks: each colours its own status; the rules, the environment and
    // the criteria also decide, together, whether OK may be pressed.
    void checkPath(QLineEdit *field, QLabel *status, QString Settings::*setting, PathKind kind);
    void checkCommandLine();
    void checkEnvironment();
    void checkRule(int rule, const QString &text);
    void checkCriteria();
    void setVerdict(const QString &check, bool valid, const QString &message = QString());
    void paintStatus(QLabel *label, bool valid);
    void paintOkButton(bool valid);

    void browse(QLineEdit *field, const QString &what, bool directory);
    void pickColor(QPushButton *button, QColor Settings::*field);
    void showRuleHelp();
    void editStyles();
    void updateDependentEnabling();

    UserPrompt &prompt();

    UserPrompt *m_prompt = nullptr; // not owned
    std::unique_ptr<UserPrompt> m_defaultPrompt; // file dialogs parented to the dialog
    ColorChooser m_chooseColor;
    std::vector<std::function<void()>> m_loaders; // fill each control from Settings
    QMap<QString, QString> m_problems; // failing check -> its message

    // Children of the dialog.
    QTabWidget *m_tabs = nullptr;
    QLabel *m_errstr = nullptr;
    QPushButton *m_ok = nullptr;
    QRadioButton *m_selFiles = nullptr, *m_f9Epub = nullptr, *m_sortDescending = nullptr;
    QCheckBox *m_concat = nullptr, *m_others = nullptr, *m_collEmpty = nullptr, *m_collDummy = nullptr;
    QCheckBox *m_trClear = nullptr, *m_trAuthor = nullptr, *m_trTitle = nullptr;
    QLabel *m_concatLabel = nullptr;
    QLineEdit *m_concatSeparator = nullptr;
    QList<QWidget *> m_othersControls;
    Criterion m_criteria[3] {};
    QLineEdit *m_fb2lrfCmd = nullptr;
    QLabel *m_fb2lrfCmdOk = nullptr;
    QPlainTextEdit *m_env = nullptr;
    QLabel *m_envOk = nullptr;
    // Path fields re-checked by refreshDependentState().
    struct PathField
    {
        QLineEdit *field;
        QLabel *status;
        QString Settings::*setting;
        PathKind kind;
    };
    QList<PathField> m_paths;
};
