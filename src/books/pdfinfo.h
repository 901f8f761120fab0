#pragma once
// Title, author and first page of a PDF, read by the PDF probe program in a
// child process with a time limit: a damaged, encrypted or hostile file can
// neither hang nor crash the program that asks.

#include <QByteArray>
#include <QString>

struct BookInfo;

// The probe: $SHELFWISE_PDFPROBE, else beside the running program, else
// where it is installed. Empty when none is found.
QString pdfProbePath();

// Sets the title and author the PDF names (each only when it names one).
// False, with the reason in `problem`, when the probe could not tell
// (no probe, a damaged or encrypted file, a crash, the time limit).
bool readPdfInfo(const QString &path, BookInfo &info, QString *problem = nullptr);

// The first page as a PNG at most `pixels` wide and high; empty on failure.
QByteArray renderPdfFirstPage(const QString &path, int pixels, QString *problem = nullptr);
