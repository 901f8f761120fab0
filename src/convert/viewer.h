#pragma once
// An outside viewer opened on one book. It runs on its own; what it prints is
// kept, and an abnormal end (or a start that fails) is handed to the owner's
// report function as a message. The object deletes itself once the viewer
// has ended or could not start.

#include "convert/outputtail.h"

#include <QObject>
#include <QPointer>
#include <QProcess>

#include <functional>

class Viewer : public QObject
{
    Q_OBJECT

public:
    using Report = std::function<void(const QString &title, const QString &text)>;

    // Starts `program` with the one argument `path` at once. `report` is
    // called only while `context` lives, so a viewer may outlive its panel.
    Viewer(const QString &program, const QString &path, QObject *context, Report report);

    // The message for an abnormal end of `program` showing `path`: what
    // ended how, and the last lines the viewer printed (often its reason);
    // empty for exit code 0 with a normal exit.
    static QString endMessage(const QString &program, const QString &path, int exitCode,
        QProcess::ExitStatus exitStatus, const QString &output);

public Q_SLOTS:
    void on_read();
    void on_end(int exitCode, QProcess::ExitStatus exitStatus);

private Q_SLOTS:
    void on_error(QProcess::ProcessError error);

private:
    void tell(const QString &text);

    QProcess *m_process; // child of this object
    OutputTail m_output;
    QString m_program;
    QString m_path;
    QPointer<QObject> m_context;
    Report m_report;
};
