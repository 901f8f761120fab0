/*
 * Defines the logging categories, one name per area, so that Qt's filter rules can switch each on
 * or off separately.
 */
#include "core/logging.h"

Q_LOGGING_CATEGORY(lcCore, "shelfwise.core")
Q_LOGGING_CATEGORY(lcPlatform, "shelfwise.platform")
Q_LOGGING_CATEGORY(lcZip, "shelfwise.zip")
Q_LOGGING_CATEGORY(lcBooks, "shelfwise.books")
Q_LOGGING_CATEGORY(lcReaderDb, "shelfwise.readerdb")
Q_LOGGING_CATEGORY(lcConvert, "shelfwise.convert")
Q_LOGGING_CATEGORY(lcFileOps, "shelfwise.fileops")
Q_LOGGING_CATEGORY(lcPanels, "shelfwise.panels")
Q_LOGGING_CATEGORY(lcApp, "shelfwise.app")
