#include "ui/info.h"
#include "books/getbookinfo.h"
#include "books/pdfinfo.h"
#include "ui/covers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QtConcurrent/QtConcurrentRun>

Info::Info(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("info"));
    setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(this);
    // The cover's place is kept whether a book has one or not, so that the
    // details do not jump sideways as the cursor moves.
    m_cover = new QLabel(this);
    m_cover->setObjectName(QStringLiteral("cover"));
    m_cover->setFixedSize(coverBox());
    m_cover->setAlignment(Qt::AlignCenter);
    row->addWidget(m_cover);
    auto *form = new QFormLayout;
    row->addLayout(form, 1);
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
    m_pool.setMaxThreadCount(1);
    connect(&m_watcher, &QFutureWatcher<QImage>::finished, this, &Info::coverLoaded);
    reset();
}

Info::~Info()
{
    cancelPdfInfo(m_infoTicket);
    m_watcher.disconnect(this);
    m_pool.waitForDone();
}

void Info::reset()
{
    // Whatever the probe still owes for the entry left is no longer wanted.
    ++m_infoSerial;
    cancelPdfInfo(m_infoTicket);
    m_infoTicket = 0;
    m_wanted.reset();
    m_cover->clear();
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
    infoReq(cache, nullptr, dirname, fname);
}

void Info::infoReq(BookInfoCache *cache, CoverCache *covers, const QString &dirname, const QString &fname)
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
    const QString path = dirname + QLatin1Char('/') + fname;
    if (covers && (type == Fb2 || type == Epub || type == Pdf))
        requestCover({covers, CoverCache::keyFor(path), path, type});
    if (!cache)
        return;
    if (!bookInfoAtHand(*cache, path, type)) {
        // The PDF probe answers later; until then the entry shows as unknown,
        // and an answer that comes after the cursor moved on is not shown.
        const quint64 serial = m_infoSerial;
        m_infoTicket = requestPdfInfo(path, this, [this, serial, cache, path, type] {
            if (serial != m_infoSerial)
                return;
            m_infoTicket = 0;
            showBook(*cache, path, type);
        });
        if (m_infoTicket != 0)
            return;
    }
    showBook(*cache, path, type);
}

void Info::showBook(BookInfoCache &cache, const QString &path, BookType type)
{
    BookInfo info;
    if (!getBookInfo(info, cache, path, type))
        return;
    // The reader database's record has no series; the file may name one.
    fillBookSeries(info, cache, path, type);
    show(QStringLiteral("author"), info.author);
    // Titles are text, not markup: "Tom & Jerry <1>" must show as written.
    if (info.pageCount != 0)
        show(QStringLiteral("title"),
            QStringLiteral("%1&nbsp;&nbsp;&nbsp;&nbsp;<font color=#0000ff>%2</font>")
                .arg(info.title.toHtmlEscaped(), tr("Page: %1").arg(info.pageCount).toHtmlEscaped()),
            Qt::RichText);
    else
        show(QStringLiteral("title"), info.title);
    if (!info.series.isEmpty())
        show(QStringLiteral("series"),
            info.seriesNumber.isEmpty() ? info.series : tr("%1, book %2").arg(info.series, info.seriesNumber));
}

void Info::requestCover(CoverRequest request)
{
    QImage image;
    if (request.cache->find(request.key, &image)) {
        m_wanted.reset();
        showCover(image, request.path);
        return;
    }
    m_wanted = request;
    if (!m_loading)
        startLoading(request);
}

void Info::startLoading(const CoverRequest &request)
{
    m_loading = request;
    m_watcher.setFuture(QtConcurrent::run(&m_pool, loadCover, request.path, request.type, coverBox()));
}

void Info::coverLoaded()
{
    const CoverRequest done = *m_loading;
    m_loading.reset();
    const QImage image = m_watcher.result();
    if (done.cache)
        done.cache->insert(done.key, image);
    if (!m_wanted)
        return;
    // A late result for an entry the cursor has left is kept in the cache
    // but not shown; the entry it stands on now is loaded next.
    if (m_wanted->key == done.key && m_wanted->cache == done.cache) {
        const QString path = m_wanted->path;
        m_wanted.reset();
        showCover(image, path);
        return;
    }
    if (!m_wanted->cache) {
        m_wanted.reset();
        return;
    }
    requestCover(*m_wanted);
}

void Info::showCover(const QImage &image, const QString &path)
{
    if (image.isNull())
        m_cover->clear();
    else
        m_cover->setPixmap(QPixmap::fromImage(image));
    emit coverShown(path);
}
