#include "convert/epubmetadata.h"

#include "books/fb2author.h"
#include "convert/epubids.h"
#include "convert/uniquenames.h"
#include "core/logging.h"

#include <QRegularExpression>
#include <QUuid>

namespace {

// Name-based identifiers of converted books live in their own namespace.
const QUuid bookNamespace(QStringLiteral("{6f1c6a0e-5d0e-4a8b-9c52-3f1a2b7d9e41}"));

QString authorName(const Fb2Tree &tree, int author)
{
    return fb2AuthorName({tree.textOf(tree.child(author, Fb2Tag::FirstName)),
        tree.textOf(tree.child(author, Fb2Tag::MiddleName)),
        tree.textOf(tree.child(author, Fb2Tag::LastName)),
        tree.textOf(tree.child(author, Fb2Tag::Nickname))});
}

QString extensionFor(const QString &mediaType)
{
    if (mediaType == QLatin1String("image/png"))
        return QStringLiteral("png");
    if (mediaType == QLatin1String("image/gif"))
        return QStringLiteral("gif");
    return QStringLiteral("jpg");
}

QString imageBaseName(const QString &binaryId)
{
    static const QRegularExpression imageSuffix(
        QStringLiteral("\\.(jpe?g|png|gif)$"), QRegularExpression::CaseInsensitiveOption);
    QString base = EpubIds::ncName(binaryId.trimmed());
    base.remove(imageSuffix);
    return base;
}

} // namespace

QString epubIdentifier(const QString &documentId, const QByteArray &source)
{
    const QString id = documentId.trimmed();
    if (!id.isEmpty() && !QUuid::fromString(id).isNull())
        return id;
    const QUuid uuid
        = id.isEmpty() ? QUuid::createUuidV5(bookNamespace, source) : QUuid::createUuidV5(bookNamespace, id);
    return QStringLiteral("urn:uuid:") + uuid.toString(QUuid::WithoutBraces);
}

QString epubLanguage(const QString &lang, const QString &text)
{
    static const QRegularExpression tag(QStringLiteral("^[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8})*$"));
    QString candidate = lang.trimmed();
    candidate.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (tag.match(candidate).hasMatch())
        return candidate;
    qsizetype letters = 0;
    qsizetype cyrillic = 0;
    for (QChar c : text) {
        if (!c.isLetter())
            continue;
        ++letters;
        if (c.script() == QChar::Script_Cyrillic)
            ++cyrillic;
    }
    return letters > 0 && cyrillic * 2 > letters ? QStringLiteral("ru") : QStringLiteral("en");
}

QString imageMediaType(const QByteArray &data)
{
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("image/png");
    if (data.startsWith("\xff\xd8\xff"))
        return QStringLiteral("image/jpeg");
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return QStringLiteral("image/gif");
    return QString();
}

QHash<QString, int> readEpubMetadata(
    const Fb2Tree &tree, const QByteArray &source, const QString &fallbackTitle, EpubBook &book)
{
    const int description = tree.child(tree.root(), Fb2Tag::Description);
    const int titleInfo = tree.child(description, Fb2Tag::TitleInfo);
    const int documentInfo = tree.child(description, Fb2Tag::DocumentInfo);

    book.title = tree.simplifiedTextOf(tree.child(titleInfo, Fb2Tag::BookTitle));
    if (book.title.isEmpty())
        book.title = fallbackTitle;
    for (int author : tree.children(titleInfo, Fb2Tag::Author)) {
        const QString name = authorName(tree, author);
        if (!name.isEmpty())
            book.authors.append(name);
    }
    for (int genre : tree.children(titleInfo, Fb2Tag::Genre)) {
        const QString text = tree.simplifiedTextOf(genre);
        if (!text.isEmpty())
            book.genres.append(text);
    }
    book.language = epubLanguage(tree.textOf(tree.child(titleInfo, Fb2Tag::Lang)), tree.allText());
    book.identifier = epubIdentifier(tree.textOf(tree.child(documentInfo, Fb2Tag::Id)), source);

    QHash<QString, int> images;
    UniqueNames fileNames(Qt::CaseInsensitive); // told apart without case, as on FAT
    for (const Fb2Binary &binary : tree.binaries()) {
        const QString id = binary.id.trimmed();
        if (id.isEmpty() || images.contains(id))
            continue;
        const QString mediaType = imageMediaType(binary.data);
        if (mediaType.isEmpty()) {
            qCDebug(lcConvert) << "Binary" << id << "is not a PNG, JPEG or GIF picture; left out";
            continue;
        }
        const QString base = QStringLiteral("images/") + imageBaseName(id);
        const QString extension = QLatin1Char('.') + extensionFor(mediaType);
        const QString fileName = fileNames.take(base, extension);
        images.insert(id, int(book.images.size()));
        book.images.append(
            {fileName, QStringLiteral("img%1").arg(book.images.size()), mediaType, binary.data});
    }

    const int coverImage = tree.child(tree.child(titleInfo, Fb2Tag::Coverpage), Fb2Tag::Image);
    const QString coverHref = tree.attribute(coverImage, &Fb2Attributes::href).trimmed();
    if (coverImage >= 0 && coverHref.startsWith(QLatin1Char('#')))
        book.coverImage = images.value(coverHref.mid(1), -1);
    return images;
}
