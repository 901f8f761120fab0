<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>CollectionUpdate</name>
    <message numerus="yes">
        <source>No book is left on this storage: OK removes all %n book record(s) from the database.</source>
        <translation>
            <numerusform>No book is left on this storage: OK removes the %n book record from the database.</numerusform>
            <numerusform>No book is left on this storage: OK removes all %n book records from the database.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DeviceSelect</name>
    <message numerus="yes">
        <source>%n storage(s) suitable for collection management were found.&lt;br&gt;&lt;b&gt;&lt;center&gt;Please select one of them.&lt;/center&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>
            <numerusform>%n storage suitable for collection management was found.&lt;br&gt;&lt;b&gt;&lt;center&gt;Please select it.&lt;/center&gt;&lt;/b&gt;&lt;br&gt;</numerusform>
            <numerusform>%n storages suitable for collection management were found.&lt;br&gt;&lt;b&gt;&lt;center&gt;Please select one of them.&lt;/center&gt;&lt;/b&gt;&lt;br&gt;</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FPanel</name>
    <message numerus="yes">
        <source>Copy and convert %n file(s)/folder(s) from:</source>
        <translation>
            <numerusform>Copy and convert %n file or folder from:</numerusform>
            <numerusform>Copy and convert %n files and folders from:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Move %n file(s)/folder(s) from:</source>
        <translation>
            <numerusform>Move %n file or folder from:</numerusform>
            <numerusform>Move %n files and folders from:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Copy %n file(s)/folder(s) from:</source>
        <translation>
            <numerusform>Copy %n file or folder from:</numerusform>
            <numerusform>Copy %n files and folders from:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The following file(s)/folder(s) will be copied and converted:</source>
        <translation>
            <numerusform>This will be copied and converted:</numerusform>
            <numerusform>These will be copied and converted:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The following file(s)/folder(s) will be moved:</source>
        <translation>
            <numerusform>This will be moved:</numerusform>
            <numerusform>These will be moved:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The following file(s)/folder(s) will be copied:</source>
        <translation>
            <numerusform>This will be copied:</numerusform>
            <numerusform>These will be copied:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Delete %n file(s)/folder(s):</source>
        <translation>
            <numerusform>Delete %n file or folder:</numerusform>
            <numerusform>Delete %n files and folders:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Rename %n entries in &lt;b&gt;%1&lt;/b&gt;?</source>
        <translation>
            <numerusform>Rename %n entry in &lt;b&gt;%1&lt;/b&gt;?</numerusform>
            <numerusform>Rename %n entries in &lt;b&gt;%1&lt;/b&gt;?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Sorted %n entries by %1</source>
        <translation>
            <numerusform>Sorted %n entry by %1</numerusform>
            <numerusform>Sorted %n entries by %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Sorted %n entries in the order of the reader&apos;s database</source>
        <translation>
            <numerusform>Sorted %n entry in the order of the reader&apos;s database</numerusform>
            <numerusform>Sorted %n entries in the order of the reader&apos;s database</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Fb2EpubReport</name>
    <message numerus="yes">
        <source>repaired %n fault(s), the first at line %1</source>
        <translation>
            <numerusform>repaired %n fault, at line %1</numerusform>
            <numerusform>repaired %n faults, the first at line %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the archive holds %n book(s); each becomes an EPUB</source>
        <translation>
            <numerusform>the archive holds %n book; it becomes an EPUB</numerusform>
            <numerusform>the archive holds %n books; each becomes an EPUB</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Fb2Lrf</name>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n second(s)</source>
        <translation>
            <numerusform>%n second</numerusform>
            <numerusform>%n seconds</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LogWindow</name>
    <message numerus="yes">
        <source>%1 of %2, %3 of %n file(s)</source>
        <translation>
            <numerusform>%1 of %2, %3 of %n file</numerusform>
            <numerusform>%1 of %2, %3 of %n files</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ReaderState</name>
    <message numerus="yes">
        <source>%n bookmark(s)</source>
        <translation>
            <numerusform>%n bookmark</numerusform>
            <numerusform>%n bookmarks</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n history entries</source>
        <translation>
            <numerusform>%n history entry</numerusform>
            <numerusform>%n history entries</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n note(s)</source>
        <translation>
            <numerusform>%n note</numerusform>
            <numerusform>%n notes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n markup(s)</source>
        <translation>
            <numerusform>%n markup</numerusform>
            <numerusform>%n markups</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n other item(s)</source>
        <translation>
            <numerusform>%n other item</numerusform>
            <numerusform>%n other items</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UpdatePlan</name>
    <message numerus="yes">
        <source>    removed collection - %1 (%n book(s), made on the reader)</source>
        <translation>
            <numerusform>    removed collection - %1 (%n book, made on the reader)</numerusform>
            <numerusform>    removed collection - %1 (%n books, made on the reader)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>    removed collection - %1 (%n book(s))</source>
        <translation>
            <numerusform>    removed collection - %1 (%n book)</numerusform>
            <numerusform>    removed collection - %1 (%n books)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>    kept collection - %1 (made on the reader; %n removed book(s) leave it)</source>
        <translation>
            <numerusform>    kept collection - %1 (made on the reader; %n removed book leaves it)</numerusform>
            <numerusform>    kept collection - %1 (made on the reader; %n removed books leave it)</numerusform>
        </translation>
    </message>
</context>
</TS>
