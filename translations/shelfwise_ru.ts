<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>BookToolTip</name>
    <message>
        <source>Page: %1</source>
        <translation>Страниц: %1</translation>
    </message>
</context>
<context>
    <name>BooksDb</name>
    <message>
        <source>the database fails its integrity check: %1</source>
        <translation>база не прошла проверку целостности: %1</translation>
    </message>
    <message>
        <source>Can&apos;t make the copy %1.bak: %2</source>
        <translation>Не удалось сделать копию %1.bak: %2</translation>
    </message>
    <message>
        <source>Not written: %1</source>
        <translation>Ничего не записано: %1</translation>
    </message>
    <message>
        <source>Can&apos;t open %1: %2</source>
        <translation>Не удалось открыть %1: %2</translation>
    </message>
    <message>
        <source>Not written (%1 is as it was): %2</source>
        <translation>Ничего не записано (%1 осталась прежней): %2</translation>
    </message>
    <message>
        <source>the integrity check after the changes says: %1</source>
        <translation>проверка целостности после изменений сообщает: %1</translation>
    </message>
    <message>
        <source>%1 failed its check once written (%2); the copy made before was put back.</source>
        <translation>%1 после записи не прошла проверку (%2); копия, сделанная до записи, возвращена на место.</translation>
    </message>
    <message>
        <source>%1 failed its check once written (%2), and the copy %1.bak could not be put back: copy it over %1 before the reader is used.</source>
        <translation>%1 после записи не прошла проверку (%2), и копию %1.bak не удалось вернуть на место: скопируйте её поверх %1, прежде чем пользоваться ридером.</translation>
    </message>
    <message>
        <source>it has no table &quot;%1&quot;</source>
        <translation>в ней нет таблицы «%1»</translation>
    </message>
    <message>
        <source>its table &quot;%1&quot; has no column &quot;%2&quot;</source>
        <translation>в её таблице «%1» нет столбца «%2»</translation>
    </message>
    <message>
        <source>Can&apos;t read %1: %2</source>
        <translation>Не удалось прочитать %1: %2</translation>
    </message>
    <message>
        <source>%1 is in WAL mode (write-ahead logging); the program writes only a library kept with a rollback journal. Nothing was written or made.</source>
        <translation>%1 ведётся в режиме WAL (журнал упреждающей записи); программа записывает только библиотеку с журналом отката. Ничего не записано и не создано.</translation>
    </message>
    <message>
        <source>%1-wal is there: another program is writing the database in WAL mode. Nothing was written or made.</source>
        <translation>Рядом лежит %1-wal: базу в режиме WAL записывает другая программа. Ничего не записано и не создано.</translation>
    </message>
    <message>
        <source>Not written: %1-journal holds a write of another program that was cut off on %2. It can be rolled back as SQLite does it, after a copy of both files: answer Yes when the window asks, or run &quot;shelfwise collections --write --recover&quot;.</source>
        <translation>Не записано: в %1-journal осталась запись другой программы, прерванная %2. Её можно откатить так, как это делает SQLite, предварительно скопировав оба файла: ответьте «Да», когда окно спросит, или запустите «shelfwise collections --write --recover».</translation>
    </message>
    <message>
        <source>Can&apos;t write %1: %2</source>
        <translation>Не удалось записать %1: %2</translation>
    </message>
    <message>
        <source>the write was rolled back: %1</source>
        <translation>запись отменена: %1</translation>
    </message>
</context>
<context>
    <name>BooksDbFiles</name>
    <message>
        <source>Can&apos;t copy %1 to %2 before rolling the cut-off write back: %3</source>
        <translation>Не удалось скопировать %1 в %2 перед откатом прерванной записи: %3</translation>
    </message>
    <message>
        <source>Can&apos;t roll back the write cut off on %1: %2</source>
        <translation>Не удалось откатить запись, прерванную %1: %2</translation>
    </message>
    <message>
        <source>The write cut off on %1 was rolled back, but the file fails its integrity check: %2</source>
        <translation>Запись, прерванная %1, откачена, но файл не проходит проверку целостности: %2</translation>
    </message>
    <message>
        <source>Can&apos;t roll back the write cut off on %1: the journal is still there</source>
        <translation>Не удалось откатить запись, прерванную %1: журнал всё ещё на месте</translation>
    </message>
    <message>
        <source>The write cut off on %1 was rolled back (the files as they were are in %2.cut-%3 and %4.cut-%3).</source>
        <translation>Запись, прерванная %1, откачена (файлы в прежнем виде сохранены в %2.cut-%3 и %4.cut-%3).</translation>
    </message>
</context>
<context>
    <name>BooksDbFiles::Reader</name>
    <message>
        <source>no room for a copy to read it from: %1</source>
        <translation>нет места для копии, из которой её можно прочитать: %1</translation>
    </message>
    <message>
        <source>can&apos;t copy %1 to read it: %2</source>
        <translation>не удалось скопировать %1 для чтения: %2</translation>
    </message>
</context>
<context>
    <name>BooksDbGuard</name>
    <message>
        <source>rows of table &quot;%1&quot; that the update does not change were changed</source>
        <translation>изменены строки таблицы «%1», которые обновление не меняет</translation>
    </message>
    <message>
        <source>table &quot;%1&quot; could not be compared: %2</source>
        <translation>не удалось сравнить таблицу «%1»: %2</translation>
    </message>
    <message>
        <source>trigger &quot;%1&quot; on %2</source>
        <translation>триггер «%1» на %2</translation>
    </message>
</context>
<context>
    <name>CacheExt</name>
    <message>
        <source>the file is too large</source>
        <translation>файл слишком велик</translation>
    </message>
    <message>
        <source>written in %1, not in UTF-8 as the reader writes it</source>
        <translation>записан в кодировке %1, а не в UTF-8, как пишет его ридер</translation>
    </message>
    <message>
        <source>not valid UTF-8</source>
        <translation>не является правильным UTF-8</translation>
    </message>
    <message>
        <source>not well-formed XML (line %1, column %2: %3)</source>
        <translation>не является правильно построенным XML (строка %1, столбец %2: %3)</translation>
    </message>
    <message>
        <source>it has a document type, which the reader&apos;s file never has</source>
        <translation>в нём есть объявление типа документа, которого в файле ридера не бывает</translation>
    </message>
    <message>
        <source>its root element is not &quot;cacheExt&quot;</source>
        <translation>его корневой элемент не &quot;cacheExt&quot;</translation>
    </message>
</context>
<context>
    <name>CollectionSession</name>
    <message>
        <source>The storage was removed: the update is dropped and nothing is written.</source>
        <translation>Накопитель отключён: обновление отменено, ничего не записано.</translation>
    </message>
</context>
<context>
    <name>CollectionUpdate</name>
    <message>
        <source>Scan for books</source>
        <translation>Поиск книг</translation>
    </message>
    <message>
        <source>Remove nonexistent media files</source>
        <translation>Удаление записей об отсутствующих файлах</translation>
    </message>
    <message>
        <source>Remove nonexistent books</source>
        <translation>Удаление отсутствующих книг</translation>
    </message>
    <message>
        <source>Directory not found: %1</source>
        <translation>Папка не найдена: %1</translation>
    </message>
    <message>
        <source>Nothing has been changed.</source>
        <translation>Ничего не изменено.</translation>
    </message>
    <message>
        <source>    link out of the storage, left out - %1</source>
        <translation>    ссылка за пределы носителя, пропущена - %1</translation>
    </message>
    <message>
        <source>    nested deeper than %1 directories, left out (its books keep their records) - %2</source>
        <translation>    вложенность больше %1 папок, пропущена (записи её книг сохранены) - %2</translation>
    </message>
    <message>
        <source>    directory vanished during the scan - %1</source>
        <translation>    папка исчезла во время поиска - %1</translation>
    </message>
    <message>
        <source>Can&apos;t read directory %1: %2</source>
        <translation>Не удаётся прочитать папку %1: %2</translation>
    </message>
    <message>
        <source>    name is not valid UTF-8, left out - %1</source>
        <translation>    имя не в кодировке UTF-8, пропущено - %1</translation>
    </message>
    <message>
        <source>    new collection - %1
</source>
        <translation>    новая коллекция - %1
</translation>
    </message>
    <message>
        <source>    merged collection - %1: books of %2 and %3
</source>
        <translation>    объединённая коллекция - %1: книги из %2 и %3
</translation>
    </message>
    <message>
        <source>Error: no free record id left in %1 - nothing changed</source>
        <translation>Ошибка: в %1 не осталось свободных номеров записей - ничего не изменено</translation>
    </message>
    <message>
        <source>Warning: %1 has a DOCTYPE with external entities (%2): they were not read, the places that use them are left empty, and the DOCTYPE is not written back
</source>
        <translation>Внимание: в DOCTYPE файла %1 есть внешние сущности (%2): они не прочитаны, места, где они используются, оставлены пустыми, и DOCTYPE не будет записан обратно
</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>Отменено.</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Итог</translation>
    </message>
    <message numerus="yes">
        <source>No book is left on this storage: OK removes all %n book record(s) from the database.</source>
        <translation>
            <numerusform>На этом хранилище не осталось книг: OK удалит из базы %n запись о книге.</numerusform>
            <numerusform>На этом хранилище не осталось книг: OK удалит из базы %n записи о книгах.</numerusform>
            <numerusform>На этом хранилище не осталось книг: OK удалит из базы все %n записей о книгах.</numerusform>
        </translation>
    </message>
    <message>
        <source>Collections</source>
        <translation>Коллекции</translation>
    </message>
    <message>
        <source>    now readable   - %1</source>
        <translation>    теперь читается - %1</translation>
    </message>
    <message>
        <source>New and moved books</source>
        <translation>Новые и перемещённые книги</translation>
    </message>
    <message>
        <source>    renamed book   - %1 -&gt; %2</source>
        <translation>    переименована  - %1 -&gt; %2</translation>
    </message>
    <message>
        <source>    moved book     - %1 -&gt; %2</source>
        <translation>    перемещена     - %1 -&gt; %2</translation>
    </message>
    <message>
        <source>    new book       - %1</source>
        <translation>    новая книга    - %1</translation>
    </message>
    <message>
        <source>    not read       - %1: %2</source>
        <translation>    не прочитана   - %1: %2</translation>
    </message>
    <message>
        <source>    can&apos;t read     - %1</source>
        <translation>    не читается    - %1</translation>
    </message>
    <message>
        <source>    unreadable     - %1</source>
        <translation>    нечитаемая     - %1</translation>
    </message>
    <message>
        <source>SD card root directory</source>
        <translation>Папка книг на SD-карте</translation>
    </message>
    <message>
        <source>eBook reader root directory</source>
        <translation>Папка книг во внутренней памяти</translation>
    </message>
    <message>
        <source>The books root directory %1 was not found. It comes from the setting &quot;%2&quot; (%3). Create the directory or choose another in Configuration &gt; Configure... &gt; Collections.</source>
        <translation>Папка книг %1 не найдена. Она задана настройкой &quot;%2&quot; (%3). Создайте эту папку или выберите другую в меню Настройки &gt; Настроить... &gt; Коллекции.</translation>
    </message>
    <message>
        <source>    removed %1, left by an interrupted run</source>
        <translation>    удалён %1, оставшийся от прерванной работы</translation>
    </message>
    <message>
        <source>    name holds a character XML does not allow, left out - %1</source>
        <translation>    в имени символ, недопустимый в XML, пропущено - %1</translation>
    </message>
    <message>
        <source>    none
</source>
        <translation>    нет
</translation>
    </message>
    <message>
        <source>    changed collection - %1: same books, another order
</source>
        <translation>    изменена коллекция - %1: те же книги в другом порядке
</translation>
    </message>
    <message>
        <source>    changed collection - %1: books in: %2, out: %3
</source>
        <translation>    изменена коллекция - %1: добавлено книг: %2, убрано: %3
</translation>
    </message>
    <message>
        <source>PRS-T books directory</source>
        <translation>Папка книг PRS-T</translation>
    </message>
    <message>
        <source>    not a book for this reader (convert it to EPUB with F9) - %1</source>
        <translation>    эта модель не читает такие книги (преобразуйте в EPUB клавишей F9) - %1</translation>
    </message>
    <message>
        <source>    not a book for this reader - %1</source>
        <translation>    эта модель не читает такие книги - %1</translation>
    </message>
    <message>
        <source>    Warning: %1</source>
        <translation>    Предупреждение: %1</translation>
    </message>
    <message>
        <source>    kept collection - %1 (made on the reader)
</source>
        <translation>    сохранена коллекция - %1 (создана на ридере)
</translation>
    </message>
    <message>
        <source>    removed book   - %1
</source>
        <translation>    удалена книга  - %1
</translation>
    </message>
    <message>
        <source>    removed file   - %1
</source>
        <translation>    удалён файл    - %1
</translation>
    </message>
    <message>
        <source>    renamed collection - %1 -&gt; %2
</source>
        <translation>    переименована коллекция - %1 -&gt; %2
</translation>
    </message>
    <message>
        <source>Storage %1, books in %2; the paths below are relative to %2</source>
        <translation>Накопитель %1, книги в папке %2; пути ниже указаны относительно %2</translation>
    </message>
</context>
<context>
    <name>Config</name>
    <message>
        <source>Shelfwise: configuration</source>
        <translation>Shelfwise: настройки</translation>
    </message>
    <message>
        <source>General 1</source>
        <translation>Основные</translation>
    </message>
    <message>
        <source>General 2</source>
        <translation>Дополнительные</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>Цвета</translation>
    </message>
    <message>
        <source>External tools</source>
        <translation>Внешние программы</translation>
    </message>
    <message>
        <source>eBook</source>
        <translation>Ридер</translation>
    </message>
    <message>
        <source>Collections</source>
        <translation>Коллекции</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Сортировка</translation>
    </message>
    <message>
        <source>EPUB</source>
        <translation>EPUB</translation>
    </message>
    <message>
        <source>FB2LRF 1</source>
        <translation>FB2LRF 1</translation>
    </message>
    <message>
        <source>FB2LRF 2</source>
        <translation>FB2LRF 2</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>NA</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Invalid</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Invalid environment syntax: should be VAR=VALUE pair</source>
        <translation>Ошибка в окружении: нужны строки вида ПЕРЕМЕННАЯ=ЗНАЧЕНИЕ</translation>
    </message>
    <message>
        <source>A rule is written s/regexp/replacement/</source>
        <translation>Правило записывается так: s/выражение/замена/</translation>
    </message>
    <message>
        <source>author/title/date/series should appear only once</source>
        <translation>автор, название, дата и серия не должны повторяться</translation>
    </message>
    <message>
        <source>Select %1</source>
        <translation>Выберите: %1</translation>
    </message>
    <message>
        <source>&lt;h3&gt;&lt;center&gt;&quot;Directory&quot; =&gt; &quot;collection name&quot; replacement&lt;/center&gt;&lt;/h3&gt;&lt;p&gt;If you leave this field empty collection names will exactly reflect corresponding directory names.&lt;/p&gt;&lt;p&gt;But you can replace some character from directory name to some other characters in collection names. The replacement syntax is:&lt;br&gt;&lt;br&gt; &lt;b&gt;s/&lt;font color=#0000FF&gt;regexp&lt;/font&gt;/&lt;font color=#0000FF&gt;replacement&lt;/font&gt;/&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Any character may be used as a delimiter instead of &quot;/&quot;. The syntax of regular expression is pretty much perl/sed like, so I won&apos;t explain it here. The only difference is usage of &lt;font color=#0000FF&gt;\1&lt;/font&gt; like patterns as part of replacement string instead of &lt;font color=#0000FF&gt;$1&lt;/font&gt;&lt;/p&gt;&lt;p&gt;More about Qt regular expressions - </source>
        <translation>&lt;h3&gt;&lt;center&gt;Замена «папка» =&gt; «имя коллекции»&lt;/center&gt;&lt;/h3&gt;&lt;p&gt;Если оставить поле пустым, коллекции будут называться в точности как папки.&lt;/p&gt;&lt;p&gt;Но можно заменить одни символы в имени папки на другие в имени коллекции. Правило замены записывается так:&lt;br&gt;&lt;br&gt; &lt;b&gt;s/&lt;font color=#0000FF&gt;выражение&lt;/font&gt;/&lt;font color=#0000FF&gt;замена&lt;/font&gt;/&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Вместо «/» разделителем может быть любой символ. Регулярные выражения здесь почти такие же, как в perl и sed, поэтому подробно о них не рассказываем. Единственное отличие: в строке замены найденные группы обозначаются &lt;font color=#0000FF&gt;\1&lt;/font&gt;, а не &lt;font color=#0000FF&gt;$1&lt;/font&gt;&lt;/p&gt;&lt;p&gt;О регулярных выражениях Qt можно прочитать </translation>
    </message>
    <message>
        <source>here</source>
        <translation>здесь</translation>
    </message>
    <message>
        <source>&lt;/p&gt;Examples:&lt;br&gt;&lt;b&gt;s/_/ /&lt;/b&gt; - Change every underscore symbol to space&lt;br&gt;&lt;b&gt;s/Title_([^)]*)/\1/&lt;/b&gt; - Change Title_SOMETHING to SOMETHING&lt;br&gt;</source>
        <translation>&lt;/p&gt;Примеры:&lt;br&gt;&lt;b&gt;s/_/ /&lt;/b&gt; — заменить каждый знак подчёркивания пробелом&lt;br&gt;&lt;b&gt;s/Title_([^)]*)/\1/&lt;/b&gt; — заменить Title_ЧТО-ТО на ЧТО-ТО&lt;br&gt;</translation>
    </message>
    <message>
        <source>dir. name replacement</source>
        <translation>Замена в именах папок</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Обзор</translation>
    </message>
    <message>
        <source>Selection with &quot;+&quot;</source>
        <translation>Выделение клавишей «+»</translation>
    </message>
    <message>
        <source>Also select directories</source>
        <translation>Выделять и папки</translation>
    </message>
    <message>
        <source>Select files only</source>
        <translation>Выделять только файлы</translation>
    </message>
    <message>
        <source>Selection mode</source>
        <translation>Способы выделения</translation>
    </message>
    <message>
        <source>Right mouse button</source>
        <translation>Правая кнопка мыши</translation>
    </message>
    <message>
        <source>Insert key</source>
        <translation>Клавиша Insert</translation>
    </message>
    <message>
        <source>Ctrl/left mouse button selection</source>
        <translation>Ctrl + левая кнопка мыши</translation>
    </message>
    <message>
        <source>Shift/left mouse button selection</source>
        <translation>Shift + левая кнопка мыши</translation>
    </message>
    <message>
        <source>Reports while copy/delete</source>
        <translation>Отчёт при копировании и удалении</translation>
    </message>
    <message>
        <source>HTML report (fancy and slow)</source>
        <translation>Отчёт в HTML (красиво, но медленно)</translation>
    </message>
    <message>
        <source>Debug info</source>
        <translation>Отладочные сведения</translation>
    </message>
    <message>
        <source>Collect more debug information</source>
        <translation>Собирать больше отладочных сведений</translation>
    </message>
    <message>
        <source>Confirmations</source>
        <translation>Подтверждения</translation>
    </message>
    <message>
        <source>Deleting non empty directories</source>
        <translation>Удаление непустых папок</translation>
    </message>
    <message>
        <source>Overwriting files</source>
        <translation>Перезапись файлов</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Maximal files in conf. screen</source>
        <translation>Наибольшее число файлов в окне подтверждения</translation>
    </message>
    <message>
        <source>Auxiliary windows behavior</source>
        <translation>Вспомогательные окна</translation>
    </message>
    <message>
        <source>Log (progress) window automatically disappears when everything is OK</source>
        <translation>Окно отчёта закрывается само, если всё прошло успешно</translation>
    </message>
    <message>
        <source>F9 action</source>
        <translation>Действие клавиши F9</translation>
    </message>
    <message>
        <source>Convert to EPUB</source>
        <translation>Преобразовать в EPUB</translation>
    </message>
    <message>
        <source>Convert to LRF using FB2LRF utility</source>
        <translation>Преобразовать в LRF программой FB2LRF</translation>
    </message>
    <message>
        <source>Hide files</source>
        <translation>Скрытые файлы</translation>
    </message>
    <message>
        <source>Regular foreground</source>
        <translation>Обычный текст</translation>
    </message>
    <message>
        <source>Regular background</source>
        <translation>Обычный фон</translation>
    </message>
    <message>
        <source>Selected foreground</source>
        <translation>Текст выделенных</translation>
    </message>
    <message>
        <source>Selected background</source>
        <translation>Фон выделенных</translation>
    </message>
    <message>
        <source>Active panel</source>
        <translation>Активная панель</translation>
    </message>
    <message>
        <source>Not active panel</source>
        <translation>Неактивная панель</translation>
    </message>
    <message>
        <source>Miscellaneous</source>
        <translation>Разное</translation>
    </message>
    <message>
        <source>Saved order</source>
        <translation>Порядок сохранён</translation>
    </message>
    <message>
        <source>Not saved order</source>
        <translation>Порядок не сохранён</translation>
    </message>
    <message>
        <source>FB2 viewer</source>
        <translation>Просмотр FB2</translation>
    </message>
    <message>
        <source>FB2 Viewer</source>
        <translation>программа просмотра FB2</translation>
    </message>
    <message>
        <source>LRF viewer</source>
        <translation>Просмотр LRF</translation>
    </message>
    <message>
        <source>LRF Viewer</source>
        <translation>программа просмотра LRF</translation>
    </message>
    <message>
        <source>Directory -&gt; Collection name replacement rule</source>
        <translation>Правило замены: папка -&gt; имя коллекции</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Case sensitive</source>
        <translation>С учётом регистра</translation>
    </message>
    <message>
        <source>Greedy</source>
        <translation>Жадное сопоставление</translation>
    </message>
    <message>
        <source>FB2 file matching patterns</source>
        <translation>Шаблоны имён файлов FB2</translation>
    </message>
    <message>
        <source>UTF 8 / Latin1 transliteration</source>
        <translation>Транслитерация UTF-8 / Latin1</translation>
    </message>
    <message>
        <source>Clear old transliteration</source>
        <translation>Убрать прежнюю транслитерацию</translation>
    </message>
    <message>
        <source>First letter of author</source>
        <translation>Первая буква автора</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>eBook reader root directory</source>
        <translation>Папка книг во внутренней памяти</translation>
    </message>
    <message>
        <source>SD card root directory</source>
        <translation>Папка книг на SD-карте</translation>
    </message>
    <message>
        <source>Concatenate nested directory names to collection name</source>
        <translation>Составлять имя коллекции из имён вложенных папок</translation>
    </message>
    <message>
        <source>Concatenate</source>
        <translation>Составлять</translation>
    </message>
    <message>
        <source>Separator:</source>
        <translation>Разделитель:</translation>
    </message>
    <message>
        <source>Collection for rest of books, which are not part of any other collection</source>
        <translation>Коллекция для книг, не попавших ни в одну другую</translation>
    </message>
    <message>
        <source>Create such collections</source>
        <translation>Создавать такую коллекцию</translation>
    </message>
    <message>
        <source>PRS650:</source>
        <translation>PRS650:</translation>
    </message>
    <message>
        <source>SD card:</source>
        <translation>SD-карта:</translation>
    </message>
    <message>
        <source>Enumerate collections</source>
        <translation>Нумеровать коллекции</translation>
    </message>
    <message>
        <source>Create empty collections</source>
        <translation>Создавать пустые коллекции</translation>
    </message>
    <message>
        <source>Insert dummy book to empty collections</source>
        <translation>Добавлять в пустые коллекции книгу-заглушку</translation>
    </message>
    <message>
        <source>Sort order</source>
        <translation>Порядок сортировки</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>По возрастанию</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>По убыванию</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Автор</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>Series</source>
        <translation>Серия</translation>
    </message>
    <message>
        <source>The series the book file names, then the book&apos;s number in it; books without a series come last</source>
        <translation>Серия, указанная в файле книги, затем номер книги в ней; книги вне серий идут последними</translation>
    </message>
    <message>
        <source>Replace for sort regular expression</source>
        <translation>Замена перед сортировкой</translation>
    </message>
    <message>
        <source>EPUB Styles</source>
        <translation>Стили EPUB</translation>
    </message>
    <message>
        <source>Edit default styles</source>
        <translation>Изменить стили по умолчанию</translation>
    </message>
    <message>
        <source>Temporary directory for EPUB creation</source>
        <translation>Временная папка для создания EPUB</translation>
    </message>
    <message>
        <source>EPUB temp. directory</source>
        <translation>временная папка EPUB</translation>
    </message>
    <message>
        <source>FB2LRF converter</source>
        <translation>Преобразователь FB2LRF</translation>
    </message>
    <message>
        <source>FB2LRF styles file</source>
        <translation>Файл стилей FB2LRF</translation>
    </message>
    <message>
        <source>Temporary directory for LRF creation</source>
        <translation>Временная папка для создания LRF</translation>
    </message>
    <message>
        <source>FB2LRF temp. directory</source>
        <translation>временная папка FB2LRF</translation>
    </message>
    <message>
        <source>Use the directory for resulting LRF, then copy them to destination</source>
        <translation>Создавать LRF в этой папке, затем копировать на место</translation>
    </message>
    <message>
        <source>FB2LRF command line</source>
        <translation>Командная строка FB2LRF</translation>
    </message>
    <message>
        <source>%FB2LRF will be replaced by FB2LRF executable file</source>
        <translation>%FB2LRF заменяется программой FB2LRF</translation>
    </message>
    <message>
        <source>%STYLES will be replaced by styles file</source>
        <translation>%STYLES заменяется файлом стилей</translation>
    </message>
    <message>
        <source>%TEMP will be replaced by temp. directory</source>
        <translation>%TEMP заменяется временной папкой</translation>
    </message>
    <message>
        <source>%INP will be replaced by input file</source>
        <translation>%INP заменяется исходным файлом</translation>
    </message>
    <message>
        <source>%OUT will be replaced by output file</source>
        <translation>%OUT заменяется файлом результата</translation>
    </message>
    <message>
        <source>Show FB2LRF details</source>
        <translation>Подробности работы FB2LRF</translation>
    </message>
    <message>
        <source>Show FB2LRF output only on error</source>
        <translation>Показывать вывод FB2LRF только при ошибке</translation>
    </message>
    <message>
        <source>Show FB2LRF command line</source>
        <translation>Показывать командную строку FB2LRF</translation>
    </message>
    <message>
        <source>Wine virtual drives mapping</source>
        <translation>Виртуальные диски Wine</translation>
    </message>
    <message>
        <source>Wine virtual drive (path) which maps to / directory</source>
        <translation>Диск Wine (путь), соответствующий корневой папке /</translation>
    </message>
    <message>
        <source>Environment for FB2LRF</source>
        <translation>Окружение для FB2LRF</translation>
    </message>
    <message>
        <source>Override existing</source>
        <translation>Заменять существующие</translation>
    </message>
    <message>
        <source>%1 does not exist or cannot be used</source>
        <translation>Путь %1 не существует или недоступен</translation>
    </message>
    <message>
        <source> min</source>
        <translation> мин</translation>
    </message>
    <message>
        <source>no limit</source>
        <translation>без ограничения</translation>
    </message>
    <message>
        <source>Stop FB2LRF when one book takes longer than</source>
        <translation>Остановить FB2LRF, если одна книга занимает дольше</translation>
    </message>
    <message>
        <source>PRS-T books directory (internal memory and SD card)</source>
        <translation>Папка книг PRS-T (внутренняя память и SD-карта)</translation>
    </message>
    <message>
        <source>Keep collections made on the reader</source>
        <translation>Сохранять коллекции, созданные на ридере</translation>
    </message>
    <message>
        <source>History of the reader&apos;s database on this computer</source>
        <translation>История базы ридера на этом компьютере</translation>
    </message>
    <message>
        <source>Keep the last copies:</source>
        <translation>Хранить последние копии:</translation>
    </message>
    <message>
        <source>and every copy younger than:</source>
        <translation>и все копии моложе:</translation>
    </message>
    <message>
        <source> days</source>
        <translation> дн.</translation>
    </message>
    <message>
        <source>but at most, per storage:</source>
        <translation>но не больше, на каждый носитель:</translation>
    </message>
    <message>
        <source> MB</source>
        <translation> МБ</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>As the system</source>
        <translation>Как в системе</translation>
    </message>
    <message>
        <source>Takes effect at the next start of the program.</source>
        <translation>Вступит в силу при следующем запуске программы.</translation>
    </message>
    <message>
        <source>First sort criterion</source>
        <translation>Первый критерий сортировки</translation>
    </message>
    <message>
        <source>Second sort criterion</source>
        <translation>Второй критерий сортировки</translation>
    </message>
    <message>
        <source>Third sort criterion</source>
        <translation>Третий критерий сортировки</translation>
    </message>
</context>
<context>
    <name>DeviceBar</name>
    <message>
        <source>&amp;Open in the left panel</source>
        <translation>&amp;Открыть в левой панели</translation>
    </message>
    <message>
        <source>An eBook storage was plugged in: %1</source>
        <translation>Подключён накопитель электронной книги: %1</translation>
    </message>
    <message>
        <source>&amp;Dismiss</source>
        <translation>С&amp;крыть</translation>
    </message>
</context>
<context>
    <name>DeviceFinder</name>
    <message>
        <source>&lt;b&gt;&lt;font color=#008000&gt;Cache file has been read and parsed OK&lt;/font&gt;&lt;/b&gt;</source>
        <translation>&lt;b&gt;&lt;font color=#008000&gt;База cache.xml прочитана без ошибок&lt;/font&gt;&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;&lt;font color=#008000&gt;Media file has been read and parsed OK&lt;/font&gt;&lt;/b&gt;</source>
        <translation>&lt;b&gt;&lt;font color=#008000&gt;База media.xml прочитана без ошибок&lt;/font&gt;&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;font color=#ff0000&gt;&lt;b&gt;Cache file error:&lt;/b&gt;&lt;br&gt;%1</source>
        <translation>&lt;font color=#ff0000&gt;&lt;b&gt;Ошибка в файле cache:&lt;/b&gt;&lt;br&gt;%1</translation>
    </message>
    <message>
        <source>&lt;font color=#ff0000&gt;&lt;b&gt;Media file error:&lt;/b&gt;&lt;br&gt;%1</source>
        <translation>&lt;font color=#ff0000&gt;&lt;b&gt;Ошибка в файле media:&lt;/b&gt;&lt;br&gt;%1</translation>
    </message>
    <message>
        <source>%1 found on &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;/b&gt;, media file is &lt;b&gt;&lt;font color=#0000ff&gt;%3&lt;/font&gt;&lt;/b&gt;&lt;br&gt;Start in &lt;b&gt;&lt;font color=#0000ff&gt;%4&lt;/b&gt;&lt;br&gt;%5</source>
        <translation>%1 найдена на &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;/b&gt;, файл базы &lt;b&gt;&lt;font color=#0000ff&gt;%3&lt;/font&gt;&lt;/b&gt;&lt;br&gt;Начальная папка &lt;b&gt;&lt;font color=#0000ff&gt;%4&lt;/b&gt;&lt;br&gt;%5</translation>
    </message>
    <message>
        <source>SD card</source>
        <translation>SD-карта</translation>
    </message>
    <message>
        <source>Internal memory</source>
        <translation>Внутренняя память</translation>
    </message>
    <message>
        <source>Directory not found</source>
        <translation>Папка не найдена</translation>
    </message>
    <message>
        <source>Found</source>
        <translation>Найдено</translation>
    </message>
    <message>
        <source>SD card on %1: its database %2 was read without errors. Showing %3</source>
        <translation>SD-карта на %1: база %2 прочитана без ошибок. Открыта папка %3</translation>
    </message>
    <message>
        <source>Internal memory on %1: its database %2 was read without errors. Showing %3</source>
        <translation>Внутренняя память на %1: база %2 прочитана без ошибок. Открыта папка %3</translation>
    </message>
    <message>
        <source>PRS-T SD card</source>
        <translation>SD-карта PRS-T</translation>
    </message>
    <message>
        <source>PRS-T internal memory</source>
        <translation>Внутренняя память PRS-T</translation>
    </message>
    <message>
        <source>&lt;b&gt;&lt;font color=#008000&gt;Library books.db has been read OK&lt;/font&gt;&lt;/b&gt;</source>
        <translation>&lt;b&gt;&lt;font color=#008000&gt;Библиотека books.db прочитана без ошибок&lt;/font&gt;&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;font color=#ff0000&gt;&lt;b&gt;Library books.db error:&lt;/b&gt;&lt;br&gt;%1</source>
        <translation>&lt;font color=#ff0000&gt;&lt;b&gt;Ошибка библиотеки books.db:&lt;/b&gt;&lt;br&gt;%1</translation>
    </message>
    <message>
        <source>%1 on %2: its database %3 was read without errors. Showing %4</source>
        <translation>%1 на %2: база %3 прочитана без ошибок. Открыта папка %4</translation>
    </message>
    <message>
        <source>PRS-T storage</source>
        <translation>накопитель PRS-T</translation>
    </message>
    <message>
        <source>its library cannot be read: %1</source>
        <translation>его библиотеку нельзя прочитать: %1</translation>
    </message>
    <message>
        <source>PRS-650 SD card</source>
        <translation>SD-карта PRS-650</translation>
    </message>
    <message>
        <source>PRS-650 internal memory</source>
        <translation>Внутренняя память PRS-650</translation>
    </message>
    <message>
        <source>PRS-T books directory (internal memory and SD card)</source>
        <translation>Папка книг PRS-T (внутренняя память и SD-карта)</translation>
    </message>
    <message>
        <source>SD card root directory</source>
        <translation>Папка книг на SD-карте</translation>
    </message>
    <message>
        <source>eBook reader root directory</source>
        <translation>Папка книг в памяти ридера</translation>
    </message>
    <message>
        <source>%1 found on &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;/b&gt;, media file is &lt;b&gt;&lt;font color=#0000ff&gt;%3&lt;/font&gt;&lt;/b&gt; but directory &lt;b&gt;&lt;font color=#ff0000&gt;%4&lt;/font&gt;&lt;/b&gt; not found inside the book&lt;br&gt;&lt;br&gt;Please create the directory, or set another one as &lt;b&gt;%5&lt;/b&gt; in &lt;b&gt;Configuration &amp;gt; Configure...&lt;/b&gt;, tab &lt;b&gt;Collections&lt;/b&gt;.</source>
        <translation>%1 найдена на &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;/b&gt;, файл базы &lt;b&gt;&lt;font color=#0000ff&gt;%3&lt;/font&gt;&lt;/b&gt;, но папки &lt;b&gt;&lt;font color=#ff0000&gt;%4&lt;/font&gt;&lt;/b&gt; в ридере нет&lt;br&gt;&lt;br&gt;Создайте эту папку или укажите другую в поле &lt;b&gt;%5&lt;/b&gt;: &lt;b&gt;Настройка &amp;gt; Настроить...&lt;/b&gt;, вкладка &lt;b&gt;Коллекции&lt;/b&gt;.</translation>
    </message>
</context>
<context>
    <name>DeviceSelect</name>
    <message>
        <source>Select device</source>
        <translation>Выбор устройства</translation>
    </message>
    <message numerus="yes">
        <source>%n storage(s) suitable for collection management were found.&lt;br&gt;&lt;b&gt;&lt;center&gt;Please select one of them.&lt;/center&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>
            <numerusform>Найден %n накопитель, на котором можно вести коллекции.&lt;br&gt;&lt;b&gt;&lt;center&gt;Выберите его.&lt;/center&gt;&lt;/b&gt;&lt;br&gt;</numerusform>
            <numerusform>Найдено %n накопителя, на которых можно вести коллекции.&lt;br&gt;&lt;b&gt;&lt;center&gt;Выберите один из них.&lt;/center&gt;&lt;/b&gt;&lt;br&gt;</numerusform>
            <numerusform>Найдено %n накопителей, на которых можно вести коллекции.&lt;br&gt;&lt;b&gt;&lt;center&gt;Выберите один из них.&lt;/center&gt;&lt;/b&gt;&lt;br&gt;</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>EditCSS</name>
    <message>
        <source>Shelfwise: EPUB styles</source>
        <translation>Shelfwise: стили EPUB</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Revert current editing</source>
        <translation>Отменить правку</translation>
    </message>
    <message>
        <source>Revert to default</source>
        <translation>Вернуть исходные</translation>
    </message>
</context>
<context>
    <name>Eject</name>
    <message>
        <source>the system bus is not available%1</source>
        <translation>системная шина недоступна%1</translation>
    </message>
    <message>
        <source>UDisks2 gave an empty answer</source>
        <translation>UDisks2 вернул пустой ответ</translation>
    </message>
    <message>
        <source>no drive known to UDisks2 is mounted at %1</source>
        <translation>в %1 не смонтирован ни один диск, известный UDisks2</translation>
    </message>
    <message>
        <source>%1 is not on a drive that can be ejected</source>
        <translation>%1 находится не на извлекаемом диске</translation>
    </message>
</context>
<context>
    <name>FB2Parser</name>
    <message>
        <source>the book is larger than %1 MB</source>
        <translation>книга больше %1 МБ</translation>
    </message>
</context>
<context>
    <name>FPanel</name>
    <message>
        <source>&lt;br&gt;&lt;br&gt;&lt;b&gt;&lt;font color=#ff0000&gt;These are the computer&apos;s own files, not the reader&apos;s.&lt;/font&gt;&lt;/b&gt;</source>
        <translation>&lt;br&gt;&lt;br&gt;&lt;b&gt;&lt;font color=#ff0000&gt;Это файлы самого компьютера, а не ридера.&lt;/font&gt;&lt;/b&gt;</translation>
    </message>
    <message>
        <source>    link out of the storage, left out - %1
</source>
        <translation>    ссылка за пределы носителя, пропущена - %1
</translation>
    </message>
    <message>
        <source>Un&amp;mount Sony eBook</source>
        <translation>&amp;Извлечь ридер Sony</translation>
    </message>
    <message>
        <source>Un&amp;mount</source>
        <translation>&amp;Извлечь</translation>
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
        <translation>Ошибка открытия файла</translation>
    </message>
    <message>
        <source>Can&apos;t open file: &lt;b&gt;%1&lt;/b&gt;&lt;br&gt;&lt;center&gt;&lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;/center&gt;</source>
        <translation>Не удаётся открыть файл: &lt;b&gt;%1&lt;/b&gt;&lt;br&gt;&lt;center&gt;&lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;/center&gt;</translation>
    </message>
    <message>
        <source>Rename error</source>
        <translation>Ошибка переименования</translation>
    </message>
    <message>
        <source>Can&apos;t rename: &lt;b&gt;%1&lt;/b&gt; to &lt;b&gt;%2&lt;/b&gt;</source>
        <translation>Не удаётся переименовать &lt;b&gt;%1&lt;/b&gt; в &lt;b&gt;%2&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Selection error</source>
        <translation>Ошибка выделения</translation>
    </message>
    <message>
        <source>Expression: &lt;b&gt;%1&lt;/b&gt;&lt;br&gt;&lt;center&gt;&lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;/center&gt;</source>
        <translation>Выражение: &lt;b&gt;%1&lt;/b&gt;&lt;br&gt;&lt;center&gt;&lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;/center&gt;</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Выделить</translation>
    </message>
    <message>
        <source>Add selection: </source>
        <translation>Выделить по шаблону: </translation>
    </message>
    <message>
        <source>Clear selection: </source>
        <translation>Снять выделение по шаблону: </translation>
    </message>
    <message>
        <source>Un&amp;mount SD card</source>
        <translation>&amp;Извлечь SD-карту</translation>
    </message>
    <message>
        <source>Write nothing to eBook</source>
        <translation>Ничего не записывать в ридер</translation>
    </message>
    <message>
        <source>Write all changes back to &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;Note that the backup of original file will be saved as:&lt;br&gt; &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;/b&gt;</source>
        <translation>Записать все изменения в &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;Резервная копия исходного файла будет сохранена как&lt;br&gt; &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Collect debug information</source>
        <translation>Собрать отладочные сведения</translation>
    </message>
    <message>
        <source>Preview %1 file</source>
        <translation>Просмотреть файл %1</translation>
    </message>
    <message>
        <source>Preview %1 file, then you can write it back or cancel and write nothing to eBook</source>
        <translation>Просмотреть файл %1, а затем записать его в ридер или отказаться и ничего не записывать</translation>
    </message>
    <message>
        <source>Unselect</source>
        <translation>Снять выделение</translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>Подтверждение</translation>
    </message>
    <message>
        <source>The directory cannot be read</source>
        <translation>Каталог не читается</translation>
    </message>
    <message>
        <source>Directory %1 is not empty. Delete anyway ?</source>
        <translation>Каталог %1 не пуст. Всё равно удалить?</translation>
    </message>
    <message>
        <source>Moving</source>
        <translation>Перемещение</translation>
    </message>
    <message>
        <source>Copying</source>
        <translation>Копирование</translation>
    </message>
    <message>
        <source> and converting</source>
        <translation> с преобразованием</translation>
    </message>
    <message>
        <source>%1 files to &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;br&gt;&lt;br&gt;</source>
        <translation>%1 файлов в &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;br&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>%1 files to %2

</source>
        <translation>%1 файлов в %2

</translation>
    </message>
    <message>
        <source>File: &lt;b&gt;&lt;font color=#00c0c0&gt;%1&lt;/font&gt;&lt;/b&gt; ... </source>
        <translation>Файл: &lt;b&gt;&lt;font color=#00c0c0&gt;%1&lt;/font&gt;&lt;/b&gt; ... </translation>
    </message>
    <message>
        <source>File: %1 ...</source>
        <translation>Файл: %1 ...</translation>
    </message>
    <message>
        <source>File: %1 ... </source>
        <translation>Файл: %1 ... </translation>
    </message>
    <message>
        <source>,&lt;b&gt;&lt;font color=#ff0000&gt;Not removed&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>,&lt;b&gt;&lt;font color=#ff0000&gt;Не удалён&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>,Not removed
</source>
        <translation>,Не удалён
</translation>
    </message>
    <message>
        <source>&amp;gt;Dir: &lt;b&gt;&lt;font color=#808000&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&amp;gt;Кат: &lt;b&gt;&lt;font color=#808000&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>&gt;Dir: %1
</source>
        <translation>&gt;Кат: %1
</translation>
    </message>
    <message>
        <source>&amp;lt;Dir: &lt;b&gt;&lt;font color=#808000&gt;%1&lt;/font&gt;&lt;/b&gt; - </source>
        <translation>&amp;lt;Кат: &lt;b&gt;&lt;font color=#808000&gt;%1&lt;/font&gt;&lt;/b&gt; - </translation>
    </message>
    <message>
        <source>&lt;Dir: %1 - </source>
        <translation>&lt;Кат: %1 - </translation>
    </message>
    <message>
        <source>Remove files from &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;&lt;br&gt;</source>
        <translation>Удаление файлов из &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>Remove files from %1
</source>
        <translation>Удаление файлов из %1
</translation>
    </message>
    <message>
        <source>&lt;font color=#ff0000&gt;File:&lt;/font&gt; &lt;b&gt;&lt;font color=#00c0c0&gt;%1&lt;/font&gt;&lt;/b&gt; ... </source>
        <translation>&lt;font color=#ff0000&gt;Файл:&lt;/font&gt; &lt;b&gt;&lt;font color=#00c0c0&gt;%1&lt;/font&gt;&lt;/b&gt; ... </translation>
    </message>
    <message>
        <source>&lt;font color=#ff0000&gt;&amp;gt;Dir:&lt;/font&gt; &lt;b&gt;&lt;font color=#808000&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&lt;font color=#ff0000&gt;&amp;gt;Кат:&lt;/font&gt; &lt;b&gt;&lt;font color=#808000&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>&lt;font color=#ff0000&gt;&amp;lt;Dir:&lt;/font&gt; &lt;b&gt;&lt;font color=#808000&gt;%1&lt;/font&gt;&lt;/b&gt; - </source>
        <translation>&lt;font color=#ff0000&gt;&amp;lt;Кат:&lt;/font&gt; &lt;b&gt;&lt;font color=#808000&gt;%1&lt;/font&gt;&lt;/b&gt; - </translation>
    </message>
    <message>
        <source>control character %1</source>
        <translation>управляющий символ %1</translation>
    </message>
    <message>
        <source>a dot at the end</source>
        <translation>точка в конце</translation>
    </message>
    <message>
        <source>a blank at the end</source>
        <translation>пробел в конце</translation>
    </message>
    <message>
        <source>name not allowed on this storage: %1</source>
        <translation>имя недопустимо на этом носителе: %1</translation>
    </message>
    <message>
        <source>File %1 exists. Overwrite?</source>
        <translation>Файл %1 существует. Заменить?</translation>
    </message>
    <message>
        <source>Directory %1 exists. Overwrite it with a file?</source>
        <translation>Каталог %1 существует. Заменить его файлом?</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Отменено</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Не обычный файл</translation>
    </message>
    <message>
        <source>Source and target are the same file</source>
        <translation>Источник и цель — один и тот же файл</translation>
    </message>
    <message>
        <source>The directory could not be replaced</source>
        <translation>Каталог не удалось заменить</translation>
    </message>
    <message>
        <source>No converter is available</source>
        <translation>Нет преобразователя</translation>
    </message>
    <message>
        <source>A directory cannot go into itself</source>
        <translation>Каталог нельзя поместить в него самого</translation>
    </message>
    <message>
        <source>Source and target are the same directory</source>
        <translation>Источник и цель — один и тот же каталог</translation>
    </message>
    <message>
        <source>&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;To:&lt;br&gt;&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;в:&lt;br&gt;&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>Папка:</translation>
    </message>
    <message>
        <source>&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;</source>
        <translation>&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Create directory</source>
        <translation>Создать каталог</translation>
    </message>
    <message>
        <source>Enter new directory: </source>
        <translation>Имя нового каталога: </translation>
    </message>
    <message>
        <source>Directory error</source>
        <translation>Ошибка каталога</translation>
    </message>
    <message>
        <source>Can&apos;t create directory: &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;</source>
        <translation>Не удалось создать каталог: &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Order already set. Overwrite?</source>
        <translation>Порядок уже задан. Перезаписать?</translation>
    </message>
    <message>
        <source>Directory read error</source>
        <translation>Ошибка чтения каталога</translation>
    </message>
    <message>
        <source>Can&apos;t read directory: &lt;b&gt;%1&lt;/b&gt;&lt;br&gt;&lt;center&gt;&lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;/center&gt;</source>
        <translation>Не удаётся прочитать каталог: &lt;b&gt;%1&lt;/b&gt;&lt;br&gt;&lt;center&gt;&lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;/center&gt;</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Недоступно</translation>
    </message>
    <message>
        <source>Sort all disabled in FileSystem mode</source>
        <translation>Сортировка всех коллекций недоступна в режиме файловой системы</translation>
    </message>
    <message>
        <source>Nothing to sort</source>
        <translation>Нечего сортировать</translation>
    </message>
    <message>
        <source>No eBook/SD found - nothing to sort</source>
        <translation>Ридер или SD-карта не найдены - сортировать нечего</translation>
    </message>
    <message>
        <source>Sort confirmation</source>
        <translation>Подтверждение сортировки</translation>
    </message>
    <message>
        <source>All subdirectories under the &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt; directory will be sorted now. All previous order will be lost.&lt;br&gt;&lt;center&gt;&lt;b&gt;&lt;font color=#ff0000&gt;Are you sure?&lt;/font&gt;&lt;/b&gt;&lt;/center&gt;</source>
        <translation>Все подкаталоги каталога &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt; будут сейчас отсортированы. Прежний порядок будет потерян.&lt;br&gt;&lt;center&gt;&lt;b&gt;&lt;font color=#ff0000&gt;Вы уверены?&lt;/font&gt;&lt;/b&gt;&lt;/center&gt;</translation>
    </message>
    <message>
        <source>Sorting directories:
</source>
        <translation>Сортировка каталогов:
</translation>
    </message>
    <message>
        <source>Unmount failure</source>
        <translation>ошибка отключения</translation>
    </message>
    <message>
        <source>Can&apos;t unmount eBook on %1</source>
        <translation>Не удалось отключить ридер на %1</translation>
    </message>
    <message>
        <source>It is a directory, not a drive of its own: it cannot be ejected.</source>
        <translation>Это каталог, а не отдельный диск: его нельзя извлечь.</translation>
    </message>
    <message>
        <source>Unmount complete</source>
        <translation>отключение завершено</translation>
    </message>
    <message>
        <source>eBook on %1 successfully unmounted.</source>
        <translation>Ридер на %1 успешно отключён.</translation>
    </message>
    <message>
        <source>No viewer for %1 books is installed or configured.</source>
        <translation>Программа просмотра книг %1 не установлена и не настроена.</translation>
    </message>
    <message>
        <source>The viewer &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt; does not exist.&lt;br&gt;Choose another one in the configuration.</source>
        <translation>Программа просмотра &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt; не найдена.&lt;br&gt;Выберите другую в настройках.</translation>
    </message>
    <message>
        <source>Viewer status</source>
        <translation>Состояние программы просмотра</translation>
    </message>
    <message>
        <source>Cancelled: the directories not listed above keep their order.
</source>
        <translation>Отменено: каталоги, не перечисленные выше, сохраняют свой порядок.
</translation>
    </message>
    <message>
        <source>Cancelled: the entries not listed above were left as they were.</source>
        <translation>Отменено: всё, что не перечислено выше, осталось как было.</translation>
    </message>
    <message>
        <source>Unmounting the eBook on %1...</source>
        <translation>Отключение ридера на %1...</translation>
    </message>
    <message>
        <source>Unmount</source>
        <translation>Отключение</translation>
    </message>
    <message>
        <source>    nested deeper than %1 directories, left out - %2
</source>
        <translation>    вложенность глубже %1 папок, пропущено - %2
</translation>
    </message>
    <message>
        <source>Removed &lt;b&gt;%1&lt;/b&gt;, left by an interrupted run&lt;br&gt;</source>
        <translation>Удалён &lt;b&gt;%1&lt;/b&gt;, оставшийся от прерванной работы&lt;br&gt;</translation>
    </message>
    <message>
        <source>Removed %1, left by an interrupted run
</source>
        <translation>Удалён %1, оставшийся от прерванной работы
</translation>
    </message>
    <message>
        <source>needs %1, only %2 free</source>
        <translation>нужно %1, свободно только %2</translation>
    </message>
    <message>
        <source>%1  -&gt;  %2</source>
        <translation>%1  -&gt;  %2</translation>
    </message>
    <message>
        <source>Rename 1 entry in &lt;b&gt;%1&lt;/b&gt;?</source>
        <translation>Переименовать 1 элемент в &lt;b&gt;%1&lt;/b&gt;?</translation>
    </message>
    <message>
        <source>Enumerate</source>
        <translation>Пронумеровать</translation>
    </message>
    <message>
        <source>Unenumerate</source>
        <translation>Убрать нумерацию</translation>
    </message>
    <message>
        <source>... more files/folders not listed&lt;br&gt;</source>
        <translation>... остальные файлы и папки не показаны&lt;br&gt;</translation>
    </message>
    <message numerus="yes">
        <source>Copy and convert %n file(s)/folder(s) from:</source>
        <translation>
            <numerusform>Скопировать с преобразованием %n элемент из:</numerusform>
            <numerusform>Скопировать с преобразованием %n элемента из:</numerusform>
            <numerusform>Скопировать с преобразованием %n элементов из:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Move %n file(s)/folder(s) from:</source>
        <translation>
            <numerusform>Переместить %n элемент из:</numerusform>
            <numerusform>Переместить %n элемента из:</numerusform>
            <numerusform>Переместить %n элементов из:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Copy %n file(s)/folder(s) from:</source>
        <translation>
            <numerusform>Скопировать %n элемент из:</numerusform>
            <numerusform>Скопировать %n элемента из:</numerusform>
            <numerusform>Скопировать %n элементов из:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The following file(s)/folder(s) will be copied and converted:</source>
        <translation>
            <numerusform>Будут скопированы с преобразованием:</numerusform>
            <numerusform>Будут скопированы с преобразованием:</numerusform>
            <numerusform>Будут скопированы с преобразованием:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The following file(s)/folder(s) will be moved:</source>
        <translation>
            <numerusform>Будут перемещены:</numerusform>
            <numerusform>Будут перемещены:</numerusform>
            <numerusform>Будут перемещены:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The following file(s)/folder(s) will be copied:</source>
        <translation>
            <numerusform>Будут скопированы:</numerusform>
            <numerusform>Будут скопированы:</numerusform>
            <numerusform>Будут скопированы:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Delete %n file(s)/folder(s):</source>
        <translation>
            <numerusform>Удалить %n элемент:</numerusform>
            <numerusform>Удалить %n элемента:</numerusform>
            <numerusform>Удалить %n элементов:</numerusform>
        </translation>
    </message>
    <message>
        <source>The collection name %1 is not saved.</source>
        <translation>Название коллекции %1 не сохранено.</translation>
    </message>
    <message>
        <source>The order of the entries and the collection name %1 are not saved.</source>
        <translation>Порядок файлов и название коллекции %1 не сохранены.</translation>
    </message>
    <message>
        <source>The order of the entries is not saved.</source>
        <translation>Порядок файлов не сохранён.</translation>
    </message>
    <message numerus="yes">
        <source>Rename %n entries in &lt;b&gt;%1&lt;/b&gt;?</source>
        <translation>
            <numerusform>Переименовать %n элемент в &lt;b&gt;%1&lt;/b&gt;?</numerusform>
            <numerusform>Переименовать %n элемента в &lt;b&gt;%1&lt;/b&gt;?</numerusform>
            <numerusform>Переименовать %n элементов в &lt;b&gt;%1&lt;/b&gt;?</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 does not exist.</source>
        <translation>Папки %1 нет.</translation>
    </message>
    <message>
        <source>%1 is a file, not a folder.</source>
        <translation>%1 — это файл, а не папка.</translation>
    </message>
    <message>
        <source>%1 cannot be opened: you have no permission to read it.</source>
        <translation>Папку %1 нельзя открыть: нет прав на чтение.</translation>
    </message>
    <message>
        <source>Go to folder</source>
        <translation>Переход в папку</translation>
    </message>
    <message>
        <source>T</source>
        <translation> ТБ</translation>
    </message>
    <message>
        <source>G</source>
        <translation> ГБ</translation>
    </message>
    <message>
        <source>M</source>
        <translation> МБ</translation>
    </message>
    <message>
        <source>K</source>
        <translation> КБ</translation>
    </message>
    <message>
        <source>B</source>
        <translation> Б</translation>
    </message>
    <message>
        <source>Leaving %1&lt;br&gt;for %2.&lt;br&gt;&lt;br&gt;%3&lt;br&gt;Save the changes before leaving, or discard them?</source>
        <translation>Переход из %1&lt;br&gt;в %2.&lt;br&gt;&lt;br&gt;%3&lt;br&gt;Сохранить изменения перед переходом или отбросить их?</translation>
    </message>
    <message>
        <source>%1 is not on the eBook storage %2 shown in this panel.</source>
        <translation>Папка %1 не на накопителе ридера %2, который открыт в этой панели.</translation>
    </message>
    <message>
        <source>%1 of %2 marked, %3</source>
        <translation>Выделено %1 из %2, %3</translation>
    </message>
    <message>
        <source>Nothing to sort in %1</source>
        <translation>В папке %1 нечего сортировать</translation>
    </message>
    <message>
        <source>author</source>
        <translation>автор</translation>
    </message>
    <message>
        <source>title</source>
        <translation>название</translation>
    </message>
    <message>
        <source>date</source>
        <translation>дата</translation>
    </message>
    <message>
        <source>series</source>
        <translation>серия</translation>
    </message>
    <message>
        <source>%1, descending</source>
        <translation>%1, по убыванию</translation>
    </message>
    <message numerus="yes">
        <source>Sorted %n entries by %1</source>
        <translation>
            <numerusform>Отсортирован %n элемент: %1</numerusform>
            <numerusform>Отсортировано %n элемента: %1</numerusform>
            <numerusform>Отсортировано %n элементов: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Sorted %n entries in the order of the reader&apos;s database</source>
        <translation>
            <numerusform>%n элемент упорядочен как в базе ридера</numerusform>
            <numerusform>%n элемента упорядочены как в базе ридера</numerusform>
            <numerusform>%n элементов упорядочены как в базе ридера</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Fb2Archive</name>
    <message>
        <source>not a readable ZIP archive</source>
        <translation>это не читаемый ZIP-архив</translation>
    </message>
    <message>
        <source>the archive holds no FB2 book</source>
        <translation>в архиве нет книги FB2</translation>
    </message>
    <message>
        <source>%1 inside the archive is compressed with %2; only deflate and store can be read</source>
        <translation>%1 в архиве сжат методом %2; читаются только deflate и store</translation>
    </message>
    <message>
        <source>%1 inside the archive is larger than %2 MB</source>
        <translation>%1 в архиве больше %2 МБ</translation>
    </message>
    <message>
        <source>%1 inside the archive cannot be unpacked</source>
        <translation>%1 из архива не удаётся распаковать</translation>
    </message>
</context>
<context>
    <name>Fb2Epub</name>
    <message>
        <source>%1 already exists</source>
        <translation>%1 уже существует</translation>
    </message>
</context>
<context>
    <name>Fb2EpubReport</name>
    <message>
        <source>&lt;br&gt;&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#0000ff&gt;Parse FB2&lt;/font&gt;&lt;/b&gt;</source>
        <translation>&lt;br&gt;&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#0000ff&gt;Разбор FB2&lt;/font&gt;&lt;/b&gt;</translation>
    </message>
    <message>
        <source>
    Parse FB2</source>
        <translation>
    Разбор FB2</translation>
    </message>
    <message>
        <source>&lt;br&gt;Can&apos;t open file %1: &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&lt;br&gt;Не удаётся открыть файл %1: &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>
Can&apos;t open file %1: %2
</source>
        <translation>
Не удаётся открыть файл %1: %2
</translation>
    </message>
    <message>
        <source>&lt;br&gt;&lt;b&gt;&lt;font color=#ff0000&gt;Parse error&lt;/font&gt;&lt;/b&gt; -- Line: %1, Column: %2 -- %3&lt;br&gt;</source>
        <translation>&lt;br&gt;&lt;b&gt;&lt;font color=#ff0000&gt;Ошибка разбора&lt;/font&gt;&lt;/b&gt; -- Строка: %1, столбец: %2 -- %3&lt;br&gt;</translation>
    </message>
    <message>
        <source>
Parse error -- Line: %1, Column: %2 -- %3
</source>
        <translation>
Ошибка разбора -- Строка: %1, столбец: %2 -- %3
</translation>
    </message>
    <message>
        <source>&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#0000ff&gt;Create EPUB&lt;/font&gt;&lt;/b&gt;</source>
        <translation>&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#0000ff&gt;Создание EPUB&lt;/font&gt;&lt;/b&gt;</translation>
    </message>
    <message>
        <source>    Create EPUB</source>
        <translation>    Создание EPUB</translation>
    </message>
    <message>
        <source>&lt;br&gt;&lt;b&gt;&lt;font color=#ff0000&gt;Temporary directory &quot;%1&quot; doesn&apos;t exist&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&lt;br&gt;&lt;b&gt;&lt;font color=#ff0000&gt;Временный каталог «%1» не существует&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>
Temporary directory &quot;%1&quot; doesn&apos;t exist.
</source>
        <translation>
Временный каталог «%1» не существует.
</translation>
    </message>
    <message>
        <source>
Can&apos;t create directory %1
</source>
        <translation>
Не удаётся создать каталог %1
</translation>
    </message>
    <message>
        <source>&lt;br&gt;&lt;b&gt;&lt;font color=#ff0000&gt;At least one &quot;body&quot; tag should exist&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&lt;br&gt;&lt;b&gt;&lt;font color=#ff0000&gt;Должен быть хотя бы один тег «body»&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>
At least one &quot;body&quot; tag should exist
</source>
        <translation>
Должен быть хотя бы один тег «body»
</translation>
    </message>
    <message>
        <source>&lt;br&gt;Can&apos;t open &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;: &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&lt;br&gt;Не удаётся открыть &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;: &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>
Can&apos;t open %1: %2
</source>
        <translation>
Не удаётся открыть %1: %2
</translation>
    </message>
    <message>
        <source>&lt;br&gt;Can&apos;t add %1: &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;br&gt;
</source>
        <translation>&lt;br&gt;Не удаётся добавить %1: &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;br&gt;
</translation>
    </message>
    <message>
        <source>
Can&apos;t add %1: %2
</source>
        <translation>
Не удаётся добавить %1: %2
</translation>
    </message>
    <message>
        <source>&lt;br&gt;Can&apos;t close archive %1: &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;br&gt;
</source>
        <translation>&lt;br&gt;Не удаётся закрыть архив %1: &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;br&gt;
</translation>
    </message>
    <message>
        <source>
Can&apos;t close archive %1: %2
</source>
        <translation>
Не удаётся закрыть архив %1: %2
</translation>
    </message>
    <message>
        <source>&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#0000ff&gt;Copy to dest.&lt;/font&gt;&lt;/b&gt;</source>
        <translation>&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#0000ff&gt;Копирование&lt;/font&gt;&lt;/b&gt;</translation>
    </message>
    <message>
        <source>    Copy to dest.</source>
        <translation>    Копирование</translation>
    </message>
    <message>
        <source>&lt;br&gt;Can&apos;t copy: &lt;b&gt;&lt;font color=#ff0000&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&lt;br&gt;Не удаётся скопировать: &lt;b&gt;&lt;font color=#ff0000&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>
Can&apos;t copy: %1
</source>
        <translation>
Не удаётся скопировать: %1
</translation>
    </message>
    <message>
        <source>&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#00ff00&gt;OK&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#00ff00&gt;OK&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>    OK
</source>
        <translation>    OK
</translation>
    </message>
    <message>
        <source>repaired 1 fault, at line %1</source>
        <translation>исправлена 1 ошибка, в строке %1</translation>
    </message>
    <message>
        <source>picture %1 left out: its data is damaged</source>
        <translation>рисунок %1 пропущен: его данные повреждены</translation>
    </message>
    <message>
        <source>picture %1 left out: not a PNG, JPEG or GIF picture</source>
        <translation>рисунок %1 пропущен: это не рисунок PNG, JPEG или GIF</translation>
    </message>
    <message>
        <source>cover picture %1 not found</source>
        <translation>рисунок обложки %1 не найден</translation>
    </message>
    <message>
        <source>&lt;br&gt;Book %1: %2 -&amp;gt; %3</source>
        <translation>&lt;br&gt;Книга %1: %2 -&amp;gt; %3</translation>
    </message>
    <message>
        <source>
Book %1: %2 -&gt; %3</source>
        <translation>
Книга %1: %2 -&gt; %3</translation>
    </message>
    <message>
        <source>&lt;br&gt;&lt;b&gt;&lt;font color=#ff0000&gt;Cancelled&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&lt;br&gt;&lt;b&gt;&lt;font color=#ff0000&gt;Отменено&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>
    Cancelled
</source>
        <translation>
    Отменено
</translation>
    </message>
    <message numerus="yes">
        <source>repaired %n fault(s), the first at line %1</source>
        <translation>
            <numerusform>исправлена %n ошибка, первая в строке %1</numerusform>
            <numerusform>исправлено %n ошибки, первая в строке %1</numerusform>
            <numerusform>исправлено %n ошибок, первая в строке %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the archive holds %n book(s); each becomes an EPUB</source>
        <translation>
            <numerusform>в архиве %n книга; из каждой будет EPUB</numerusform>
            <numerusform>в архиве %n книги; из каждой будет EPUB</numerusform>
            <numerusform>в архиве %n книг; из каждой будет EPUB</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Fb2Lrf</name>
    <message>
        <source>&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;br&gt;&lt;b&gt;&lt;font color=#ff0000&gt;Invalid FB2LRF command line:&lt;/font&gt; both %INP and %OUT should be present&lt;/b&gt;&lt;br&gt;</source>
        <translation>&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;br&gt;&lt;b&gt;&lt;font color=#ff0000&gt;Неверная командная строка FB2LRF:&lt;/font&gt; должны присутствовать и %INP, и %OUT&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>
    Invalid FB2LRF command line: both %INP and %OUT should be present
</source>
        <translation>
    Неверная командная строка FB2LRF: должны присутствовать и %INP, и %OUT
</translation>
    </message>
    <message>
        <source>&lt;br&gt;&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#ff0000&gt;Temporary directory for LRF creation does not exist:&lt;/font&gt; &lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&lt;br&gt;&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#ff0000&gt;Временный каталог для создания LRF не существует:&lt;/font&gt; &lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>
    Temporary directory for LRF creation does not exist: %1
</source>
        <translation>
    Временный каталог для создания LRF не существует: %1
</translation>
    </message>
    <message>
        <source>&lt;b&gt;&lt;font color=#ff0000&gt;FAIL&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&lt;b&gt;&lt;font color=#ff0000&gt;ОШИБКА&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>FAIL
</source>
        <translation>ОШИБКА
</translation>
    </message>
    <message>
        <source>&lt;br&gt;&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&lt;br&gt;&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>
    %1
</source>
        <translation>
    %1
</translation>
    </message>
    <message>
        <source>&lt;br&gt;&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#ff0000&gt;Can&apos;t start process&lt;/b&gt;&lt;/font&gt;</source>
        <translation>&lt;br&gt;&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#ff0000&gt;Не удалось запустить процесс&lt;/b&gt;&lt;/font&gt;</translation>
    </message>
    <message>
        <source>
    Can&apos;t start process:</source>
        <translation>
    Не удалось запустить процесс:</translation>
    </message>
    <message>
        <source>&lt;br&gt;&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;Command: &lt;b&gt;%1&lt;/b&gt;</source>
        <translation>&lt;br&gt;&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;Команда: &lt;b&gt;%1&lt;/b&gt;</translation>
    </message>
    <message>
        <source>
    Command: %1</source>
        <translation>
    Команда: %1</translation>
    </message>
    <message>
        <source>&lt;br&gt;&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;Param #%1: &lt;b&gt;%2&lt;/b&gt;</source>
        <translation>&lt;br&gt;&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;Параметр №%1: &lt;b&gt;%2&lt;/b&gt;</translation>
    </message>
    <message>
        <source>
    Param #%1: &lt;b&gt;%2&lt;/b&gt;</source>
        <translation>
    Параметр №%1: &lt;b&gt;%2&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;&lt;font color=#ff0000&gt;FAIL - Crashed&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&lt;b&gt;&lt;font color=#ff0000&gt;ОШИБКА - аварийное завершение&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>FAIL - Crashed
</source>
        <translation>ОШИБКА - аварийное завершение
</translation>
    </message>
    <message>
        <source>&lt;b&gt;&lt;font color=#ff0000&gt;FAIL, exit code=%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&lt;b&gt;&lt;font color=#ff0000&gt;ОШИБКА, код выхода=%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>FAIL, exit code=%1
</source>
        <translation>ОШИБКА, код выхода=%1
</translation>
    </message>
    <message>
        <source>&lt;b&gt;&lt;font color=#ff0000&gt;FAIL - Cancelled&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&lt;b&gt;&lt;font color=#ff0000&gt;ОШИБКА - отменено&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>FAIL - Cancelled
</source>
        <translation>ОШИБКА - отменено
</translation>
    </message>
    <message>
        <source>&lt;b&gt;&lt;font color=#ff0000&gt;FAIL, no output file&lt;/font&gt; &lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&lt;b&gt;&lt;font color=#ff0000&gt;ОШИБКА, нет выходного файла&lt;/font&gt; &lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>FAIL, no output file %1
</source>
        <translation>ОШИБКА, нет выходного файла %1
</translation>
    </message>
    <message>
        <source>&lt;b&gt;&lt;font color=#00ff00&gt;OK&lt;/font&gt;&lt;/b&gt;</source>
        <translation>&lt;b&gt;&lt;font color=#00ff00&gt;OK&lt;/font&gt;&lt;/b&gt;</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>, move &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt; to &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>, перемещение &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt; в &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>, move %1 to %2
</source>
        <translation>, перемещение %1 в %2
</translation>
    </message>
    <message>
        <source>Copy failed: &lt;font color=#ff0000&gt;%1&lt;/font&gt;&lt;/b&gt;</source>
        <translation>Ошибка копирования: &lt;font color=#ff0000&gt;%1&lt;/font&gt;&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Copy failed: %1</source>
        <translation>Ошибка копирования: %1</translation>
    </message>
    <message>
        <source>Remove failed: &lt;font color=#ff0000&gt;%1&lt;/font&gt;&lt;/b&gt;</source>
        <translation>Ошибка удаления: &lt;font color=#ff0000&gt;%1&lt;/font&gt;&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Remove failed: %1</source>
        <translation>Ошибка удаления: %1</translation>
    </message>
    <message>
        <source>&lt;b&gt;&lt;font color=#00ff00&gt;OK&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&lt;b&gt;&lt;font color=#00ff00&gt;OK&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>OK
</source>
        <translation>OK
</translation>
    </message>
    <message>
        <source>&lt;br&gt;&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#ff0000&gt;Can&apos;t create a work directory for LRF creation in&lt;/font&gt; &lt;font color=#0000ff&gt;%1&lt;/font&gt;: &lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</source>
        <translation>&lt;br&gt;&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;&lt;b&gt;&lt;font color=#ff0000&gt;Не удалось создать рабочий каталог для создания LRF в&lt;/font&gt; &lt;font color=#0000ff&gt;%1&lt;/font&gt;: &lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;/b&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>
    Can&apos;t create a work directory for LRF creation in %1: %2
</source>
        <translation>
    Не удалось создать рабочий каталог для создания LRF в %1: %2
</translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n минуту</numerusform>
            <numerusform>%n минуты</numerusform>
            <numerusform>%n минут</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n second(s)</source>
        <translation>
            <numerusform>%n секунду</numerusform>
            <numerusform>%n секунды</numerusform>
            <numerusform>%n секунд</numerusform>
        </translation>
    </message>
    <message>
        <source>FAIL - Not finished within %1; the converter was stopped</source>
        <translation>ОШИБКА - не закончил за %1; конвертер остановлен</translation>
    </message>
</context>
<context>
    <name>Fb2Source</name>
    <message>
        <source>the book is larger than %1 MB</source>
        <translation>книга больше %1 МБ</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>это не обычный файл</translation>
    </message>
    <message>
        <source>%1 inside the archive is larger than %2 MB</source>
        <translation>%1 в архиве больше %2 МБ</translation>
    </message>
    <message>
        <source>%1 inside the archive cannot be unpacked</source>
        <translation>%1 из архива не удаётся распаковать</translation>
    </message>
</context>
<context>
    <name>Fb2Tolerant</name>
    <message>
        <source>a NUL character, which XML does not allow</source>
        <translation>символ NUL, недопустимый в XML</translation>
    </message>
    <message>
        <source>the encoding &quot;%1&quot; is not known</source>
        <translation>неизвестная кодировка «%1»</translation>
    </message>
    <message>
        <source>the byte 0x%1 is not valid %2</source>
        <translation>байт 0x%1 недопустим в %2</translation>
    </message>
</context>
<context>
    <name>Fb2Tree</name>
    <message>
        <source>Elements nested deeper than %1 levels</source>
        <translation>Элементы вложены глубже %1 уровней</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Отменено</translation>
    </message>
</context>
<context>
    <name>History</name>
    <message>
        <source>the file %1 cannot be read: %2</source>
        <translation>файл %1 не читается: %2</translation>
    </message>
    <message>
        <source>the file %1 is not the one that was kept</source>
        <translation>файл %1 не тот, что был сохранён</translation>
    </message>
    <message>
        <source>the file %1 cannot be read</source>
        <translation>файл %1 не читается</translation>
    </message>
    <message>
        <source>No copy of %1 was kept in the history: %2</source>
        <translation>Копия %1 не сохранена в истории: %2</translation>
    </message>
    <message>
        <source>History</source>
        <translation>История</translation>
    </message>
    <message>
        <source>A copy of %1 was kept in the history: %2</source>
        <translation>Копия %1 сохранена в истории: %2</translation>
    </message>
    <message>
        <source>The history already holds this %1 (%2).</source>
        <translation>В истории уже есть этот %1 (%2).</translation>
    </message>
    <message>
        <source>Can&apos;t save file</source>
        <translation>Не удалось сохранить файл</translation>
    </message>
    <message>
        <source>The reader&apos;s state was not brought back into &lt;b&gt;%1&lt;/b&gt;: %2</source>
        <translation>Состояние ридера не возвращено в &lt;b&gt;%1&lt;/b&gt;: %2</translation>
    </message>
    <message>
        <source>the copy holds characters its encoding cannot represent</source>
        <translation>в копии есть символы, которых нет в её кодировке</translation>
    </message>
    <message>
        <source>cannot make a working copy of %1</source>
        <translation>не удалось сделать рабочую копию %1</translation>
    </message>
    <message>
        <source>Restore %1 of %2 (%3, kept by %4 for &quot;%5&quot;) to %6
</source>
        <translation>Восстановление %1 от %2 (%3, сохранено %4 при «%5») в %6
</translation>
    </message>
    <message>
        <source>  the copy was kept from another storage (%1); written here as --force-storage says
</source>
        <translation>  копия сделана с другого носителя (%1); записывается сюда по --force-storage
</translation>
    </message>
    <message>
        <source>  refused: %1
</source>
        <translation>  отказ: %1
</translation>
    </message>
    <message>
        <source>  the file on the storage already holds this copy
</source>
        <translation>  файл на носителе уже совпадает с этой копией
</translation>
    </message>
    <message>
        <source>  book back        - %1
</source>
        <translation>  книга вернётся   - %1
</translation>
    </message>
    <message>
        <source>  book gone        - %1
</source>
        <translation>  книга уйдёт      - %1
</translation>
    </message>
    <message>
        <source>  left out (no file) - %1
</source>
        <translation>  пропущена (нет файла) - %1
</translation>
    </message>
    <message>
        <source>%1 books back, %2 gone, %3 left out without their files
</source>
        <translation>книг вернётся: %1, уйдёт: %2, пропущено без файлов: %3
</translation>
    </message>
    <message>
        <source>the copy was kept from another storage (%1); name this one with --force-storage to write it here</source>
        <translation>копия сделана с другого носителя (%1); чтобы записать её сюда, укажите --force-storage</translation>
    </message>
    <message>
        <source>the copy is damaged: %1</source>
        <translation>копия повреждена: %1</translation>
    </message>
    <message>
        <source>%1 is not on the storage</source>
        <translation>%1 нет на носителе</translation>
    </message>
    <message>
        <source>the present file could not be kept in the history first (%1); nothing was written</source>
        <translation>текущий файл не удалось сначала сохранить в истории (%1); ничего не записано</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>не удалось прочитать %1: %2</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>не удалось записать %1: %2</translation>
    </message>
    <message>
        <source>its description cannot be read</source>
        <translation>её описание не читается</translation>
    </message>
    <message>
        <source>its description names no file</source>
        <translation>в её описании нет ни одного файла</translation>
    </message>
    <message>
        <source>the file %1 is missing</source>
        <translation>нет файла %1</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>не удалось создать папку %1</translation>
    </message>
    <message>
        <source>cannot write the description in %1</source>
        <translation>не удалось записать описание в %1</translation>
    </message>
    <message>
        <source>cannot rename %1</source>
        <translation>не удалось переименовать %1</translation>
    </message>
    <message>
        <source>its description names a place outside the storage</source>
        <translation>её описание указывает место вне носителя</translation>
    </message>
    <message>
        <source>The reader&apos;s state from the history was written into &lt;b&gt;%1&lt;/b&gt;.</source>
        <translation>Состояние ридера из истории записано в &lt;b&gt;%1&lt;/b&gt;.</translation>
    </message>
</context>
<context>
    <name>HistoryDialog</name>
    <message>
        <source>History of %1</source>
        <translation>История %1</translation>
    </message>
    <message>
        <source>Copies of the reader&apos;s database kept before each write, newest first.&lt;br&gt;Folder: &lt;tt&gt;%1&lt;/tt&gt;</source>
        <translation>Копии базы ридера, сохранённые перед каждой записью, новые сверху.&lt;br&gt;Папка: &lt;tt&gt;%1&lt;/tt&gt;</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Вид</translation>
    </message>
    <message>
        <source>Books</source>
        <translation>Книги</translation>
    </message>
    <message>
        <source>Collections</source>
        <translation>Коллекции</translation>
    </message>
    <message>
        <source>With reader&apos;s state</source>
        <translation>С состоянием ридера</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Written by</source>
        <translation>Кем записана</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>damaged: %1</source>
        <translation>повреждена: %1</translation>
    </message>
    <message>
        <source>No copy yet: one is kept before the next write of the database.</source>
        <translation>Копий пока нет: копия будет сохранена перед следующей записью базы.</translation>
    </message>
    <message>
        <source>History</source>
        <translation>История</translation>
    </message>
    <message>
        <source>No reader is open: look for the eBook or SD card first.</source>
        <translation>Ридер не открыт: сначала найдите ридер или SD-карту.</translation>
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
    <message>
        <source>Series:</source>
        <translation>Серия:</translation>
    </message>
    <message>
        <source>%1, book %2</source>
        <translation>%1, книга %2</translation>
    </message>
    <message>
        <source>Page: %1</source>
        <translation>Страниц: %1</translation>
    </message>
</context>
<context>
    <name>KeysHelp</name>
    <message>
        <source>Tab</source>
        <translation>Tab</translation>
    </message>
    <message>
        <source>Make the other list active</source>
        <translation>Перейти в другую панель</translation>
    </message>
    <message>
        <source>Arrows, Page Up/Down, Home, End</source>
        <translation>Стрелки, Page Up/Down, Home, End</translation>
    </message>
    <message>
        <source>Move the cursor</source>
        <translation>Передвинуть курсор</translation>
    </message>
    <message>
        <source>Enter, double click</source>
        <translation>Enter, двойной щелчок</translation>
    </message>
    <message>
        <source>Open the folder</source>
        <translation>Открыть папку</translation>
    </message>
    <message>
        <source>Backspace</source>
        <translation>Backspace</translation>
    </message>
    <message>
        <source>Up one folder</source>
        <translation>Папка уровнем выше</translation>
    </message>
    <message>
        <source>Letters and digits</source>
        <translation>Буквы и цифры</translation>
    </message>
    <message>
        <source>Find the first entry whose name begins so (on the reader, or whose title does); a second&apos;s pause or Escape ends the search</source>
        <translation>Быстрый поиск: курсор встаёт на первый файл, имя которого (на ридере — или название книги) начинается с набранного; поиск заканчивается через секунду паузы или по Escape</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>Type a path into the box above the list: Enter goes there, Escape comes back</source>
        <translation>Ввести путь в строку над панелью: Enter — перейти, Escape — вернуться в панель</translation>
    </message>
    <message>
        <source>Insert, right click</source>
        <translation>Insert, правый щелчок</translation>
    </message>
    <message>
        <source>Mark or unmark the entry; copy, move and delete work on the marked entries</source>
        <translation>Выделить файл или снять выделение; копирование, перенос и удаление работают с выделенными</translation>
    </message>
    <message>
        <source>+ and -</source>
        <translation>+ и -</translation>
    </message>
    <message>
        <source>Mark and unmark by patterns such as *.fb2,*.zip</source>
        <translation>Выделить и снять выделение по маскам, например, *.fb2,*.zip</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>This list of keys</source>
        <translation>Этот список клавиш</translation>
    </message>
    <message>
        <source>F2, Ctrl+R</source>
        <translation>F2, Ctrl+R</translation>
    </message>
    <message>
        <source>Refresh the list</source>
        <translation>Обновить панель</translation>
    </message>
    <message>
        <source>F3</source>
        <translation>F3</translation>
    </message>
    <message>
        <source>View the book in a viewer</source>
        <translation>Просмотр книги</translation>
    </message>
    <message>
        <source>F4</source>
        <translation>F4</translation>
    </message>
    <message>
        <source>Rename in place (Escape keeps the old name)</source>
        <translation>Переименовать на месте (Escape оставляет старое имя)</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>Copy into the other list&apos;s folder</source>
        <translation>Копировать в папку другой панели</translation>
    </message>
    <message>
        <source>F6</source>
        <translation>F6</translation>
    </message>
    <message>
        <source>Move into the other list&apos;s folder</source>
        <translation>Переместить в папку другой панели</translation>
    </message>
    <message>
        <source>F7</source>
        <translation>F7</translation>
    </message>
    <message>
        <source>Make a folder</source>
        <translation>Создать папку</translation>
    </message>
    <message>
        <source>F8, Delete</source>
        <translation>F8, Delete</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>F9</source>
        <translation>F9</translation>
    </message>
    <message>
        <source>Copy, converting FB2 books</source>
        <translation>Копировать с преобразованием книг FB2</translation>
    </message>
    <message>
        <source>F10</source>
        <translation>F10</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Shift+Up, Shift+Down</source>
        <translation>Shift+Вверх, Shift+Вниз</translation>
    </message>
    <message>
        <source>Move the entry up or down in the collection&apos;s order</source>
        <translation>Передвинуть файл вверх или вниз в порядке коллекции</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Save the order and the collection name</source>
        <translation>Сохранить порядок и название коллекции</translation>
    </message>
    <message>
        <source>Ctrl+E, Ctrl+W</source>
        <translation>Ctrl+E, Ctrl+W</translation>
    </message>
    <message>
        <source>Number the entries in their order, and take the numbers off</source>
        <translation>Пронумеровать файлы по порядку и убрать номера</translation>
    </message>
    <message>
        <source>Ctrl+F3</source>
        <translation>Ctrl+F3</translation>
    </message>
    <message>
        <source>Sort the books by author, title and date</source>
        <translation>Сортировать книги по автору, названию и дате</translation>
    </message>
    <message>
        <source>Ctrl+F4</source>
        <translation>Ctrl+F4</translation>
    </message>
    <message>
        <source>Sort the books in the order of the reader&apos;s database</source>
        <translation>Сортировать книги в порядке базы ридера</translation>
    </message>
    <message>
        <source>Ctrl+F5</source>
        <translation>Ctrl+F5</translation>
    </message>
    <message>
        <source>Sort every collection</source>
        <translation>Сортировать все коллекции</translation>
    </message>
    <message>
        <source>Ctrl+Right in the left list, Ctrl+Left in the right</source>
        <translation>Ctrl+Вправо в левой панели, Ctrl+Влево в правой</translation>
    </message>
    <message>
        <source>Open the folder under the cursor in the other list; the opposite arrow brings the other list&apos;s folder here</source>
        <translation>Открыть папку под курсором в другой панели; стрелка в обратную сторону открывает здесь папку другой панели</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Клавиши</translation>
    </message>
    <message>
        <source>Ctrl+H</source>
        <translation>Ctrl+H</translation>
    </message>
    <message>
        <source>Show or hide the hidden files and folders (the settings&apos; patterns)</source>
        <translation>Показать или скрыть скрытые файлы и папки (по маскам из настроек)</translation>
    </message>
    <message>
        <source>Ctrl+U</source>
        <translation>Ctrl+U</translation>
    </message>
    <message>
        <source>Update the reader&apos;s collections from its folders</source>
        <translation>Обновить коллекции ридера по его папкам</translation>
    </message>
</context>
<context>
    <name>LogWindow</name>
    <message>
        <source>Shelfwise: log</source>
        <translation>Shelfwise: отчёт</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %2, %3 of %n file(s)</source>
        <translation>
            <numerusform>%1 из %2, файл %3 из %n</numerusform>
            <numerusform>%1 из %2, файл %3 из %n</numerusform>
            <numerusform>%1 из %2, файл %3 из %n</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копировать</translation>
    </message>
    <message>
        <source>Select &amp;all</source>
        <translation>Выделить &amp;всё</translation>
    </message>
    <message>
        <source>Copy a&amp;ll</source>
        <translation>Копировать в&amp;се</translation>
    </message>
</context>
<context>
    <name>Media</name>
    <message>
        <source>File: %1&lt;br&gt;Line: %2, Column: %3 -- %4</source>
        <translation>Файл: %1&lt;br&gt;Строка %2, столбец %3 — %4</translation>
    </message>
    <message>
        <source>Can&apos;t open file %1: %2</source>
        <translation>Не удаётся открыть файл %1: %2</translation>
    </message>
    <message>
        <source>the file is too large</source>
        <translation>файл слишком велик</translation>
    </message>
    <message>
        <source>Should be one &quot;cache&quot; tag!</source>
        <translation>Должен быть ровно один тег «cache»!</translation>
    </message>
    <message>
        <source>Should be one &quot;xdbLite&quot; tag!</source>
        <translation>Должен быть ровно один тег «xdbLite»!</translation>
    </message>
    <message>
        <source>Tag &quot;xdbLite&quot; should have &quot;nextID&quot; attribute.</source>
        <translation>У тега «xdbLite» должен быть атрибут «nextID».</translation>
    </message>
    <message>
        <source>Should be one &quot;records&quot; tag.</source>
        <translation>Должен быть ровно один тег «records».</translation>
    </message>
    <message>
        <source>File: %1&lt;br&gt;Line: %2 - missing path</source>
        <translation>Файл: %1&lt;br&gt;Строка %2: не указан путь</translation>
    </message>
    <message>
        <source>File: %1&lt;br&gt;Line: %2 - duplicate id %3 (already used on line %4)</source>
        <translation>Файл: %1&lt;br&gt;Строка %2: повторный id %3 (уже встречался в строке %4)</translation>
    </message>
    <message>
        <source>Can&apos;t remove file</source>
        <translation>Не удаётся удалить файл</translation>
    </message>
    <message>
        <source>Can&apos;t remove&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt;: &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;b&gt;</source>
        <translation>Не удаётся удалить &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt;: &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;b&gt;</translation>
    </message>
    <message>
        <source>Can&apos;t backup file</source>
        <translation>Не удаётся сделать резервную копию</translation>
    </message>
    <message>
        <source>Can&apos;t copy &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt; to &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;b&gt;: &lt;b&gt;&lt;font color=#ff0000&gt;%3&lt;/font&gt;&lt;b&gt;</source>
        <translation>Не удаётся скопировать &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt; в &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;b&gt;: &lt;b&gt;&lt;font color=#ff0000&gt;%3&lt;/font&gt;&lt;b&gt;</translation>
    </message>
    <message>
        <source>Can&apos;t open file</source>
        <translation>Не удаётся открыть файл</translation>
    </message>
    <message>
        <source>Can&apos;t open &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt;:&lt;br&gt; &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;b&gt;</source>
        <translation>Не удаётся открыть &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt;:&lt;br&gt; &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;b&gt;</translation>
    </message>
    <message>
        <source>Can&apos;t flush file</source>
        <translation>Не удаётся записать файл</translation>
    </message>
    <message>
        <source>Can&apos;t flush data to&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt;:&lt;br&gt; &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;b&gt;</source>
        <translation>Не удаётся дописать данные в &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt;:&lt;br&gt; &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;b&gt;</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>File  &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt; &lt;font color=#008000&gt;&lt;br&gt;saved successfully&lt;/font&gt;&lt;/b&gt;</source>
        <translation>Файл  &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt; &lt;font color=#008000&gt;&lt;br&gt;сохранён&lt;/font&gt;&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Cache</source>
        <translation>Cache</translation>
    </message>
    <message>
        <source>Media</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>%1 file error</source>
        <translation>Ошибка в файле %1</translation>
    </message>
    <message>
        <source>&lt;b&gt;%1 file error:&lt;/b&gt;&lt;br&gt;&lt;font color=#ff0000&gt;&lt;b&gt;%2&lt;/b&gt;&lt;/font&gt;</source>
        <translation>&lt;b&gt;Ошибка в файле %1:&lt;/b&gt;&lt;br&gt;&lt;font color=#ff0000&gt;&lt;b&gt;%2&lt;/b&gt;&lt;/font&gt;</translation>
    </message>
    <message>
        <source>Can&apos;t create the lock file %1: permission denied</source>
        <translation>Не удалось создать файл блокировки %1: доступ запрещён</translation>
    </message>
    <message>
        <source>&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt; is being updated by %2 (process %3 on %4).&lt;br&gt;Try again when it has finished; if it is no longer running, delete&lt;br&gt;&lt;b&gt;&lt;font color=#0000ff&gt;%5&lt;/font&gt;&lt;/b&gt;.</source>
        <translation>&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt; сейчас обновляет %2 (процесс %3 на %4).&lt;br&gt;Повторите, когда он закончит; если он уже не работает, удалите&lt;br&gt;&lt;b&gt;&lt;font color=#0000ff&gt;%5&lt;/font&gt;&lt;/b&gt;.</translation>
    </message>
    <message>
        <source>Can&apos;t create the lock file %1</source>
        <translation>Не удалось создать файл блокировки %1</translation>
    </message>
    <message>
        <source>missing path</source>
        <translation>нет пути</translation>
    </message>
    <message>
        <source>id &quot;%1&quot; is not a number</source>
        <translation>id &quot;%1&quot; не число</translation>
    </message>
    <message>
        <source>File: %1&lt;br&gt;Line: %2 - id &quot;%3&quot; is not a number</source>
        <translation>Файл: %1&lt;br&gt;Строка: %2 - id &quot;%3&quot; не число</translation>
    </message>
    <message>
        <source>duplicate id %1 (already used on line %2)</source>
        <translation>повторный id %1 (уже есть в строке %2)</translation>
    </message>
    <message>
        <source>unknown encoding &quot;%1&quot;</source>
        <translation>неизвестная кодировка &quot;%1&quot;</translation>
    </message>
    <message>
        <source>byte 0x%1 is not valid %2</source>
        <translation>байт 0x%1 недопустим в %2</translation>
    </message>
    <message>
        <source>bytes that are not valid %1</source>
        <translation>байты, недопустимые в %1</translation>
    </message>
    <message>
        <source>Can&apos;t save file</source>
        <translation>Не удалось сохранить файл</translation>
    </message>
    <message>
        <source>&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt; was not written:&lt;br&gt;%2</source>
        <translation>&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt; не записан:&lt;br&gt;%2</translation>
    </message>
    <message>
        <source>%1&lt;br&gt;Line: %2, Column: %3 -- &lt;b&gt;&lt;font color=#ff0000&gt;%4&lt;/font&gt;&lt;/b&gt;</source>
        <translation>%1&lt;br&gt;Строка: %2, столбец: %3 -- &lt;b&gt;&lt;font color=#ff0000&gt;%4&lt;/font&gt;&lt;/b&gt;</translation>
    </message>
    <message>
        <source>the edited text is not a valid %1 file.</source>
        <translation>исправленный текст не является правильным файлом %1.</translation>
    </message>
    <message>
        <source>it could not be read back.</source>
        <translation>его нельзя было бы прочитать обратно.</translation>
    </message>
    <message>
        <source>it holds characters that %1 cannot represent in names or comments.</source>
        <translation>в именах или комментариях есть символы, которых нет в %1.</translation>
    </message>
    <message>
        <source>it would take %1 bytes, more than a load accepts (%2).</source>
        <translation>он занял бы %1 байт, больше, чем допускает загрузка (%2).</translation>
    </message>
    <message>
        <source>Select file for debug info</source>
        <translation>Выберите файл для отладочной информации</translation>
    </message>
    <message>
        <source>Zip file (*.zip)</source>
        <translation>Архив Zip (*.zip)</translation>
    </message>
    <message>
        <source>Can&apos;t open archive</source>
        <translation>Не удаётся открыть архив</translation>
    </message>
    <message>
        <source>Remove directory error</source>
        <translation>Ошибка удаления каталога</translation>
    </message>
    <message>
        <source>Can&apos;t remove old content from %1 directory</source>
        <translation>Не удаётся удалить старое содержимое каталога %1</translation>
    </message>
    <message>
        <source>Create directory error</source>
        <translation>Ошибка создания каталога</translation>
    </message>
    <message>
        <source>Can&apos;t create %1/%2 directory</source>
        <translation>Не удаётся создать каталог %1/%2</translation>
    </message>
    <message>
        <source>Can&apos;t copy file</source>
        <translation>Не удаётся скопировать файл</translation>
    </message>
    <message>
        <source>Can&apos;t copy &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt;&lt;br&gt; to &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;b&gt;:&lt;br&gt;&lt;b&gt;&lt;font color=#ff0000&gt;%3&lt;/font&gt;&lt;b&gt;</source>
        <translation>Не удаётся скопировать &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt;&lt;br&gt; в &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;b&gt;:&lt;br&gt;&lt;b&gt;&lt;font color=#ff0000&gt;%3&lt;/font&gt;&lt;b&gt;</translation>
    </message>
    <message>
        <source>Can&apos;t add directory</source>
        <translation>Не удаётся добавить каталог</translation>
    </message>
    <message>
        <source>Can&apos;t add directory &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt; to &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;b&gt;:&lt;br&gt; &lt;b&gt;&lt;font color=#ff0000&gt;%3&lt;/font&gt;&lt;b&gt;</source>
        <translation>Не удаётся добавить каталог &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt; в &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;b&gt;:&lt;br&gt; &lt;b&gt;&lt;font color=#ff0000&gt;%3&lt;/font&gt;&lt;b&gt;</translation>
    </message>
    <message>
        <source>Can&apos;t close archive</source>
        <translation>Не удаётся закрыть архив</translation>
    </message>
    <message>
        <source>Can&apos;t close &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt;:&lt;br&gt; &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;b&gt;</source>
        <translation>Не удаётся закрыть &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt;:&lt;br&gt; &lt;b&gt;&lt;font color=#ff0000&gt;%2&lt;/font&gt;&lt;b&gt;</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>Debug info archive: &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt;&lt;br&gt;&lt;br&gt; &lt;b&gt;&lt;font color=#00a000&gt;Created successfully&lt;/font&gt;&lt;b&gt;</source>
        <translation>Архив отладочной информации: &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;b&gt;&lt;br&gt;&lt;br&gt; &lt;b&gt;&lt;font color=#00a000&gt;Успешно создан&lt;/font&gt;&lt;b&gt;</translation>
    </message>
    <message>
        <source>Can&apos;t create the lock file %1: %2</source>
        <translation>Не удалось создать файл блокировки %1: %2</translation>
    </message>
    <message>
        <source>The lock file &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt; of &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;/b&gt; is damaged.&lt;br&gt;If no update of this database is running, delete it and try again.</source>
        <translation>Файл блокировки &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt; для &lt;b&gt;&lt;font color=#0000ff&gt;%2&lt;/font&gt;&lt;/b&gt; повреждён.&lt;br&gt;Если эта база сейчас не обновляется, удалите его и повторите.</translation>
    </message>
    <message>
        <source>%1 is a symbolic link; nothing is written through it.</source>
        <translation>%1 - символическая ссылка; через неё ничего не записывается.</translation>
    </message>
    <message>
        <source>the file on the storage is no longer the one that was read (changed, removed, or another reader in its place). Look for the eBook again and repeat the update.</source>
        <translation>файл на накопителе уже не тот, что был прочитан (изменён, удалён или на его месте другая книга). Найдите книгу заново и повторите обновление.</translation>
    </message>
    <message>
        <source>id %1 is negative</source>
        <translation>отрицательный id %1</translation>
    </message>
    <message>
        <source>File: %1&lt;br&gt;Line: %2 - id %3 is negative</source>
        <translation>Файл: %1&lt;br&gt;Строка: %2 - отрицательный id %3</translation>
    </message>
    <message>
        <source>&lt;br&gt;Record: &lt;tt&gt;%1&lt;/tt&gt;</source>
        <translation>&lt;br&gt;Запись: &lt;tt&gt;%1&lt;/tt&gt;</translation>
    </message>
    <message>
        <source>it would not load again.</source>
        <translation>его нельзя было бы загрузить снова.</translation>
    </message>
    <message>
        <source>&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt; already agrees with the folders: nothing was written.</source>
        <translation>&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt; уже соответствует папкам: ничего не записано.</translation>
    </message>
    <message>
        <source>the records use the prefix &quot;%1&quot;, which is bound to no namespace</source>
        <translation>записи используют префикс &quot;%1&quot;, не связанный ни с каким пространством имён</translation>
    </message>
    <message>
        <source>the records use the namespace &quot;%1&quot; (prefix &quot;%2&quot;), not the reader&apos;s &quot;%3&quot;</source>
        <translation>записи используют пространство имён &quot;%1&quot; (префикс &quot;%2&quot;), а не пространство ридера &quot;%3&quot;</translation>
    </message>
    <message>
        <source>File: %1&lt;br&gt;Line: %2 - %3</source>
        <translation>Файл: %1&lt;br&gt;Строка: %2 - %3</translation>
    </message>
    <message>
        <source>Left in place: %1
</source>
        <translation>Оставлено на месте: %1
</translation>
    </message>
    <message>
        <source>Not everything followed</source>
        <translation>Перенесено не всё</translation>
    </message>
    <message>
        <source>These stay under the old path of their book; the database is written:&lt;br&gt;%1</source>
        <translation>Это осталось под старым путём своей книги; база записана:&lt;br&gt;%1</translation>
    </message>
    <message>
        <source>id %1 is out of range (ids go up to %2)</source>
        <translation>id %1 вне допустимого диапазона (id не больше %2)</translation>
    </message>
    <message>
        <source>File: %1&lt;br&gt;Line: %2 - id %3 is out of range (ids go up to %4)</source>
        <translation>Файл: %1&lt;br&gt;Строка: %2 - id %3 вне допустимого диапазона (id не больше %4)</translation>
    </message>
    <message>
        <source>Cut-off write</source>
        <translation>Прерванная запись</translation>
    </message>
    <message>
        <source>&lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt; holds a write of another program that was cut off on %2.&lt;br&gt;Roll it back as SQLite does it (both files are copied first), then write the update?</source>
        <translation>В &lt;b&gt;&lt;font color=#0000ff&gt;%1&lt;/font&gt;&lt;/b&gt; осталась запись другой программы, прерванная %2.&lt;br&gt;Откатить её так, как это делает SQLite (сначала оба файла копируются), и затем записать обновление?</translation>
    </message>
</context>
<context>
    <name>OrderFile</name>
    <message>
        <source>%1 is not a regular file; ignored</source>
        <translation>%1 — не обычный файл; пропущен</translation>
    </message>
    <message>
        <source>%1 is a symbolic link; ignored</source>
        <translation>%1 — символическая ссылка; пропущена</translation>
    </message>
</context>
<context>
    <name>PathKeyedFiles</name>
    <message>
        <source>%1 is a symbolic link; nothing is written through it</source>
        <translation>%1 - символическая ссылка; через неё ничего не записывается</translation>
    </message>
    <message>
        <source>%1 could not be read again: %2</source>
        <translation>не удалось повторно прочитать %1: %2</translation>
    </message>
    <message>
        <source>%1 changed since the update read it; its entries stay under the old paths</source>
        <translation>%1 изменился после того, как обновление его прочитало; его записи остаются под старыми путями</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 would not be well-formed: %2</source>
        <translation>%1 получился бы неправильно построенным: %2</translation>
    </message>
    <message>
        <source>%1: the entry of %2 could not be changed</source>
        <translation>%1: запись для %2 не удалось изменить</translation>
    </message>
    <message>
        <source>Can&apos;t copy %1 to %2: %3</source>
        <translation>Не удалось скопировать %1 в %2: %3</translation>
    </message>
    <message>
        <source>Can&apos;t write %1: %2</source>
        <translation>Не удалось записать %1: %2</translation>
    </message>
    <message>
        <source>%1 is no longer there</source>
        <translation>%1 больше нет на месте</translation>
    </message>
    <message>
        <source>%1 exists already; %2 is left where it is</source>
        <translation>%1 уже существует; %2 оставлен на месте</translation>
    </message>
    <message>
        <source>Can&apos;t make the folder %1; %2 is left where it is</source>
        <translation>Не удалось создать папку %1; %2 оставлен на месте</translation>
    </message>
    <message>
        <source>%1 leads off the storage; %2 is left where it is</source>
        <translation>%1 ведёт за пределы накопителя; %2 оставлен на месте</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>это символическая ссылка</translation>
    </message>
    <message>
        <source>it is not a file</source>
        <translation>это не файл</translation>
    </message>
    <message>
        <source>%1 does not load (%2): the reading data of moved books stays under their old paths</source>
        <translation>%1 не читается (%2): данные чтения перемещённых книг остаются под их старыми путями</translation>
    </message>
    <message>
        <source>Can&apos;t move %1 to %2: %3</source>
        <translation>Не удалось переместить %1 в %2: %3</translation>
    </message>
    <message>
        <source>Can&apos;t remove the emptied folder %1</source>
        <translation>Не удалось удалить опустевшую папку %1</translation>
    </message>
</context>
<context>
    <name>PdfInfo</name>
    <message>
        <source>PDF titles unavailable: shelfwise-pdfprobe not found</source>
        <translation>Названия PDF недоступны: shelfwise-pdfprobe не найдена</translation>
    </message>
    <message>
        <source>not a PDF (no %PDF- header)</source>
        <translation>не PDF (нет заголовка %PDF-)</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>нет такого файла</translation>
    </message>
    <message>
        <source>the program is closing</source>
        <translation>программа закрывается</translation>
    </message>
    <message>
        <source>no longer wanted</source>
        <translation>больше не нужно</translation>
    </message>
    <message>
        <source>the PDF reader cannot start: %1</source>
        <translation>программа чтения PDF не запускается: %1</translation>
    </message>
    <message>
        <source>encrypted with a password</source>
        <translation>зашифрован паролем</translation>
    </message>
    <message>
        <source>damaged or not a PDF</source>
        <translation>повреждён или не PDF</translation>
    </message>
    <message>
        <source>timed out after %1 s</source>
        <translation>нет ответа за %1 с</translation>
    </message>
    <message>
        <source>the PDF helper stopped on this file</source>
        <translation>вспомогательная программа PDF остановилась на этом файле</translation>
    </message>
</context>
<context>
    <name>PreviewXml</name>
    <message>
        <source>media.xml file preview</source>
        <translation>Просмотр файла media.xml</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Правка</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Вернуть</translation>
    </message>
    <message>
        <source>The preview was stopped before the end: open it again to edit the file</source>
        <translation>Просмотр остановлен до конца файла: откройте его снова, чтобы изменить файл</translation>
    </message>
</context>
<context>
    <name>QAbstractFileIconProvider</name>
    <message>
        <source>Folder</source>
        <comment>All other platforms</comment>
        <translation>Папка</translation>
    </message>
    <message>
        <source>Shortcut</source>
        <comment>All other platforms</comment>
        <translation>Ярлык</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Диск</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Неизвестно</translation>
    </message>
</context>
<context>
    <name>ReaderState</name>
    <message>
        <source>position</source>
        <translation>позиция</translation>
    </message>
    <message numerus="yes">
        <source>%n bookmark(s)</source>
        <translation>
            <numerusform>%n закладка</numerusform>
            <numerusform>%n закладки</numerusform>
            <numerusform>%n закладок</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n history entries</source>
        <translation>
            <numerusform>%n запись истории</numerusform>
            <numerusform>%n записи истории</numerusform>
            <numerusform>%n записей истории</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n note(s)</source>
        <translation>
            <numerusform>%n заметка</numerusform>
            <numerusform>%n заметки</numerusform>
            <numerusform>%n заметок</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n markup(s)</source>
        <translation>
            <numerusform>%n пометка</numerusform>
            <numerusform>%n пометки</numerusform>
            <numerusform>%n пометок</numerusform>
        </translation>
    </message>
    <message>
        <source>layout</source>
        <translation>разметка</translation>
    </message>
    <message>
        <source>thumbnail</source>
        <translation>миниатюра</translation>
    </message>
    <message numerus="yes">
        <source>%n other item(s)</source>
        <translation>
            <numerusform>%n другой элемент</numerusform>
            <numerusform>%n других элемента</numerusform>
            <numerusform>%n других элементов</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>not true or false</source>
        <translation>не true и не false</translation>
    </message>
    <message>
        <source>not a whole number from %1 to %2</source>
        <translation>не целое число от %1 до %2</translation>
    </message>
    <message>
        <source>not a colour</source>
        <translation>не цвет</translation>
    </message>
</context>
<context>
    <name>SqliteDb</name>
    <message>
        <source>a statement ran longer than %1 s and was stopped (a trigger of the file that does not end?)</source>
        <translation>запрос выполнялся дольше %1 с и был остановлен (бесконечный триггер в файле?)</translation>
    </message>
</context>
<context>
    <name>StatePlan</name>
    <message>
        <source>Reader&apos;s state from the copy of %1 (%2):
</source>
        <translation>Состояние ридера из копии от %1 (%2):
</translation>
    </message>
    <message>
        <source>  state brought back - %1 (id %2): %3</source>
        <translation>  состояние возвращено - %1 (id %2): %3</translation>
    </message>
    <message>
        <source> (was %1)</source>
        <translation> (был %1)</translation>
    </message>
    <message>
        <source>  read since, today&apos;s state kept - %1
</source>
        <translation>  читалась после, сегодняшнее состояние сохранено - %1
</translation>
    </message>
    <message>
        <source>  collection brought back - %1 (%2 books)
</source>
        <translation>  коллекция возвращена - %1 (книг: %2)
</translation>
    </message>
    <message>
        <source>  cache folder moved - %1
</source>
        <translation>  папка кэша перенесена - %1
</translation>
    </message>
    <message>
        <source>%1 books get their state back, %2 keep today&apos;s, %3 collections come back
</source>
        <translation>книг с возвращённым состоянием: %1, с сегодняшним: %2, возвращено коллекций: %3
</translation>
    </message>
    <message>
        <source>  notes brought back (cacheExt.xml) - %1
</source>
        <translation>  заметки возвращены (cacheExt.xml) - %1
</translation>
    </message>
</context>
<context>
    <name>StateTransfer</name>
    <message>
        <source>The reader&apos;s database was made anew since %1: the reading state of %2 books can be brought back.</source>
        <translation>База ридера создана заново после %1: состояние чтения %2 книг можно вернуть.</translation>
    </message>
    <message>
        <source>the copy of %1 does not load: %2</source>
        <translation>копия %1 не загружается: %2</translation>
    </message>
    <message>
        <source>Reader&apos;s state</source>
        <translation>Состояние ридера</translation>
    </message>
    <message>
        <source>Bring it back with this update?</source>
        <translation>Вернуть его при этом обновлении?</translation>
    </message>
    <message>
        <source>The reader&apos;s state was not brought back: %1</source>
        <translation>Состояние ридера не возвращено: %1</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>не удалось прочитать %1</translation>
    </message>
    <message>
        <source>%1 does not parse: %2</source>
        <translation>%1 не разбирается: %2</translation>
    </message>
</context>
<context>
    <name>ToolOutput</name>
    <message>
        <source>[further output of the converter is not shown]</source>
        <translation>[дальнейший вывод конвертера не показан]</translation>
    </message>
</context>
<context>
    <name>TypeToFind</name>
    <message>
        <source>Find: %1</source>
        <translation>Поиск: %1</translation>
    </message>
</context>
<context>
    <name>UpdatePlan</name>
    <message>
        <source>Books: %1 added, %2 moved, %3 renamed, %4 removed, %5 unreadable, %6 left</source>
        <translation>Книги: добавлено %1, перемещено %2, переименовано %3, удалено %4, нечитаемых %5, осталось %6</translation>
    </message>
    <message>
        <source>Files that could not be read, left without a record: %1</source>
        <translation>Файлов, которые не удалось прочитать (оставлены без записи): %1</translation>
    </message>
    <message>
        <source>Collections: %1 made, %2 changed, %3 removed</source>
        <translation>Коллекции: создано %1, изменено %2, удалено %3</translation>
    </message>
    <message numerus="yes">
        <source>    removed collection - %1 (%n book(s), made on the reader)</source>
        <translation>
            <numerusform>    удалена коллекция - %1 (%n книга, создана на ридере)</numerusform>
            <numerusform>    удалена коллекция - %1 (%n книги, создана на ридере)</numerusform>
            <numerusform>    удалена коллекция - %1 (%n книг, создана на ридере)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>    removed collection - %1 (%n book(s))</source>
        <translation>
            <numerusform>    удалена коллекция - %1 (%n книга)</numerusform>
            <numerusform>    удалена коллекция - %1 (%n книги)</numerusform>
            <numerusform>    удалена коллекция - %1 (%n книг)</numerusform>
        </translation>
    </message>
    <message>
        <source>Record ids taken: %1</source>
        <translation>Занято номеров записей: %1</translation>
    </message>
    <message>
        <source>Books now readable, their title and author read again: %1</source>
        <translation>Книг, которые теперь читаются (название и автор прочитаны заново): %1</translation>
    </message>
    <message>
        <source>reading data</source>
        <translation>данные чтения</translation>
    </message>
    <message>
        <source>cover</source>
        <translation>обложка</translation>
    </message>
    <message>
        <source>notes</source>
        <translation>заметки</translation>
    </message>
    <message>
        <source>        moved with it: %1</source>
        <translation>        переносится вместе с ней: %1</translation>
    </message>
    <message>
        <source>        left in place, its new place is taken: %1</source>
        <translation>        оставлено на месте, новое место занято: %1</translation>
    </message>
    <message>
        <source>Covers, notes and reading data of moved books: %1 follow, %2 left in place</source>
        <translation>Обложки, заметки и данные чтения перемещённых книг: перенесено %1, оставлено на месте %2</translation>
    </message>
    <message>
        <source>    left alone - %1</source>
        <translation>    не тронут - %1</translation>
    </message>
    <message>
        <source>    kept collection - %1 (made on the reader)</source>
        <translation>    сохранена коллекция - %1 (создана на ридере)</translation>
    </message>
    <message numerus="yes">
        <source>    kept collection - %1 (made on the reader; %n removed book(s) leave it)</source>
        <translation>
            <numerusform>    сохранена коллекция - %1 (создана на ридере; из неё уходит %n удалённая книга)</numerusform>
            <numerusform>    сохранена коллекция - %1 (создана на ридере; из неё уходят %n удалённые книги)</numerusform>
            <numerusform>    сохранена коллекция - %1 (создана на ридере; из неё уходят %n удалённых книг)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Viewer</name>
    <message>
        <source>Can&apos;t start the viewer %1: %2</source>
        <translation>Не удалось запустить программу просмотра %1: %2</translation>
    </message>
    <message>
        <source>Viewer status</source>
        <translation>Состояние программы просмотра</translation>
    </message>
    <message>
        <source>The viewer %1 crashed while showing %2.</source>
        <translation>Программа просмотра %1 аварийно завершилась, показывая %2.</translation>
    </message>
    <message>
        <source>The viewer %1 could not show %2: it ended with exit code %3.</source>
        <translation>Программа просмотра %1 не смогла показать %2: она завершилась с кодом %3.</translation>
    </message>
    <message>
        <source>Its last lines of output:</source>
        <translation>Последние строки её вывода:</translation>
    </message>
</context>
<context>
    <name>XmlErrorHandler</name>
    <message>
        <source>line %1, column %2: %3</source>
        <translation>строка %1, столбец %2: %3</translation>
    </message>
</context>
<context>
    <name>XmlLimits</name>
    <message>
        <source>element &quot;%1&quot; has more than %2 attributes</source>
        <translation>у элемента &quot;%1&quot; больше %2 атрибутов</translation>
    </message>
    <message>
        <source>element &quot;%1&quot; is nested deeper than %2 levels</source>
        <translation>элемент &quot;%1&quot; вложен глубже %2 уровней</translation>
    </message>
</context>
<context>
    <name>Zip</name>
    <message>
        <source>ZIP operation completed successfully.</source>
        <translation>Операция с ZIP выполнена.</translation>
    </message>
    <message>
        <source>Failed to initialize or load zlib library.</source>
        <translation>Не удалось загрузить библиотеку zlib.</translation>
    </message>
    <message>
        <source>zlib library error.</source>
        <translation>Ошибка библиотеки zlib.</translation>
    </message>
    <message>
        <source>Unable to create or open file.</source>
        <translation>Не удаётся создать или открыть файл.</translation>
    </message>
    <message>
        <source>No archive has been created yet.</source>
        <translation>Архив ещё не создан.</translation>
    </message>
    <message>
        <source>File or directory does not exist.</source>
        <translation>Файл или папка не существует.</translation>
    </message>
    <message>
        <source>File read error.</source>
        <translation>Ошибка чтения файла.</translation>
    </message>
    <message>
        <source>File write error.</source>
        <translation>Ошибка записи файла.</translation>
    </message>
    <message>
        <source>File seek error.</source>
        <translation>Ошибка позиционирования в файле.</translation>
    </message>
    <message>
        <source>Unknown error.</source>
        <translation>Неизвестная ошибка.</translation>
    </message>
</context>
<context>
    <name>confirmDialog</name>
    <message>
        <source>Shelfwise: confirmation</source>
        <translation>Shelfwise: подтверждение</translation>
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
        <translation>Не найдены ни ридер, ни SD-карта</translation>
    </message>
    <message>
        <source>Exit confirmation</source>
        <translation>Подтверждение выхода</translation>
    </message>
    <message>
        <source>New device confirmation</source>
        <translation>Подтверждение смены устройства</translation>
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
        <translation>F7 - Новая папка</translation>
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
        <translation>Ридер</translation>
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
        <source>So&amp;rt</source>
        <translation>&amp;Сортировать</translation>
    </message>
    <message>
        <source>Sort by &amp;XML</source>
        <translation>Сортировать по &amp;базе ридера</translation>
    </message>
    <message>
        <source>Sort &amp;all collections</source>
        <translation>Сортировать &amp;все коллекции</translation>
    </message>
    <message>
        <source>Look for eBook or SD card</source>
        <translation>Искать ридер или SD-карту</translation>
    </message>
    <message>
        <source>Un&amp;mount</source>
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
        <translation>Сортировать по базе ридера</translation>
    </message>
    <message>
        <source>Sort all collections</source>
        <translation>Сортировать все коллекции</translation>
    </message>
    <message>
        <source>Some changes are not saved. Do you
want to discard them and exit?</source>
        <translation>Изменения не сохранены.
Отказаться от них и выйти?</translation>
    </message>
    <message>
        <source>Do you really want to quit Shelfwise?</source>
        <translation>Вы действительно хотите выйти из Shelfwise?</translation>
    </message>
    <message>
        <source>Some changes are not saved. Do you
want to discard them and continue
to work with another device?</source>
        <translation>Изменения не сохранены.
Отказаться от них и перейти
к другому устройству?</translation>
    </message>
    <message>
        <source>&amp;Unselect</source>
        <translation>&amp;Снять выделение</translation>
    </message>
    <message>
        <source>Unenumerate</source>
        <translation>Убрать нумерацию</translation>
    </message>
    <message>
        <source>&amp;Scan and create collections</source>
        <translation>Со&amp;брать коллекции</translation>
    </message>
    <message>
        <source>Revert to default</source>
        <translation>Вернуть исходные</translation>
    </message>
    <message>
        <source>Every setting goes back to its default value. Continue?</source>
        <translation>Все настройки получат исходные значения. Продолжить?</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Импорт</translation>
    </message>
    <message>
        <source>These settings of &lt;b&gt;%1&lt;/b&gt; were not imported; they keep their values:</source>
        <translation>Эти настройки из &lt;b&gt;%1&lt;/b&gt; не импортированы; их значения не изменились:</translation>
    </message>
    <message>
        <source>The eBook on %1 was removed. The left panel shows your home folder.</source>
        <translation>Книга на %1 отключена. Левая панель показывает домашнюю папку.</translation>
    </message>
    <message>
        <source>&amp;Keys</source>
        <translation>&amp;Клавиши</translation>
    </message>
    <message>
        <source>&amp;History...</source>
        <translation>&amp;История...</translation>
    </message>
    <message>
        <source>&lt;h3&gt;&lt;center&gt;About program&lt;/center&gt;&lt;/h3&gt;&lt;p&gt;Shelfwise is a simple file manager for the Sony eBook Readers PRS-650 and PRS-T1, PRS-T2, PRS-T3. It provides basic two-panel file manager functionality as well as some Sony eBook Reader specific functions, like collection management&lt;/p&gt;&lt;p&gt;Shelfwise is aware of the .lrf, .fb2, .fb2.zip, .epub, .pdf and .rtf formats and shows author/title information for these types of files&lt;/p&gt;&lt;center&gt;Version: %1&lt;/center&gt;</source>
        <translation>&lt;h3&gt;&lt;center&gt;О программе&lt;/center&gt;&lt;/h3&gt;&lt;p&gt;Shelfwise — простой файловый менеджер для ридеров Sony PRS-650 и PRS-T1, PRS-T2, PRS-T3. В нём есть обычные возможности двухпанельного файлового менеджера и функции для ридеров Sony, например, управление коллекциями&lt;/p&gt;&lt;p&gt;Shelfwise знает форматы .lrf, .fb2, .fb2.zip, .epub, .pdf и .rtf и показывает автора и название книг в этих форматах&lt;/p&gt;&lt;center&gt;Версия: %1&lt;/center&gt;</translation>
    </message>
    <message>
        <source>Show &amp;hidden files</source>
        <translation>Показывать &amp;скрытые файлы</translation>
    </message>
</context>
</TS>
