/*
 * Shows the program's keys as a two-column table. The rows live in kRows as untranslated source
 * texts; text() translates and escapes them and joins them into HTML, which the dialog's
 * constructor puts into a read-only browser. The table only describes the keys and binds none of
 * them, so a shortcut changed elsewhere has to be changed here by hand as well.
 */
#include "app/keyshelp.h"

#include <QDialogButtonBox>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Holds source texts and not translated ones, because the table is set up before a translator can
// be installed. QT_TRANSLATE_NOOP only marks a literal for the translation tools and leaves it as
// it is. Its context, "KeysHelp", must match the class whose tr() looks the text up later, or the
// English would be shown.
struct KeyRow
{
    // Points to a string literal, which lives as long as the program and is not to be freed.
    const char *keys;
    // Literals split over two lines are joined into one text before the lookup. Rewording it, even
    // by a space, makes it a new source text that existing translations no longer match.
    const char *what;
};

// Key names are translated too: Russian keyboards label some of them.
const KeyRow kRows[] = {
    {QT_TRANSLATE_NOOP("KeysHelp", "Tab"), QT_TRANSLATE_NOOP("KeysHelp", "Make the other list active")},
    {QT_TRANSLATE_NOOP("KeysHelp", "Arrows, Page Up/Down, Home, End"),
        QT_TRANSLATE_NOOP("KeysHelp", "Move the cursor")},
    {QT_TRANSLATE_NOOP("KeysHelp", "Enter, double click"), QT_TRANSLATE_NOOP("KeysHelp", "Open the folder")},
    {QT_TRANSLATE_NOOP("KeysHelp", "Backspace"), QT_TRANSLATE_NOOP("KeysHelp", "Up one folder")},
    {QT_TRANSLATE_NOOP("KeysHelp", "Letters and digits"),
        QT_TRANSLATE_NOOP("KeysHelp", "Find the first entry whose name begins so (on the reader, or whose "
                                      "title does); a second's pause or Escape ends the search")},
    {QT_TRANSLATE_NOOP("KeysHelp", "Ctrl+L"),
        QT_TRANSLATE_NOOP("KeysHelp", "Type a path into the box above the list: Enter goes there, Escape "
                                      "comes back")},
    {QT_TRANSLATE_NOOP("KeysHelp", "Insert, right click"),
        QT_TRANSLATE_NOOP("KeysHelp", "Mark or unmark the entry; copy, move and delete work on the marked "
                                      "entries")},
    {QT_TRANSLATE_NOOP("KeysHelp", "+ and -"),
        QT_TRANSLATE_NOOP("KeysHelp", "Mark and unmark by patterns such as *.fb2,*.zip")},
    {QT_TRANSLATE_NOOP("KeysHelp", "Ctrl+H"),
        QT_TRANSLATE_NOOP("KeysHelp", "Show or hide the hidden files and folders (the settings' patterns)")},
    {QT_TRANSLATE_NOOP("KeysHelp", "F1"), QT_TRANSLATE_NOOP("KeysHelp", "This list of keys")},
    {QT_TRANSLATE_NOOP("KeysHelp", "F2, Ctrl+R"), QT_TRANSLATE_NOOP("KeysHelp", "Refresh the list")},
    {QT_TRANSLATE_NOOP("KeysHelp", "F3"), QT_TRANSLATE_NOOP("KeysHelp", "View the book in a viewer")},
    {QT_TRANSLATE_NOOP("KeysHelp", "F4"),
        QT_TRANSLATE_NOOP("KeysHelp", "Rename in place (Escape keeps the old name)")},
    {QT_TRANSLATE_NOOP("KeysHelp", "F5"), QT_TRANSLATE_NOOP("KeysHelp", "Copy into the other list's folder")},
    {QT_TRANSLATE_NOOP("KeysHelp", "F6"), QT_TRANSLATE_NOOP("KeysHelp", "Move into the other list's folder")},
    {QT_TRANSLATE_NOOP("KeysHelp", "F7"), QT_TRANSLATE_NOOP("KeysHelp", "Make a folder")},
    {QT_TRANSLATE_NOOP("KeysHelp", "F8, Delete"), QT_TRANSLATE_NOOP("KeysHelp", "Delete")},
    {QT_TRANSLATE_NOOP("KeysHelp", "F9"), QT_TRANSLATE_NOOP("KeysHelp", "Copy, converting FB2 books")},
    {QT_TRANSLATE_NOOP("KeysHelp", "F10"), QT_TRANSLATE_NOOP("KeysHelp", "Quit")},
    {QT_TRANSLATE_NOOP("KeysHelp", "Shift+Up, Shift+Down"),
        QT_TRANSLATE_NOOP("KeysHelp", "Move the entry up or down in the collection's order")},
    {QT_TRANSLATE_NOOP("KeysHelp", "Ctrl+S"),
        QT_TRANSLATE_NOOP("KeysHelp", "Save the order and the collection name")},
    {QT_TRANSLATE_NOOP("KeysHelp", "Ctrl+E, Ctrl+W"),
        QT_TRANSLATE_NOOP("KeysHelp", "Number the entries in their order, and take the numbers off")},
    {QT_TRANSLATE_NOOP("KeysHelp", "Ctrl+F3"),
        QT_TRANSLATE_NOOP("KeysHelp", "Sort the books by author, title and date")},
    {QT_TRANSLATE_NOOP("KeysHelp", "Ctrl+F4"),
        QT_TRANSLATE_NOOP("KeysHelp", "Sort the books in the order of the reader's database")},
    {QT_TRANSLATE_NOOP("KeysHelp", "Ctrl+F5"), QT_TRANSLATE_NOOP("KeysHelp", "Sort every collection")},
    {QT_TRANSLATE_NOOP("KeysHelp", "Ctrl+U"),
        QT_TRANSLATE_NOOP("KeysHelp", "Update the reader's collections from its folders")},
    {QT_TRANSLATE_NOOP("KeysHelp", "Ctrl+Right in the left list, Ctrl+Left in the right"),
        QT_TRANSLATE_NOOP("KeysHelp", "Open the folder under the cursor in the other list; the opposite "
                                      "arrow brings the other list's folder here")},
};

} // namespace

// Translates anew on each call, so the result follows the translators installed at that moment. A
// dialog already open keeps the text it was built with.
QString KeysHelp::text()
{
    QString rows;
    // Rows appear in the order of the table, so a new key belongs next to its relatives there.
    for (const KeyRow &row : kRows) {
        // Escaping comes after the translation, so a "<" or "&" in a translated text is shown as
        // typed and cannot break the table. Both cells are filled by one arg() call, which leaves
        // a "%2" in the first text alone. Untranslated, the F1 row becomes a bold "F1" and, beside
        // it, "This list of keys".
        rows += QStringLiteral("<tr><td style=\"padding-right:12px\"><b>%1</b></td><td>%2</td></tr>")
                    .arg(tr(row.keys).toHtmlEscaped(), tr(row.what).toHtmlEscaped());
    }
    // The finished rows go in by a single arg() call, which does not search the inserted text
    // again, so percent signs in the rows survive.
    return QStringLiteral("<table cellspacing=\"3\">%1</table>").arg(rows);
}

KeysHelp::KeysHelp(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KeysHelp"));
    setWindowTitle(tr("Keys"));
    auto *layout = new QVBoxLayout(this);
    auto *browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("keysText"));
    // The text is set once, here. The browser scrolls by itself when the table is taller than the
    // window, so rows can be added without changing the size below.
    browser->setHtml(text());
    layout->addWidget(browser);
    // The Close button reports through rejected(); Escape ends the dialog by the same reject().
    // Nothing is edited here, so there is no accepting path.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(620, 600);
}
