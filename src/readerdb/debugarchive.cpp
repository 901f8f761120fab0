/*
 * Builds the debug archive in two phases: the pieces are first written as files into a work folder
 * beside the ZIP, then the whole folder is packed and deleted. Collector::run drives this and
 * stops at the first failure, after its box has been shown. The same naming functions serve twice,
 * for writing the pieces and for deciding whether a folder found in the way is a leftover that may
 * be deleted, so a change to a written name has to be made in both places.
 */
#include "readerdb/debugarchive.h"

#include "core/settings.h"
#include "core/userprompt.h"
#include "readerdb/media.h"
#include "readerdb/xmltext.h"
#include "zip/zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// The texts are the reader database's, as the update window's other boxes.
namespace {

// The position is the stage's index: run() pairs entry i with stageDumps().at(i). More names than
// Media::StageCount do not compile, while fewer would leave null pointers at the end.
const char *const kStageNames[Media::StageCount] = {
    "-1-After_removing_old_collection.xml",
    "-2-After_removing_all_nonmedia_books.xml",
    "-3-After_directory_scan.xml",
    "-4-After_removing_nonexistent_entries.xml",
    "-5-After_transliteration.xml",
    "-6-After_collection_creation.xml",
    "-7-Final.xml",
};

// media.xml -> media_xml.xml, media.xml.bak -> media_xml_bak.xml
QString copyName(const QString &fileName)
{
    // Every dot is replaced, not only the last, so the copies of a database and of its backup get
    // different names and both end in ".xml".
    return QString(fileName).replace(QLatin1Char('.'), QLatin1Char('_')) + QLatin1String(".xml");
}

// For "media.xml" and the prefix "media" this gives media_xml.xml, media_xml_bak.xml,
// new-media_xml.xml and then the stage names, such as media-7-Final.xml.
QStringList namesFor(const QString &databaseName, const QString &stagePrefix)
{
    QStringList names {copyName(databaseName), copyName(databaseName + QLatin1String(".bak")),
        QLatin1String("new-") + copyName(databaseName)};
    for (const char *stage : kStageNames)
        names.append(stagePrefix + QLatin1String(stage));
    return names;
}

// True when `dir` is a real directory holding nothing but files named in `names`.
bool onlyOurFiles(const QString &dir, const QStringList &names)
{
    const QFileInfo info(dir);
    if (!info.isDir() || info.isSymLink())
        return false;
    // Hidden and system entries are asked for so that a file the user would not see, or a dangling
    // link, also keeps the folder from being deleted.
    const QFileInfoList entries
        = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        // A subdirectory fails isFile(), so one is enough to refuse the folder. An empty folder
        // passes.
        if (!e.isFile() || e.isSymLink() || !names.contains(e.fileName()))
            return false;
    }
    return true;
}

// The state of one run. It keeps references to the caller's Media, context and prompt, so it must
// not outlive the call to collect().
class Collector
{
public:
    Collector(Media &media, const DebugContext &context, UserPrompt &prompt)
        : m_media(media)
        , m_context(context)
        , m_prompt(prompt)
    {
    }

    bool run();

private:
    bool writeFile(const QString &name, const QByteArray &data);
    bool copyFile(const QString &from, const QString &name);
    bool zipFailed(ZipResult result, const char *title, const QString &text);

    Media &m_media;
    const DebugContext &m_context;
    UserPrompt &m_prompt;
    QString m_archive;
    // Set by run() once the archive could be created; writeFile() and copyFile() build their paths
    // from it and need the folder to exist.
    QString m_workDir;
    Zip m_zip; // closed by its destructor whatever stops the run
};

bool Collector::writeFile(const QString &name, const QByteArray &data)
{
    const QString path = m_workDir + QLatin1Char('/') + name;
    QFile file(path);
    // QFile buffers what it writes, so a full disk may show up only at the flush; without it a
    // cut-off piece could pass as written.
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush())
        return true;
    m_prompt.critical(QCoreApplication::translate("Media", "Can't open file"),
        QCoreApplication::translate("Media",
            "Can't open <b><font color=#0000ff>%1</font><b>:<br> <b><font color=#ff0000>%2</font><b>")
            .arg(path, file.errorString()));
    return false;
}

bool Collector::copyFile(const QString &from, const QString &name)
{
    const QString to = m_workDir + QLatin1Char('/') + name;
    QFile source(from);
    // QFile::copy does not overwrite an existing file. That is no obstacle here, as run() always
    // starts with a newly made folder.
    if (source.copy(to))
        return true;
    m_prompt.critical(QCoreApplication::translate("Media", "Can't copy file"),
        QCoreApplication::translate("Media",
            "Can't copy <b><font color=#0000ff>%1</font><b><br> to <b><font "
            "color=#0000ff>%2</font><b>:<br><b><font "
            "color=#ff0000>%3</font><b>")
            .arg(from, to, source.errorString()));
    return false;
}

// The order matters: the archive is created before the work folder is touched, so a bad
// destination is reported before anything is deleted or gathered. Once the folder has been made, a
// failure leaves it in place with the pieces written so far.
bool Collector::run()
{
    SettingsStore store;
    const QString remembered
        = store.value(QStringLiteral("DebugInfo/output_file"), DebugArchive::defaultArchivePath()).toString();
    m_archive = m_prompt.saveFileName(QCoreApplication::translate("Media", "Select file for debug info"),
        remembered, QCoreApplication::translate("Media", "Zip file (*.zip)"));
    // An empty name means the user cancelled, which ends the run without a box.
    if (m_archive.isEmpty())
        return false;
    // The suffix also keeps the archive and the work folder apart: for "/home/user/debug"
    // workDirFor() would return that same path, while "/home/user/debug.zip" gives the folder
    // "/home/user/debug".
    if (!m_archive.endsWith(QLatin1String(".zip")))
        m_archive += QLatin1String(".zip");
    // Stored before the archive is created, so the choice is offered again even when this run
    // fails.
    store.setValue(QStringLiteral("DebugInfo/output_file"), m_archive);
    store.sync();

    const ZipResult created = m_zip.create(m_archive);
    if (created != ZipResult::Ok) {
        // The archive's own text says only that it failed; the system says why.
        QString why = Zip::errorText(created);
        if (!m_zip.createErrorString().isEmpty())
            why += QStringLiteral(" (%1)").arg(m_zip.createErrorString().toHtmlEscaped());
        m_prompt.critical(QCoreApplication::translate("Media", "Can't open archive"),
            QCoreApplication::translate("Media",
                "Can't open <b><font color=#0000ff>%1</font><b>:<br> <b><font color=#ff0000>%2</font><b>")
                .arg(m_archive, why));
        return false;
    }

    m_workDir = DebugArchive::workDirFor(m_archive);
    const QFileInfo work(m_workDir);
    // exists() follows links and is false for a dangling one, so the link is tested separately.
    // The check of the contents must stay in front of removeTree(), which deletes files whatever
    // their names.
    if (work.exists() || work.isSymLink()) {
        // Only a leftover of our own is removed; a folder of the user's that
        // happens to have the archive's name is never touched.
        if (!onlyOurFiles(m_workDir, DebugArchive::workFileNames(m_media))
            || !DebugArchive::removeTree(m_workDir)) {
            m_prompt.warning(QCoreApplication::translate("Media", "Remove directory error"),
                QCoreApplication::translate("Media", "Can't remove old content from %1 directory")
                    .arg(m_workDir));
            return false;
        }
    }
    // `work` was read before the removal, but only the path's text is used here, so it still
    // holds. mkdir creates a single level and fails if the folder is still there.
    const QString parent = work.absolutePath();
    if (!QDir(parent).mkdir(work.fileName())) {
        m_prompt.warning(QCoreApplication::translate("Media", "Create directory error"),
            QCoreApplication::translate("Media", "Can't create %1/%2 directory")
                .arg(parent, work.fileName()));
        return false;
    }

    // A reference into the Media: the listing made here stays there after the run.
    QStringList &listing = m_media.listing();
    listing = DebugTexts::fullList(m_context.deviceRoot);
    // The elements of the listing already carry their line ends, hence the join with an empty
    // string.
    if (!writeFile(QStringLiteral("general"), DebugTexts::general(m_context).toUtf8())
        || !writeFile(QStringLiteral("full_list"), listing.join(QString()).toUtf8())
        || !writeFile(QStringLiteral("logwidget"), m_context.logText.toUtf8()))
        return false;

    const QString database = m_context.mediaFile;
    const QString databaseName = QFileInfo(database).fileName();
    if (!copyFile(database, copyName(databaseName)))
        return false;
    // A missing backup is normal and skipped; one that exists but cannot be copied ends the run,
    // as the database itself does.
    const QString backup = database + QLatin1String(".bak");
    if (QFileInfo::exists(backup) && !copyFile(backup, copyName(databaseName + QLatin1String(".bak"))))
        return false;
    // For a books.db, the update's document its changes are made from.
    const QString updated = m_media.booksDbView() ? QString(databaseName + QLatin1String("-update.xml"))
                                                  : QString(QLatin1String("new-") + copyName(databaseName));
    if (!writeFile(updated, XmlText::toBytes(m_media.doc())))
        return false;

    if (settings().collect_debug) {
        const QString prefix = m_media.isSdCard() ? QStringLiteral("cache") : QStringLiteral("media");
        const QStringList &dumps = m_media.stageDumps();
        // A stage without a dump gets an empty file, so the set of stage files is the same in
        // every archive made with this setting on.
        for (int i = 0; i < Media::StageCount; ++i) {
            const QString dump = i < dumps.size() ? dumps.at(i) : QString();
            if (!writeFile(prefix + QLatin1String(kStageNames[i]), dump.toUtf8()))
                return false;
        }
    }

    const ZipResult added = m_zip.addTree(m_workDir, Zip::AutoLevel);
    if (added != ZipResult::Ok) {
        m_prompt.critical(QCoreApplication::translate("Media", "Can't add directory"),
            QCoreApplication::translate("Media",
                "Can't add directory <b><font color=#0000ff>%1</font><b> to <b><font "
                "color=#0000ff>%2</font><b>:<br> "
                "<b><font color=#ff0000>%3</font><b>")
                .arg(m_workDir, m_archive, Zip::errorText(added)));
        return false;
    }
    // Closed here and not left to the destructor, so that a failure can still be shown. The folder
    // is deleted only after this has succeeded.
    const ZipResult closed = m_zip.close();
    if (closed != ZipResult::Ok) {
        m_prompt.critical(QCoreApplication::translate("Media", "Can't close archive"),
            QCoreApplication::translate("Media",
                "Can't close <b><font color=#0000ff>%1</font><b>:<br> <b><font color=#ff0000>%2</font><b>")
                .arg(m_archive, Zip::errorText(closed)));
        return false;
    }
    // The result is ignored: the archive is complete by now, and a folder that stays behind does
    // not make the run a failure.
    DebugArchive::removeTree(m_workDir);
    m_prompt.information(QCoreApplication::translate("Media", "Success"),
        QCoreApplication::translate("Media",
            "Debug info archive: <b><font color=#0000ff>%1</font><b><br><br> <b><font color=#00a000>Created "
            "successfully</font><b>")
            .arg(m_archive));
    return true;
}

} // namespace

namespace DebugArchive {

QString defaultArchivePath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:/TEMP/debug_info.zip");
#else
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location can be a path that does not exist, and the file dialog should start
    // in a real folder.
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QDir::homePath();
    return dir + QStringLiteral("/debug_info.zip");
#endif
}

QString workDirFor(const QString &archive)
{
    const QFileInfo info(archive);
    // completeBaseName drops only the last suffix: "/home/user/a.b.zip" gives "/home/user/a.b".
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
}

QStringList workFileNames(const Media &media)
{
    QStringList names {QStringLiteral("general"), QStringLiteral("full_list"), QStringLiteral("logwidget")};
    // A leftover of a run on the other kind of storage is ours too.
    names += namesFor(QStringLiteral("media.xml"), QStringLiteral("media"));
    names += namesFor(QStringLiteral("cache.xml"), QStringLiteral("cache"));
    const QString own = QFileInfo(media.fileName()).fileName();
    // The two usual names are already in the list; this adds the names for a database called
    // otherwise, such as books.db with books_db.xml.
    if (!own.isEmpty() && own != QLatin1String("media.xml") && own != QLatin1String("cache.xml"))
        names += namesFor(own, media.isSdCard() ? QStringLiteral("cache") : QStringLiteral("media"));
    return names;
}

// Works on one level only: a subdirectory is not entered and makes the rmdir fail. `dir` has to be
// absolute, because rmdir resolves a relative name against `d`, which is the directory itself.
bool removeTree(const QString &dir)
{
    QDir d(dir);
    const QStringList files = d.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : files) {
        // A file that stays behind also makes the rmdir below fail, so the function returns false.
        if (!d.remove(name))
            break;
    }
    return d.rmdir(dir) || !QFileInfo::exists(dir);
}

bool collect(Media &media, const DebugContext &context, UserPrompt &prompt)
{
    return Collector(media, context, prompt).run();
}

} // namespace DebugArchive
