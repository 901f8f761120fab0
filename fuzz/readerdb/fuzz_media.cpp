// Loads the input as media.xml and as cache.xml, then hands out ids and looks
// books up in whatever loaded; nothing may crash, hang, or hand out an id a
// record of the document still carries. What loaded is written as the save
// writes it, and that text must load again and be written the same. The save
// itself, with its check that the bytes it writes load again, must succeed
// on whatever loaded.

#include "core/userprompt.h"
#include "readerdb/media.h"
#include "readerdb/xmlsave.h"
#include "readerdb/xmltext.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSet>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *workDir = nullptr;

// Answers nothing, keeps the texts of the boxes.
class SilentPrompt : public UserPrompt
{
public:
    QStringList boxes;
    Button question(const QString &, const QString &, Buttons, Button defaultButton) override
    {
        return defaultButton;
    }
    void information(const QString &, const QString &) override { }
    void warning(const QString &, const QString &text) override { boxes << text; }
    void critical(const QString &, const QString &text) override { boxes << text; }
    std::optional<QString> textInput(const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString existingDirectory(const QString &, const QString &) override { return {}; }
};

bool writeInput(const QString &file, const uint8_t *data, size_t size)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size);
}

void exercise(Media &media)
{
    QSet<qint32> recordIds;
    for (Media::ElementKind kind : {Media::BookElement, Media::CollectionElement, Media::PictureElement,
                                    Media::SoundElement}) {
        for (const XmlElement &e : media.elements(kind)) {
            bool numeric = false;
            const qint32 id = e.attribute(QStringLiteral("id")).toInt(&numeric);
            if (numeric)
                recordIds.insert(id);
        }
    }
    for (int i = 0; i < 8; ++i) {
        const qint32 id = media.newId();
        if (id != -1 && recordIds.contains(id))
            std::abort(); // an id in use handed out again
        recordIds.insert(id);
    }
    const QHash<QString, qint32> index = media.bookIdIndex();
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        bool found = false;
        if (media.findBookId(it.key(), &found) != it.value() || !found)
            std::abort();
        media.relativePath(media.deviceRoot() + QLatin1Char('/') + it.key());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nqt.*=false"));
    workDir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = workDir->filePath(QStringLiteral("db.xml"));
    for (const bool sd : {false, true}) {
        // The save of the first round replaced the file.
        if (!writeInput(file, data, size))
            return 0;
        BookInfoCache cache;
        QList<BookInfo> records;
        Media media(cache, records);
        QString error;
        const bool ok = sd ? media.loadCacheXml(QStringLiteral("/R"), QStringLiteral("/R/books"), file, error)
                           : media.loadMediaXml(QStringLiteral("/R"), QStringLiteral("/R/books"), file, error);
        if (ok) {
            // As the save writes it: in the encoding the declaration names.
            const QString text = XmlText::toText(media.doc(), XmlText::declaredEncoding(media.doc()));
            exercise(media);
            BookInfoCache againCache;
            QList<BookInfo> againRecords;
            Media again(againCache, againRecords);
            if (!again.loadText(sd, QStringLiteral("/R"), QStringLiteral("/R/books"), file, text, error)) {
                qWarning("written text that does not load again: %s", qPrintable(error));
                std::abort();
            }
            const QString second = XmlText::toText(again.doc(), XmlText::declaredEncoding(again.doc()));
            if (second != text) {
                qsizetype at = 0;
                while (at < text.size() && at < second.size() && text.at(at) == second.at(at))
                    ++at;
                qWarning("written differently the second time, from character %lld: \"%s\" then \"%s\"",
                    qlonglong(at), qPrintable(text.mid(at - 120, 200)), qPrintable(second.mid(at - 120, 200)));
                std::abort();
            }
            SilentPrompt prompt;
            if (!saveXml(media, prompt) || !media.isLoaded()) {
                qWarning("a loaded database that does not save: %s",
                    qPrintable(prompt.boxes.join(QLatin1Char('\n'))));
                std::abort();
            }
        }
        else if (error.isEmpty())
            std::abort(); // a failure must say why
    }
    return 0;
}
