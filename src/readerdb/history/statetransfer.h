#pragma once
// Bringing the reader's state back after the reader made its database anew:
// found by comparing the database with the newest history copy that had
// state, and written into today's records under today's ids.

#include "readerdb/history/historycopy.h"
#include "readerdb/history/stateplan.h"

#include <QString>

#include <optional>

class HistoryStore;
class LogSink;
class Media;
class UserPrompt;

namespace StateTransfer {

struct Offer
{
    HistoryCopy copy; // the newest copy of the storage with the reader's state
    int books = 0; // books without state now whose copy had some

    // "The reader's database was made anew since DATE: ..."
    QString text() const;
};

// Whether the database `media` holds (as loaded, before the update) lost
// the reader's state that the storage's history still has.
std::optional<Offer> find(const Media &media, const HistoryStore &store);

// Matches today's books (after the update) with the copy's: by path, then
// as the update pairs moved books. PRS-650: the copy's reading attributes,
// the record's children and collections made on the reader go into the
// document. PRS-T: the content rows are written by the save, after the
// rows, with the cache folders moved to the new ids. A book that has state
// today keeps it. False with the reason when the copy does not load.
bool bringBack(Media &media, const Offer &offer, StatePlan &plan, QString &error);

// The window's part around one update: before it, asks whether to bring
// the lost state back; after it, does so and puts the plan in the log.
class Step
{
public:
    void before(Media &media, UserPrompt &prompt);
    // False when the state was to come back and could not (the reason logged).
    bool after(Media &media, LogSink &log);

private:
    std::optional<Offer> m_offer;
    bool m_wanted = false;
};

} // namespace StateTransfer
