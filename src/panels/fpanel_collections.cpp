// "Scan and create collections": the update of the left panel's reader
// database in a log window, which then offers to write the file, to drop the
// changes, or to preview the XML first.

#include "panels/collectionsession.h"
#include "panels/fpanel.h"
#include "panels/previewxml.h"

#include "readerdb/collectionupdate.h"
#include "readerdb/history/statetransfer.h"
#include "readerdb/media.h"
#include "ui/logwidget.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace {

void setBold(QPushButton *button)
{
    QFont f = button->font();
    f.setBold(true);
    button->setFont(f);
}

} // namespace

bool FPanel::updateColl()
{
    if (!media || !media->isLoaded())
        return false;

    // Parented to the panel: deleted by OK, by closing it, or with the panel.
    auto *log = new LogWidget(this);
    log->setAttribute(Qt::WA_DeleteOnClose);
    media->setLog(log);
    // The window may outlive this Media (a new device search replaces it).
    QPointer<Media> db(media.get());
    connect(log, &QObject::destroyed, db, [db, sink = static_cast<LogSink *>(log)] {
        if (db && db->log() == sink)
            db->setLog(nullptr);
    });
    log->show();
    auto *session = new CollectionSession(*media, prompt(), log);
    if (!session->begin())
        return false; // the reason is in the window
    // A storage pulled out during the scan drops the session (the Media goes
    // later, not under the running update).
    StateTransfer::Step state;
    state.before(*media, prompt());
    const bool finished = updateCollections(*media, *log);
    // A copy that fails to load leaves the update as it is: said in the log.
    if (finished)
        state.after(*media, *log);
    if (!finished || !session->updated()) {
        delete session; // nothing to guard: the file was read again, or is gone
        // The window stays with OK disabled so the reason can be read; a
        // cancel flag means nothing any more, so Cancel (and Escape) close it.
        QPushButton *cancel = log->cancelButton();
        disconnect(cancel, &QPushButton::pressed, log, nullptr);
        connect(cancel, &QPushButton::pressed, log, [log] {
            log->close();
            log->deleteLater();
        });
        return false;
    }
    QPointer<LogWidget> window(log);

    QPushButton *cancel = log->cancelButton();
    cancel->setEnabled(true);
    cancel->setToolTip(tr("Write nothing to eBook"));
    disconnect(cancel, &QPushButton::pressed, log, nullptr);
    connect(cancel, &QPushButton::pressed, session, [session, window] {
        if (session->discard() && window) {
            window->close();
            window->deleteLater();
        }
    });

    QPushButton *ok = log->okButton();
    ok->setEnabled(true);
    ok->setDefault(true);
    ok->setToolTip(tr("Write all changes back to <b><font color=#0000ff>%1</font></b><br>"
                      "Note that the backup of original file will be saved as:<br> "
                      "<b><font color=#0000ff>%2</font></b>")
                       .arg(db->fileName(), db->fileName() + QLatin1String(".bak")));
    disconnect(ok, &QPushButton::pressed, log, nullptr);
    connect(session, &CollectionSession::saved, this, &FPanel::statusMessage);
    // Written: the report stays to be read (the outcome is its last line, and
    // the status bar says it too); OK then only closes it.
    connect(ok, &QPushButton::pressed, session, [session, window, ok, cancel] {
        if (!session->save() || !window)
            return;
        cancel->setEnabled(false);
        for (QPushButton *button : window->findChildren<QPushButton *>(QStringLiteral("previewXml")))
            button->setEnabled(false);
        QObject::disconnect(ok, &QPushButton::pressed, session, nullptr);
        QObject::connect(ok, &QPushButton::pressed, window, [window] {
            window->close();
            window->deleteLater();
        });
    });
    setBold(ok);
    setBold(cancel);

    auto *row = new QHBoxLayout;
    auto *debug = new QPushButton(tr("Collect debug information"), log);
    debug->setObjectName(QStringLiteral("collectDebug"));
    QPointer<FPanel> self(this);
    connect(debug, &QPushButton::clicked, log, [self, db, window] {
        if (self && db && window)
            self->collectDebug(*db, *window);
    });
    auto *preview = new QPushButton(tr("Preview %1 file").arg(db->fileKindName()), log);
    preview->setObjectName(QStringLiteral("previewXml"));
    preview->setToolTip(tr("Preview %1 file, then you can write it back or cancel and write nothing to eBook")
                            .arg(db->fileKindName()));
    connect(preview, &QPushButton::clicked, log, [db, window] {
        if (db && window)
            previewXml(*db, window);
    });
    row->addStretch();
    row->addWidget(debug);
    row->addStretch();
    row->addWidget(preview);
    row->addStretch();
    // A books.db is no text to read or edit: the log above lists every change.
    preview->setVisible(!db->booksDbView());
    log->gridLayout()->addLayout(row, 2, 0);
    log->pump();
    return true;
}
