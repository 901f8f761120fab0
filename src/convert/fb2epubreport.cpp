/*
 * Turns each event of an FB2 to EPUB conversion into one LogSink::report call with two texts, the
 * HTML form first and the plain form second. The converter announces a step (parse, create, copy)
 * and then its outcome, so the order of the calls is the order of the log. Text from outside, such
 * as paths, ids and error messages, is escaped for the HTML form and goes unchanged into the plain
 * one. No state is kept besides the reference to the log, which must outlive the object.
 */
#include "convert/fb2epubreport.h"

namespace {

// A path or message inside an HTML line: escaped, its blanks kept.
QString html(const QString &text)
{
    // Escaping has to come first: the other way round the "&" of each "&nbsp;" would itself be
    // escaped. "a & b" becomes "a&nbsp;&amp;&nbsp;b".
    return text.toHtmlEscaped().replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
}

} // namespace

void Fb2EpubReport::parseStart()
{
    m_log.report(
        tr("<br>&nbsp;&nbsp;&nbsp;&nbsp;<b><font color=#0000ff>Parse FB2</font></b>"), tr("\n    Parse FB2"));
}

void Fb2EpubReport::sourceNotRead(const QString &path, const QString &reason)
{
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls a "%2" inside the path would be taken for the next place.
    m_log.report(
        tr("<br>Can't open file %1: <b><font color=#ff0000>%2</font></b><br>").arg(html(path), html(reason)),
        tr("\nCan't open file %1: %2\n").arg(path, reason));
}

void Fb2EpubReport::parseError(qint64 line, qint64 column, const QString &message)
{
    // Chained calls do no harm here: the two numbers cannot bring in a "%", and the message, which
    // can, is filled in last.
    m_log.report(tr("<br><b><font color=#ff0000>Parse error</font></b> -- Line: %1, Column: %2 -- %3<br>")
                     .arg(line)
                     .arg(column)
                     .arg(message.toHtmlEscaped()),
        tr("\nParse error -- Line: %1, Column: %2 -- %3\n").arg(line).arg(column).arg(message));
}

void Fb2EpubReport::repaired(int faults, qint64 firstLine)
{
    // A single fault has its own wording, as "the first" would suggest more. Otherwise the count
    // passed to tr() both fills %n and selects the plural form of the translation.
    const QString text = faults == 1 ? tr("repaired 1 fault, at line %1").arg(firstLine)
                                     : tr("repaired %n fault(s), the first at line %1", nullptr, faults).arg(firstLine);
    // This text is made of translated words and numbers only, so it does not go through html().
    m_log.report(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;<font color=#a05a00>%1</font>").arg(text),
        QStringLiteral("    ") + text);
}

void Fb2EpubReport::buildStart()
{
    m_log.report(
        tr("&nbsp;&nbsp;&nbsp;&nbsp;<b><font color=#0000ff>Create EPUB</font></b>"), tr("    Create EPUB"));
}

void Fb2EpubReport::pictureLeftOut(const QString &id, bool damaged)
{
    const QString text = damaged ? tr("picture %1 left out: its data is damaged").arg(id)
                                 : tr("picture %1 left out: not a PNG, JPEG or GIF picture").arg(id);
    // The id comes from the book and may hold "<" or "&", so the finished text is escaped as a
    // whole.
    m_log.report(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;<font color=#a05a00>%1</font>").arg(html(text)),
        QStringLiteral("    ") + text);
}

void Fb2EpubReport::coverNotFound(const QString &href)
{
    const QString text = tr("cover picture %1 not found").arg(href);
    m_log.report(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;<font color=#a05a00>%1</font>").arg(html(text)),
        QStringLiteral("    ") + text);
}

void Fb2EpubReport::archiveBooks(int count)
{
    const QString text = tr("the archive holds %n book(s); each becomes an EPUB", nullptr, count);
    m_log.report(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;<font color=#a05a00>%1</font>").arg(text),
        QStringLiteral("    ") + text);
}

void Fb2EpubReport::archiveBook(int number, const QString &member, const QString &target)
{
    // The number is filled in first, then both names in one pass, so a "%3" in a member's name
    // stays as it is.
    m_log.report(tr("<br>Book %1: %2 -&gt; %3").arg(number).arg(html(member), html(target)),
        tr("\nBook %1: %2 -> %3").arg(number).arg(member, target));
}

void Fb2EpubReport::noWorkDirectory(const QString &path)
{
    // The quotes keep an unset epub_tmp_dir visible: convertBook reports an empty path here as
    // well, and it shows as "".
    m_log.report(tr("<br><b><font color=#ff0000>Temporary directory \"%1\" doesn't exist</font></b><br>")
                     .arg(html(path)),
        tr("\nTemporary directory \"%1\" doesn't exist.\n").arg(path));
}

void Fb2EpubReport::directoryNotCreated(const QString &path)
{
    m_log.report(
        tr("\nCan't create directory %1\n").arg(html(path)), tr("\nCan't create directory %1\n").arg(path));
}

void Fb2EpubReport::noBody()
{
    m_log.report(tr("<br><b><font color=#ff0000>At least one \"body\" tag should exist</font></b><br>"),
        tr("\nAt least one \"body\" tag should exist\n"));
}

void Fb2EpubReport::archiveNotCreated(const QString &path, const QString &zipError)
{
    m_log.report(
        tr("<br>Can't open <b><font color=#0000ff>%1</font></b>: <b><font color=#ff0000>%2</font></b><br>")
            .arg(html(path), html(zipError)),
        tr("\nCan't open %1: %2\n").arg(path, zipError));
}

void Fb2EpubReport::notAdded(const QString &name, const QString &zipError)
{
    m_log.report(
        tr("<br>Can't add %1: <b><font color=#ff0000>%2</font></b><br>\n").arg(html(name), html(zipError)),
        tr("\nCan't add %1: %2\n").arg(name, zipError));
}

void Fb2EpubReport::notClosed(const QString &path, const QString &zipError)
{
    m_log.report(tr("<br>Can't close archive %1: <b><font color=#ff0000>%2</font></b><br>\n")
                     .arg(html(path), html(zipError)),
        tr("\nCan't close archive %1: %2\n").arg(path, zipError));
}

void Fb2EpubReport::copyStart()
{
    m_log.report(tr("&nbsp;&nbsp;&nbsp;&nbsp;<b><font color=#0000ff>Copy to dest.</font></b>"),
        tr("    Copy to dest."));
}

void Fb2EpubReport::copyFailed(const QString &reason)
{
    // The reason is either that the destination already exists or the error text of a file that
    // could not be opened or written.
    m_log.report(tr("<br>Can't copy: <b><font color=#ff0000>%1</font></b><br>").arg(html(reason)),
        tr("\nCan't copy: %1\n").arg(reason));
}

void Fb2EpubReport::copied()
{
    // convertBook calls this only after the destination has been committed, so OK stands for a
    // complete book.
    m_log.report(tr("&nbsp;&nbsp;&nbsp;&nbsp;<b><font color=#00ff00>OK</font></b><br>"), tr("    OK\n"));
}

void Fb2EpubReport::cancelled()
{
    m_log.report(tr("<br><b><font color=#ff0000>Cancelled</font></b><br>"), tr("\n    Cancelled\n"));
}
