#include "readerdb/xmlsave.h"

#include "core/userprompt.h"
#include "readerdb/media.h"
#include "readerdb/xmltext.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

QString declaredEncodingOfText(const QString &text)
{
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml\\s[^>]*encoding\\s*=\\s*['\"]([^'\"]+)['\"]"));
    const QRegularExpressionMatch m = declaration.match(text.left(1024));
    return m.hasMatch() ? m.captured(1) : QStringLiteral("UTF-8");
}

bool saveXml(Media &media, UserPrompt &prompt)
{
    const QString fileName = media.fileName();
    const QString backup = fileName + QLatin1String(".bak");

    if (QFile::exists(backup)) {
        QFile old(backup);
        if (!old.remove()) {
            prompt.critical(QCoreApplication::translate("Media", "Can't remove file"),
                QCoreApplication::translate("Media",
                    "Can't remove<b><font color=#0000ff>%1</font><b>: <b><font color=#ff0000>%2</font><b>")
                    .arg(backup, old.errorString()));
            return false;
        }
    }

    QFile original(fileName);
    if (!original.copy(backup)) {
        prompt.critical(QCoreApplication::translate("Media", "Can't backup file"),
            QCoreApplication::translate("Media",
                "Can't copy <b><font color=#0000ff>%1</font><b> to <b><font color=#0000ff>%2</font><b>: "
                "<b><font color=#ff0000>%3</font><b>")
                .arg(fileName, backup, original.errorString()));
        return false;
    }

    QSaveFile file(fileName);
    // Unbuffered: a buffered QSaveFile loses the error of the final flush and
    // commits an empty file on a full card.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        prompt.critical(QCoreApplication::translate("Media", "Can't open file"),
            QCoreApplication::translate("Media",
                "Can't open <b><font color=#0000ff>%1</font><b>:<br> <b><font color=#ff0000>%2</font><b>")
                .arg(fileName, file.errorString()));
        return false;
    }

    // Text from the preview is written in the encoding its own declaration
    // names, so the file never says one encoding and holds another.
    const QByteArray data = media.textEdited()
        ? XmlText::encode(media.editedText(), declaredEncodingOfText(media.editedText()))
        : XmlText::toBytes(media.doc());
    const bool written = file.write(data) == data.size() && file.error() == QFileDevice::NoError;
    if (!written || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        prompt.critical(QCoreApplication::translate("Media", "Can't flush file"),
            QCoreApplication::translate("Media",
                "Can't flush data to<b><font color=#0000ff>%1</font><b>:<br> <b><font "
                "color=#ff0000>%2</font><b>")
                .arg(fileName, reason));
        return false;
    }

    QString shown = fileName;
    shown.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    prompt.information(QCoreApplication::translate("Media", "OK"),
        QCoreApplication::translate("Media",
            "File  <b><font color=#0000ff>%1</font> <font color=#008000><br>saved successfully</font></b>")
            .arg(shown));
    return true;
}

bool cancelXml(Media &media, UserPrompt &prompt)
{
    QString error;
    if (media.reload(error))
        return true;
    const QString kind = media.isSdCard() ? QCoreApplication::translate("Media", "Cache")
                                          : QCoreApplication::translate("Media", "Media");
    prompt.warning(QCoreApplication::translate("Media", "%1 file error").arg(kind),
        QCoreApplication::translate("Media", "<b>%1 file error:</b><br><font color=#ff0000><b>%2</b></font>")
            .arg(kind, error));
    return false;
}
