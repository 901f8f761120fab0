/*
 * Callers name the event and pass raw values; escaping and line breaks are settled behind these
 * methods.
 */
#pragma once
// The log lines of one FB2LRF run, each in its HTML and plain form.

#include "core/logsink.h"

#include <QCoreApplication>
#include <QStringList>

class Fb2LrfLog
{
    // The translation context is "Fb2Lrf", not the class name; translations are looked up under
    // it, so renaming it would lose them.
    Q_DECLARE_TR_FUNCTIONS(Fb2Lrf)

public:
    explicit Fb2LrfLog(LogSink &log)
        : m_log(log)
    {
    }

    void badTemplate();
    void missingTempDir(const QString &dir);
    void workDirNotCreated(const QString &dir, const QString &reason);
    void fail();
    void command(const QString &text);
    void notStarted(const QString &program, const QStringList &arguments, const QString &reason);
    void lineEnd();
    void crashed();
    void exitCode(int code);
    void cancelled();
    void timedOut(qint64 limitSeconds);
    void noOutput(const QString &path);
    void ok();
    void move(const QString &from, const QString &to);
    void copyFailed(const QString &error);
    void removeFailed(const QString &error);
    void moved();

private:
    // Held by reference, so the sink has to outlive this object.
    LogSink &m_log;
};
