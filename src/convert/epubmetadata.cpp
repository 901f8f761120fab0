/*
 * Fills an EpubBook from the FB2 description and binaries. readEpubMetadata reads the title,
 * people, series, dates and other fields through the small helpers before it, then judges each
 * binary by its bytes and keeps the pictures that pass imageLooksWhole. The cover is resolved
 * last, because it is an index into book.images and is found through the id map built while the
 * pictures are added. That same map is the return value.
 */
#include "convert/epubmetadata.h"
#include "convert/fb2epubreport.h"

#include "books/fb2author.h"
#include "convert/epubids.h"
#include "convert/uniquenames.h"
#include "core/logging.h"

#include <QDate>
#include <QRegularExpression>
#include <QtEndian>
#include <QUuid>

#include <algorithm>

namespace {

// Name-based identifiers of converted books live in their own namespace.
const QUuid bookNamespace(QStringLiteral("{6f1c6a0e-5d0e-4a8b-9c52-3f1a2b7d9e41}"));

// Builds the display name and the sort key. The key is the last name, a comma and the given names,
// and needs both parts; with either missing, as for a person known by nickname alone, it is the
// display name itself.
EpubAuthor authorOf(const Fb2Tree &tree, int author)
{
    const QString first = tree.simplifiedTextOf(tree.child(author, Fb2Tag::FirstName));
    const QString middle = tree.simplifiedTextOf(tree.child(author, Fb2Tag::MiddleName));
    const QString last = tree.simplifiedTextOf(tree.child(author, Fb2Tag::LastName));
    EpubAuthor out;
    out.name = fb2AuthorName({first, middle, last, tree.simplifiedTextOf(tree.child(author, Fb2Tag::Nickname))});
    const QString given = fb2AuthorName({first, middle, QString(), QString()});
    out.fileAs = last.isEmpty() || given.isEmpty() ? out.name : last + QStringLiteral(", ") + given;
    return out;
}

// A date the package may carry: YYYY, YYYY-MM or YYYY-MM-DD. FB2 dates are
// often free text ("May 1965"): then its year, when it starts with one. The
// day-first form of Russian books ("26.10.2015") is turned round.
QString packageDate(const QString &value, const QString &text)
{
    static const QRegularExpression date(QStringLiteral("^\\d{4}(-\\d{2}(-\\d{2})?)?$"));
    static const QRegularExpression dayFirst(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    // The year has to end at a non-digit or the end of the text, or the first four digits of
    // "196512" would pass for one.
    static const QRegularExpression leadingYear(QStringLiteral("^(\\d{4})(\\D|$)"));
    // Whole dates are looked for in both strings before either is searched for a leading year, so
    // a vague attribute does not hide a full date in the text: "1965 spring" with the text
    // "12.04.1965" gives "1965-04-12", not "1965".
    for (const QString &candidate : {value.trimmed(), text.trimmed()}) {
        if (date.match(candidate).hasMatch())
            return candidate;
        const QRegularExpressionMatch m = dayFirst.match(candidate);
        const QDate day = m.hasMatch()
            ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt())
            : QDate();
        // An impossible day such as "31.02.2015" makes an invalid QDate and is passed over. The
        // leading-year pass does not match it either, so it gives no date.
        if (day.isValid())
            return day.toString(Qt::ISODate);
    }
    for (const QString &candidate : {value.trimmed(), text.trimmed()}) {
        const QRegularExpressionMatch m = leadingYear.match(candidate);
        if (m.hasMatch())
            return m.captured(1);
    }
    return QString();
}

// The first sequence with a name, an outer one before those nested in it.
int findSequence(const Fb2Tree &tree, int parent)
{
    for (int sequence : tree.children(parent, Fb2Tag::Sequence)) {
        if (!tree.attribute(sequence, &Fb2Attributes::name).trimmed().isEmpty())
            return sequence;
        // An unnamed sequence is searched to its full depth before the next one beside it is
        // looked at.
        const int nested = findSequence(tree, sequence);
        if (nested >= 0)
            return nested;
    }
    return -1;
}

// One ISBN field often holds several ("5-7880-0684-8, 5-699-01761-5"), each
// an identifier of its own. Blanks part them only where every piece is a
// whole ISBN: "978 5 17 000000 0" is one.
QStringList isbnsOf(const QString &field)
{
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Counts digits and X only, so hyphens make no difference. The check digit is not verified.
    const auto isWhole = [](const QString &piece) {
        qsizetype digits = 0;
        for (QChar c : piece)
            digits += c.isDigit() || c == QLatin1Char('X') || c == QLatin1Char('x') ? 1 : 0;
        return digits == 10 || digits == 13;
    };
    QStringList isbns;
    for (const QString &part : field.split(separators, Qt::SkipEmptyParts)) {
        const QString piece = part.simplified();
        const QStringList words = piece.split(blanks, Qt::SkipEmptyParts);
        // In "5-7880-0684-8 5-699-01761-5" both words have ten digits, so they become two ISBNs.
        // In "978 5 17 000000 0" the words have 3, 1, 2, 6 and 1, so the piece stays together.
        const bool eachWhole = words.size() > 1 && std::all_of(words.cbegin(), words.cend(), isWhole);
        // A piece that is no whole ISBN is still kept as it stands; only empty pieces and repeats
        // within the field are dropped.
        for (const QString &isbn : eachWhole ? words : QStringList {piece}) {
            if (!isbn.isEmpty() && !isbns.contains(isbn))
                isbns.append(isbn);
        }
    }
    return isbns;
}

// Gives one line for each direct child that has text, whatever is nested in it flattened into that
// line. A negative `annotation` gives an empty string.
QString annotationText(const Fb2Tree &tree, int annotation)
{
    QStringList paragraphs;
    for (int c = annotation >= 0 ? tree.node(annotation).firstChild : -1; c >= 0; c = tree.node(c).nextSibling) {
        const QString text = tree.simplifiedTextOf(c);
        if (!text.isEmpty())
            paragraphs.append(text);
    }
    return paragraphs.join(QLatin1Char('\n'));
}

// Whatever is not PNG or GIF falls through to "jpg", so the caller must pass a type that
// imageMediaType has recognised.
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
    // ncName keeps dots, so the suffix still stands at the end to be cut off, and it starts the
    // name with a letter or '_', so something is left after the cut: ".jpg" becomes "id_.jpg" and
    // then "id_". The caller adds an extension by the real type, so a PNG stored as "Cover.JPG"
    // gets ".png".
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
    // A version 5 UUID is a hash of namespace and name, so converting the same book again gives
    // the same identifier. Changing the namespace would change it for every book that comes this
    // way.
    const QUuid uuid
        = id.isEmpty() ? QUuid::createUuidV5(bookNamespace, source) : QUuid::createUuidV5(bookNamespace, id);
    return QStringLiteral("urn:uuid:") + uuid.toString(QUuid::WithoutBraces);
}

QString epubLanguage(const QString &lang, const QString &text)
{
    static const QRegularExpression tag(QStringLiteral("^[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8})*$"));
    QString candidate = lang.trimmed();
    // Language tags are parted by hyphens, so "ru_RU" becomes "ru-RU" and then passes the check.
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
    // Only letters are counted, so digits and punctuation do not tip the balance. Cyrillic needs
    // more than half: 60 letters of 100 give "ru", while 50 of 100 give "en", as does a text
    // without letters.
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

bool imageLooksWhole(const QByteArray &data, const QString &mediaType)
{
    // Header and trailer, not a decode: a cut or garbled picture almost
    // always loses one or the other, and a book's pictures are checked in
    // microseconds. Trailing padding after the end marker is common.
    const QByteArrayView tail = QByteArrayView(data).last(qMin<qsizetype>(data.size(), 4096));
    // The smallest size is 8 bytes of signature, 25 of IHDR (length 4, type 4, data 13, checksum
    // 4) and 12 of an empty IEND, 45 in all. That test has to stay first: it keeps the reads of
    // width at byte 16 and height at byte 20 inside the data.
    if (mediaType == QLatin1String("image/png")) {
        // Signature, then the 13-byte IHDR chunk with a size that is not 0 x 0; IEND last.
        return data.size() >= 8 + 25 + 12 && data.mid(8, 8) == QByteArrayView("\0\0\0\x0dIHDR", 8)
            && qFromBigEndian<quint32>(data.constData() + 16) > 0 && qFromBigEndian<quint32>(data.constData() + 20) > 0
            && tail.indexOf(QByteArrayView("IEND")) >= 0;
    }
    // A JPEG has no picture size at a fixed offset, so only the end marker is looked for.
    if (mediaType == QLatin1String("image/jpeg"))
        return data.size() >= 4 && tail.indexOf(QByteArrayView("\xff\xd9")) >= 0;
    // Width and height are two little-endian bytes each, at offsets 6 and 8; here too the size
    // test guards the reads.
    if (mediaType == QLatin1String("image/gif")) {
        // Logical screen of a size that is not 0 x 0; the trailer ';' ends the stream.
        return data.size() >= 14 && qFromLittleEndian<quint16>(data.constData() + 6) > 0
            && qFromLittleEndian<quint16>(data.constData() + 8) > 0 && tail.indexOf(';') >= 0;
    }
    return false;
}

// Authors, translators, genres and pictures are appended, not replaced, so a second call on the
// same book would double them.
QHash<QString, int> readEpubMetadata(const Fb2Tree &tree, const QByteArray &source, const QString &fallbackTitle,
    EpubBook &book, Fb2EpubReport *report)
{
    const int description = tree.child(tree.root(), Fb2Tag::Description);
    const int titleInfo = tree.child(description, Fb2Tag::TitleInfo);
    const int documentInfo = tree.child(description, Fb2Tag::DocumentInfo);

    book.title = tree.simplifiedTextOf(tree.child(titleInfo, Fb2Tag::BookTitle));
    if (book.title.isEmpty())
        book.title = fallbackTitle;
    for (int author : tree.children(titleInfo, Fb2Tag::Author)) {
        const EpubAuthor name = authorOf(tree, author);
        if (!name.name.isEmpty())
            book.authors.append(name);
    }
    for (int translator : tree.children(titleInfo, Fb2Tag::Translator)) {
        const EpubAuthor name = authorOf(tree, translator);
        if (!name.name.isEmpty())
            book.translators.append(name);
    }
    const int publishInfo = tree.child(description, Fb2Tag::PublishInfo);
    int sequence = findSequence(tree, titleInfo);
    if (sequence < 0)
        sequence = findSequence(tree, publishInfo); // the publisher's series
    if (sequence >= 0) {
        // Takes "3" or "2.5" but not "3a" or "vol. 2"; the series then keeps its name and goes
        // without an index.
        static const QRegularExpression number(QStringLiteral("^\\d{1,9}(\\.\\d{1,4})?$"));
        book.series = tree.attribute(sequence, &Fb2Attributes::name).simplified();
        const QString index = tree.attribute(sequence, &Fb2Attributes::number).trimmed();
        if (number.match(index).hasMatch())
            book.seriesIndex = index;
    }
    const int date = tree.child(titleInfo, Fb2Tag::Date);
    if (date >= 0)
        book.date = packageDate(tree.attribute(date, &Fb2Attributes::value), tree.simplifiedTextOf(date));
    book.description = annotationText(tree, tree.child(titleInfo, Fb2Tag::Annotation));
    book.publisher = tree.simplifiedTextOf(tree.child(publishInfo, Fb2Tag::Publisher));
    // The text goes through packageDate and is cut to its year, so "2015", "2015-10" and
    // "26.10.2015" all give "2015"; text without a readable date leaves the field empty.
    book.publicationYear = packageDate(QString(), tree.simplifiedTextOf(tree.child(publishInfo, Fb2Tag::Year))).left(4);
    book.isbns = isbnsOf(tree.textOf(tree.child(publishInfo, Fb2Tag::Isbn)));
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
        // The map holds only pictures that were kept, so a damaged binary does not block a later
        // whole one with the same id. After a kept one, repeats are skipped.
        if (id.isEmpty() || images.contains(id))
            continue;
        const QString mediaType = imageMediaType(binary.data);
        if (mediaType.isEmpty() || !imageLooksWhole(binary.data, mediaType)) {
            qCDebug(lcConvert) << "Binary" << id << "is not a whole PNG, JPEG or GIF picture; left out";
            // The flag is true for a known format that looks damaged, and false for data of no
            // known format.
            if (report)
                report->pictureLeftOut(id, !mediaType.isEmpty());
            continue;
        }
        const QString base = QStringLiteral("images/") + imageBaseName(id);
        const QString extension = QLatin1Char('.') + extensionFor(mediaType);
        // Different ids can clean up to the same name: two Cyrillic ones of equal length both turn
        // into rows of underscores.
        const QString fileName = fileNames.take(base, extension);
        // This has to come before the append, while the size is still the index the picture is
        // about to take.
        images.insert(id, int(book.images.size()));
        book.images.append(
            {fileName, QStringLiteral("img%1").arg(book.images.size()), mediaType, binary.data});
    }

    const int coverImage = tree.child(tree.child(titleInfo, Fb2Tag::Coverpage), Fb2Tag::Image);
    const QString coverHref = tree.attribute(coverImage, &Fb2Attributes::href).trimmed();
    // Only a local "#id" link can name a binary. A picture left out above is not in the map, so
    // its id gives -1.
    if (coverImage >= 0 && coverHref.startsWith(QLatin1Char('#')))
        book.coverImage = images.value(coverHref.mid(1), -1);
    // A damaged cover has been reported as left out; one the book never
    // held (often stored under a misspelt element) would vanish unsaid.
    const auto held = [&](const QString &id) {
        return std::any_of(tree.binaries().cbegin(), tree.binaries().cend(),
            [&](const Fb2Binary &binary) { return binary.id.trimmed() == id; });
    };
    if (coverImage >= 0 && book.coverImage < 0 && !held(coverHref.mid(1))) {
        qCDebug(lcConvert) << "Cover picture" << coverHref << "not found";
        if (report)
            report->coverNotFound(coverHref);
    }
    return images;
}
