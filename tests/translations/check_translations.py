#!/usr/bin/env python3
"""Fails when a translatable text of the current sources has no translation.

Runs lupdate over the sources into a copy of each translations/*.ts (so texts
added since the file was last updated are caught too) and lists every message
whose translation is missing or marked unfinished.

usage: check_translations.py LUPDATE SOURCE_DIR TRANSLATIONS_DIR WORK_DIR
"""
import pathlib
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET


def untranslated(ts_file):
    missing = []
    for context in ET.parse(ts_file).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            if translation is None or translation.get("type") in ("obsolete", "vanished"):
                continue
            forms = translation.findall("numerusform")
            texts = [f.text for f in forms] if forms else [translation.text]
            if translation.get("type") == "unfinished" or not all(t and t.strip() for t in texts):
                missing.append(f"{name}: {message.findtext('source')!r}")
    return missing


def main():
    lupdate, sources, translations, work = map(pathlib.Path, sys.argv[1:5])
    work.mkdir(parents=True, exist_ok=True)
    failed = False
    ts_files = sorted(translations.glob("*.ts"))
    if not ts_files:
        print(f"no .ts files in {translations}")
        return 1
    for ts in ts_files:
        copy = work / ts.name
        shutil.copyfile(ts, copy)
        # The source language's own catalogue only gives the plural forms.
        plural_only = ["-pluralonly"] if ts.stem.endswith("_en") else []
        subprocess.run([str(lupdate), "-silent", "-no-obsolete", "-locations", "none", *plural_only,
                        str(sources), "-ts", str(copy)], check=True)
        missing = untranslated(copy)
        if missing:
            failed = True
            print(f"{ts.name}: {len(missing)} texts without a translation. Update the file with\n"
                  f"  lupdate -no-obsolete -locations none src -ts translations/{ts.name}\n"
                  f"and translate them (Qt Linguist, or by hand in the file):")
            for m in missing:
                print("  " + m)
        else:
            print(f"{ts.name}: every text is translated")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
