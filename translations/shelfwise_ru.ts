<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>DeviceFinder</name>
    <message>
        <source>%1 found on &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;/b&gt;, media file is &lt;b&gt;&lt;font color=#0000ff&gt;%3&lt;/font&gt;&lt;/b&gt; but directory &lt;b&gt;&lt;font color=#ff0000&gt;%4&lt;/b&gt; not found inside the book&lt;br&gt;&lt;br&gt;Please create the directory or go to &lt;b&gt;Options/Collections&lt;/b&gt; configuration screen and define another root directory for reader.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;&lt;font color=#008000&gt;Cache file has been read and parsed OK&lt;/font&gt;&lt;/b&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;&lt;font color=#008000&gt;Media file has been read and parsed OK&lt;/font&gt;&lt;/b&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;font color=#ff0000&gt;&lt;b&gt;Cache file error:&lt;/b&gt;&lt;br&gt;%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;font color=#ff0000&gt;&lt;b&gt;Media file error:&lt;/b&gt;&lt;br&gt;%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 found on &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;/b&gt;, media file is &lt;b&gt;&lt;font color=#0000ff&gt;%3&lt;/font&gt;&lt;/b&gt;&lt;br&gt;Start in &lt;b&gt;&lt;font color=#0000ff&gt;%4&lt;/b&gt;&lt;br&gt;%5</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FPanel</name>
    <message>
        <source>U&amp;mount Sony eBook</source>
        <translation>&amp;Извлечь Sony eBook</translation>
    </message>
    <message>
        <source>U&amp;mount</source>
        <translation>&amp;Извлечь</translation>
    </message>
    <message>
        <source>Trying to cd from &lt;br&gt;&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;to &lt;br&gt;&lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;br&gt;&lt;br&gt;Some changes in the old directory are exist.&lt;br&gt;Do you want to discard them and continue ?</source>
        <translation>Переход из &lt;br&gt;&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;в &lt;br&gt;&lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;br&gt;&lt;br&gt;В старом каталоге есть несохранённые изменения.&lt;br&gt;Отбросить их и продолжить?</translation>
    </message>
    <message>
        <source>cd confirmation</source>
        <translation>Подтверждение перехода</translation>
    </message>
    <message>
        <source>Local Files</source>
        <translation>Локальные файлы</translation>
    </message>
    <message>
        <source>File open error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t open file: &lt;b&gt;%1&lt;/b&gt;&lt;br&gt;&lt;center&gt;&lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;/center&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t rename: &lt;b&gt;%1&lt;/b&gt; to &lt;b&gt;%2&lt;/b&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selection error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expression: &lt;b&gt;%1&lt;/b&gt;&lt;br&gt;&lt;center&gt;&lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;/center&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Выделить</translation>
    </message>
    <message>
        <source>Add selection: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UnSelect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear selection: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Info</name>
    <message>
        <source>Path:</source>
        <translation>Путь:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>Author:</source>
        <translation>Автор:</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Название:</translation>
    </message>
</context>
<context>
    <name>LogWindow</name>
    <message>
        <source>MainWindow</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Media</name>
    <message>
        <source>File: %1&lt;br&gt;Line: %2, Column: %3 -- %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t open file %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is too large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Should be one &quot;cache&quot; tag!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Should be one &quot;xdbLite&quot; tag!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tag &quot;xdbLite&quot; should have &quot;nextID&quot; attribute.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Should be one &quot;records&quot; tag.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File: %1&lt;br&gt;Line: %2 - missing path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File: %1&lt;br&gt;Line: %2 - duplicate id %3 (already used on line %4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t remove file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t remove&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt;: &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;b&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t backup file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t copy &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt; to &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;b&gt;: &lt;b&gt;&lt;font color=#ff0000&gt;%3&lt;/font&gt;&lt;b&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t open file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t open &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt;:&lt;br&gt; &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;b&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t flush file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t flush data to&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt;:&lt;br&gt; &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;b&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File  &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt; &lt;font color=#008000&gt;&lt;br&gt;saved successfully&lt;/font&gt;&lt;/b&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cache</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 file error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;%1 file error:&lt;/b&gt;&lt;br&gt;&lt;font color=#ff0000&gt;&lt;b&gt;%2&lt;/b&gt;&lt;/font&gt;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Zip</name>
    <message>
        <source>ZIP operation completed successfully.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to initialize or load zlib library.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>zlib library error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to create or open file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No archive has been created yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File or directory does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File read error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File write error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File seek error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>confirmDialog</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>shelfkeeper</name>
    <message>
        <source>F9 - FB2LRF</source>
        <translation>F9 - FB2LRF</translation>
    </message>
    <message>
        <source>F9 - FB2/EPUB</source>
        <translation>F9 - FB2/EPUB</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Не найдено</translation>
    </message>
    <message>
        <source>Neither eBook nor SD-card found</source>
        <translation>Не найдены ни книга, ни SD-карта</translation>
    </message>
    <message>
        <source>Exit confirmation</source>
        <translation>Подтверждение выхода</translation>
    </message>
    <message>
        <source>Some changes are exist. Do you
want to discard them and exit ?</source>
        <translation>Есть несохранённые изменения.
Отбросить их и выйти?</translation>
    </message>
    <message>
        <source>Do you really want to quit the Shelfkeeper ?</source>
        <translation>Вы действительно хотите выйти из Shelfkeeper?</translation>
    </message>
    <message>
        <source>New device confirmation</source>
        <translation>Подтверждение смены устройства</translation>
    </message>
    <message>
        <source>Some changes are exist. Do you
want to discard them and continue
to work with another device ?</source>
        <translation>Есть несохранённые изменения.
Отбросить их и продолжить
работу с другим устройством?</translation>
    </message>
    <message>
        <source>Select configuration file for import</source>
        <translation>Выберите файл настроек для импорта</translation>
    </message>
    <message>
        <source>Configuration file (*.ini)</source>
        <translation>Файл настроек (*.ini)</translation>
    </message>
    <message>
        <source>Select configuration file for export</source>
        <translation>Выберите файл настроек для экспорта</translation>
    </message>
    <message>
        <source>Shelfwise</source>
        <translation>Shelfwise</translation>
    </message>
    <message>
        <source>&lt;h3&gt;&lt;center&gt;About program&lt;/center&gt;&lt;/h3&gt;&lt;p&gt;Shelfwise is a simple file manager for Sony eBook Reader PRS650. It provides basic two-panel file manager functionality as well as some Sony eBook Reader specific functions, like collection management&lt;/p&gt;&lt;p&gt;Shelfwise is aware about .lrf, .fb2 and .fb2.zip formats and shows author/title information for these types of files&lt;/p&gt;&lt;center&gt;Version: %1&lt;/center&gt;</source>
        <translation>&lt;h3&gt;&lt;center&gt;О программе&lt;/center&gt;&lt;/h3&gt;&lt;p&gt;Shelfwise — простой файловый менеджер для устройства Sony eBook Reader PRS650. Он умеет всё, что положено двухпанельному файловому менеджеру, и кое-что особенное для Sony eBook Reader, например управление коллекциями&lt;/p&gt;&lt;p&gt;Shelfwise знает форматы .lrf, .fb2 и .fb2.zip и показывает автора и название таких файлов&lt;/p&gt;&lt;center&gt;Версия: %1&lt;/center&gt;</translation>
    </message>
    <message>
        <source>F2 - Refresh</source>
        <translation>F2 - Обновить</translation>
    </message>
    <message>
        <source>F3 - View</source>
        <translation>F3 - Просмотр</translation>
    </message>
    <message>
        <source>F4 - Rename</source>
        <translation>F4 - Переименовать</translation>
    </message>
    <message>
        <source>F5 - Copy</source>
        <translation>F5 - Копировать</translation>
    </message>
    <message>
        <source>F6 - Move</source>
        <translation>F6 - Перенести</translation>
    </message>
    <message>
        <source>F7 - Make dir</source>
        <translation>F7 - Каталог</translation>
    </message>
    <message>
        <source>F8 - Delete</source>
        <translation>F8 - Удалить</translation>
    </message>
    <message>
        <source>F10 - Exit</source>
        <translation>F10 - Выход</translation>
    </message>
    <message>
        <source>Copy and convert every FB2 file to EPUB</source>
        <translation>Копировать, преобразуя каждый файл FB2 в EPUB</translation>
    </message>
    <message>
        <source>eBook</source>
        <translation>Книга</translation>
    </message>
    <message>
        <source>Local Files</source>
        <translation>Локальные файлы</translation>
    </message>
    <message>
        <source>Coll.name:</source>
        <translation>Коллекция:</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>S&amp;elect</source>
        <translation>&amp;Выделить</translation>
    </message>
    <message>
        <source>&amp;UnSelect</source>
        <translation>&amp;Снять выделение</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>В&amp;ыход</translation>
    </message>
    <message>
        <source>&amp;Configuration</source>
        <translation>&amp;Настройки</translation>
    </message>
    <message>
        <source>&amp;Configure...</source>
        <translation>&amp;Настроить...</translation>
    </message>
    <message>
        <source>&amp;Revert to default</source>
        <translation>&amp;Вернуть исходные</translation>
    </message>
    <message>
        <source>&amp;Import configuration</source>
        <translation>&amp;Импорт настроек</translation>
    </message>
    <message>
        <source>&amp;Export configuration</source>
        <translation>&amp;Экспорт настроек</translation>
    </message>
    <message>
        <source>&amp;Actions</source>
        <translation>&amp;Действия</translation>
    </message>
    <message>
        <source>Move item &amp;Up</source>
        <translation>Переместить &amp;вверх</translation>
    </message>
    <message>
        <source>Move item &amp;Down</source>
        <translation>Переместить в&amp;низ</translation>
    </message>
    <message>
        <source>Save &amp;Order</source>
        <translation>Сохранить &amp;порядок</translation>
    </message>
    <message>
        <source>Enumerate</source>
        <translation>Пронумеровать</translation>
    </message>
    <message>
        <source>Un enumerate</source>
        <translation>Убрать номера</translation>
    </message>
    <message>
        <source>So&amp;rt</source>
        <translation>&amp;Сортировать</translation>
    </message>
    <message>
        <source>Sort by &amp;XML</source>
        <translation>Сортировать по &amp;XML</translation>
    </message>
    <message>
        <source>Sort &amp;all collections</source>
        <translation>Сортировать &amp;все коллекции</translation>
    </message>
    <message>
        <source>Look for eBook or SD card</source>
        <translation>Искать книгу или SD-карту</translation>
    </message>
    <message>
        <source>&amp;Scan and create colections</source>
        <translation>&amp;Просмотреть и создать коллекции</translation>
    </message>
    <message>
        <source>U&amp;mount</source>
        <translation>&amp;Извлечь</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Справка</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;О программе</translation>
    </message>
    <message>
        <source>About &amp;Qt</source>
        <translation>О &amp;Qt</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Инструменты</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Выделить</translation>
    </message>
    <message>
        <source>Unselect</source>
        <translation>Снять выделение</translation>
    </message>
    <message>
        <source>Configure</source>
        <translation>Настроить</translation>
    </message>
    <message>
        <source>Move item up</source>
        <translation>Переместить вверх</translation>
    </message>
    <message>
        <source>Move item down</source>
        <translation>Переместить вниз</translation>
    </message>
    <message>
        <source>Save order</source>
        <translation>Сохранить порядок</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Сортировать</translation>
    </message>
    <message>
        <source>Sort by XML</source>
        <translation>Сортировать по XML</translation>
    </message>
    <message>
        <source>Sort all collections</source>
        <translation>Сортировать все коллекции</translation>
    </message>
</context>
</TS>
