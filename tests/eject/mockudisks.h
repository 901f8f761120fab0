#pragma once
// A private D-Bus daemon with a UDisks2 stand-in (python-dbusmock and the
// template beside this file), started and stopped by a test.

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class MockBus
{
public:
    MockBus();
    ~MockBus();

    // Empty when it runs; else why the test has to skip.
    QString startBus();
    // Publishes the drives and blocks of `parameters` (see the template);
    // empty when the service answers.
    QString startUdisks(QJsonObject parameters);
    void stopUdisks();

    QString address() const { return m_address; }
    // The calls the service received, one "METHOD NAME" a line.
    QString calls() const;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QProcess m_mock;
    QString m_address;
};
