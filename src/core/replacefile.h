#pragma once
// Writes a file under a work name in its directory and renames it over the
// target when complete: the target appears whole or not at all, and whatever
// stands at the target's name (a symbolic link too, dangling or not) is
// replaced by the new file, never written through. QSaveFile follows a link
// at its name and writes the file it points to.

#include <QFile>
#include <QString>

class ReplacingFile
{
public:
    explicit ReplacingFile(const QString &target);
    ~ReplacingFile(); // removes the work file unless committed
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Creates the work file (unbuffered, so that a full card says so at the
    // write that fails).
    bool open();
    QFile &device() { return m_work; }
    // Closes the work file and renames it over the target; a regular file
    // that stood there gives its permissions to the new one.
    bool commit();
    // Why open, a write or commit failed.
    QString errorString() const;

    // The whole of `data` as the file `target`; `error` gets the reason.
    static bool write(const QString &target, const QByteArray &data, QString *error = nullptr);

private:
    QString m_target;
    QFile m_work;
    QString m_error;
    bool m_committed = false;
};

// Whether `path` is a symbolic link, dangling or not (the link is looked at,
// not followed).
bool isSymLink(const QString &path);
// Whether anything at all stands at `path`: a dangling link counts.
bool existsNoFollow(const QString &path);
