#pragma once
// A stand-in for the PDF probe, speaking its line protocol from a shell
// script: it answers "Title of NAME" by "Probe" for NAME.pdf, crashes on a
// name starting with "crash", never answers one starting with "hang", and
// takes a second over one starting with "slow". It notes each start in
// "starts" and each path asked in "asked", beside itself.
// While one lives, the program's probe client uses it (and forgets what
// it learned before and after).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class FakePdfProbe
{
public:
    explicit FakePdfProbe(int limitMs = 15000);
    ~FakePdfProbe();
    FakePdfProbe(const FakePdfProbe &) = delete;
    FakePdfProbe &operator=(const FakePdfProbe &) = delete;

    bool isValid() const { return !m_program.isEmpty(); }
    int starts() const;
    QStringList asked() const;

private:
    QTemporaryDir m_dir;
    QString m_program;
    QByteArray m_saved;
    bool m_hadVariable = false;
};
