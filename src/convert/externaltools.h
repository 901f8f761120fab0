#pragma once
// Which outside program runs for a conversion or a view: the configured one,
// or what this machine offers where the configured one is not there.

#include "core/booktype.h"

#include <QString>

struct Settings;

struct Fb2LrfTool
{
    QString program; // fills %FB2LRF
    QString commandTemplate;
};

// The configured converter and template. Where the converter is missing and
// the template is the default one, calibre's ebook-convert (which writes LRF
// when the output ends in ".lrf") with "%FB2LRF %INP %OUT".
Fb2LrfTool fb2LrfTool(const Settings &s);

struct ViewerChoice
{
    QString program; // what to start; empty when nothing fits
    QString missing; // a configured viewer that is not there, to be named to the user
};

// The viewer for a book of kind `type`. The configured viewer when it
// exists; where none is configured, or the default one is not installed,
// the first installed of FBReader and calibre's viewers that reads the kind.
// A viewer the user chose that does not exist is reported, not replaced.
ViewerChoice viewerFor(BookType type, const Settings &s);

// The program `program` names: a path to an executable file as it is, a bare
// name found in the PATH; empty when there is no such program.
QString installedProgram(const QString &program);
