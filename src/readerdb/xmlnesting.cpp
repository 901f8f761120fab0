/*
 * Finds over-deep nesting in one pass over the raw bytes, without decoding them or building a
 * tree. findNestingPast jumps from one '<' to the next and keeps a running depth, while the two
 * skip helpers carry it past each construct, so that a '<' inside a comment or a quoted value is
 * not taken for a tag. Whether the text is well formed is left to the parser.
 */
#include "readerdb/xmlnesting.h"

#include <algorithm>
#include <cstring>

namespace {

// Just past the first `marker` at or after `from`, or `end`.
const char *skipPast(const char *from, const char *end, const char *marker)
{
    const size_t length = std::strlen(marker);
    const char *found = std::search(from, end, marker, marker + length);
    return found == end ? end : found + length;
}

// Just past the '>' that closes a tag or declaration begun before `from`,
// passing over quoted values and, for a DOCTYPE, its bracketed subset.
const char *skipTag(const char *from, const char *end)
{
    char quote = 0;
    int brackets = 0;
    for (const char *p = from; p < end; ++p) {
        if (quote) {
            if (*p == quote)
                quote = 0;
        } else if (*p == '"' || *p == '\'') {
            quote = *p;
        } else if (*p == '[') {
            ++brackets;
        } else if (*p == ']') {
            --brackets;
        } else if (*p == '>' && brackets <= 0) {
            return p + 1;
        }
    }
    return end;
}

} // namespace

qsizetype findNestingPast(const QByteArray &xml, int limit)
{
    const char *const begin = xml.constData();
    const char *const end = begin + xml.size();
    // In UTF-16 or UTF-32 a leading '<' has a zero byte beside it, so four bytes are enough to
    // tell.
    if (std::memchr(begin, '\0', size_t(std::min<qsizetype>(xml.size(), 4))))
        return -1;
    int depth = 0;
    const char *p = begin;
    while ((p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p))))) {
        const char *const open = p;
        ++p;
        if (p == end)
            break;
        if (std::strncmp(p, "!--", std::min<size_t>(3, size_t(end - p))) == 0) {
            p = skipPast(p, end, "-->");
        } else if (std::strncmp(p, "![CDATA[", std::min<size_t>(8, size_t(end - p))) == 0) {
            p = skipPast(p, end, "]]>");
        } else if (*p == '?') {
            p = skipPast(p, end, "?>");
        } else if (*p == '!') {
            p = skipTag(p, end);
        } else if (*p == '/') {
            --depth;
            p = skipTag(p, end);
        } else {
            const char *const close = skipTag(p, end);
            // For "<b/>", p is at 'b' and close is p + 3, so close[-2] is the '/'. Such a tag
            // leaves the depth alone. With limit 2, "<a><b><c>" reaches depth 3 at the third tag
            // and gives offset 6.
            const bool empty = close - p >= 2 && close[-2] == '/';
            if (!empty && ++depth > limit)
                return open - begin;
            p = close;
        }
    }
    return -1;
}
