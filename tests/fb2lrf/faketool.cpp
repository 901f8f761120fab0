/*
 * Writes one shell script that acts by its first argument; the `args` and `hang` modes fill a side
 * file and rename it, so a reader never meets a half-written one.
 */
#include "faketool.h"

#include <QFile>

bool writeFakeTool(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(R"(#!/bin/sh
mode=$1
shift
case "$mode" in
copy) cp "$1" "$2" ;;
args)
    out=
    for a in "$@"; do out=$a; done
    : > "$out.args"
    for a in "$@"; do printf '[%s]\n' "$a" >> "$out.args"; done
    mv "$out.args" "$out" ;;
env) printf 'LANG=%s\nLC_ALL=%s\nSHELFWISE_FAKE=%s\n' "$LANG" "$LC_ALL" "$SHELFWISE_FAKE" > "$1" ;;
progress) printf '10%%\r20%%\r30%%'; cp "$1" "$2" ;;
crlf) printf 'one\r\ntwo\r\n'; cp "$1" "$2" ;;
fail) echo "bad book"; exit 2 ;;
crash) kill -SEGV $$ ;;
hang)
    sleep 1000 &
    plain=$!
    (trap '' TERM INT; exec sleep 1000) &
    echo "$$ $plain $!" > "$1.part"
    mv "$1.part" "$1"
    wait ;;
flood) head -c 5000000 /dev/zero | tr '\0' 'x'; cp "$1" "$2" ;;
quiet) exit 0 ;;
esac
)");
    // Closed before it is made executable: the buffered text must be on disk, and Linux refuses to
    // run a file still open for writing.
    f.close();
    return f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}
