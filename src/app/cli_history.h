#pragma once
// The part the history plays in `shelfwise collections`: the offer to bring
// the reader's state back after the reader made its database anew.

#include "readerdb/history/stateplan.h"
#include "readerdb/history/statetransfer.h"

#include <QCommandLineOption>
#include <QJsonObject>
#include <QList>

#include <optional>

class Media;
class QCommandLineParser;

class CliStateStep
{
public:
    static QList<QCommandLineOption> options();
    // Looks for lost state before the update and says so on `stream`.
    void before(const QCommandLineParser &parser, const Media &media, FILE *stream);
    // After the update: brings the state back when asked to. False with the reason.
    bool after(Media &media, QString &error);
    // What the plan says of it (empty when nothing was brought back).
    QString planText() const;
    void addToJson(QJsonObject &plan) const;

private:
    std::optional<StateTransfer::Offer> m_offer;
    bool m_wanted = false;
    bool m_applied = false;
    StatePlan m_plan;
};
