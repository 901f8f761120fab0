#include "ui/info.h"
#include "books/getbookinfo.h"

#include <QFormLayout>
#include <QLabel>

Info::Info(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("info"));
    setFrameShape(QFrame::StyledPanel);
    auto *form = new QFormLayout(this);
    form->setObjectName(QStringLiteral("formLayout"));
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const struct
    {
        const char *key;
        const char *caption;
    } rows[] = {
        {"path", QT_TR_NOOP("Path:")},
        {"name", QT_TR_NOOP("Name:")},
        {"author", QT_TR_NOOP("Author:")},
        {"title", QT_TR_NOOP("Title:")},
        {"series", QT_TR_NOOP("Series:")},
    };
    for (const auto &row : rows) {
        const QString key = QLatin1String(row.key);
        auto *caption = new QLabel(tr(row.caption), this);
        caption->setObjectName(key + QLatin1String("_l"));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *value = new QLabel(this);
        value->setObjectName(key);
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        form->addRow(caption, value);
        m_labels.insert(key, LabelPair(caption, value));
    }
    reset();
}

void Info::reset()
{
    for (const LabelPair &pair : qAsConst(m_labels)) {
        pair.first->setEnabled(false);
        pair.second->setEnabled(false);
        pair.second->clear();
    }
}

void Info::show(const QString &key, const QString &text, Qt::TextFormat format)
{
    const LabelPair pair = m_labels.value(key);
    pair.first->setEnabled(true);
    pair.second->setEnabled(true);
    pair.second->setTextFormat(format);
    pair.second->setText(text);
}

void Info::infoReq(BookInfoCache *cache, const QString &dirname, const QString &fname)
{
    reset();
    show(QStringLiteral("path"), dirname);
    if (fname == QLatin1String(".."))
        return;
    show(QStringLiteral("name"), fname);
    const BookType type = bookType(fname);
    if (type == NotBook)
        return;
    show(QStringLiteral("author"), QStringLiteral("???"));
    show(QStringLiteral("title"), QStringLiteral("???"));
    BookInfo info;
    if (!cache || !getBookInfo(info, *cache, dirname + QLatin1Char('/') + fname, type))
        return;
    show(QStringLiteral("author"), info.author);
    // Titles are text, not markup: "Tom & Jerry <1>" must show as written.
    if (info.pageCount != 0)
        show(QStringLiteral("title"),
            QStringLiteral("%1&nbsp;&nbsp;&nbsp;&nbsp;<font color=#0000ff>Page: %2</font>")
                .arg(info.title.toHtmlEscaped(), QString::number(info.pageCount)),
            Qt::RichText);
    else
        show(QStringLiteral("title"), info.title);
    if (!info.series.isEmpty())
        show(QStringLiteral("series"),
            info.seriesNumber.isEmpty() ? info.series : tr("%1, book %2").arg(info.series, info.seriesNumber));
}
