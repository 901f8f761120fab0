#pragma once
// Packs an assembled EPUB book into an OCF ZIP container: "mimetype" first
// and stored, then the container, the package and the content.

#include "convert/epubbook.h"

#include <QString>

#include <functional>

class Fb2EpubReport;

// Writes the archive at `path`; on failure the reason has gone to `report`.
// `stopped`, looked at between members, breaks the writing off (false, the
// archive left incomplete).
bool writeEpubArchive(const EpubBook &book, const QString &styles, const QString &path, Fb2EpubReport &report,
    const std::function<bool()> &stopped = {});
