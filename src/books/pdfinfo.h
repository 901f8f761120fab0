#pragma once
// Title, author and first page of a PDF, read by the PDF probe program (one
// child process for the run, see PdfProbeClient): a damaged, encrypted or
// hostile file can neither hang nor crash the program that asks.

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;
struct BookInfo;

// The probe: $SHELFWISE_PDFPROBE, else beside the running program, else in
// "../libexec/shelfwise" next to the program's folder (an installed tree
// moved elsewhere), else where it was installed. Empty when none is found.
QString pdfProbePath();
// The same rule on given places; `environment` is the variable's value.
QString findPdfProbe(const QString &environment, const QString &programDir, const QString &libexecDir);
// What the log says, once, when there is no probe to ask.
QString pdfProbeMissingText();

// Whether the first 1,024 bytes hold "%PDF-": a file without it is not
// handed to the probe at all.
bool hasPdfHeader(const QString &path);

// Sets the title and author the PDF names (each only when it names one).
// False, with the reason in `problem`, when the probe could not tell
// (no probe, a damaged or encrypted file, a crash, the time limit).
// Waits for the probe unless the answer is already known.
bool readPdfInfo(const QString &path, BookInfo &info, QString *problem = nullptr);
// True when readPdfInfo would answer without waiting for the probe.
bool pdfInfoAtHand(const QString &path);
// Asks the probe without waiting; `done` runs on `context`'s thread once
// readPdfInfo answers without waiting. The ticket cancels it (do so before
// `context` goes away); 0 when there was nothing to ask (`done` not called).
quint64 requestPdfInfo(const QString &path, QObject *context, std::function<void()> done);
void cancelPdfInfo(quint64 ticket);

// The first page as a PNG at most `pixels` wide and high; empty on failure.
QByteArray renderPdfFirstPage(const QString &path, int pixels, QString *problem = nullptr);
