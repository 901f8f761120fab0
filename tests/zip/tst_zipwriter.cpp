#include <QtTest>
class TestZipWriter : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TestZipWriter)
#include "tst_zipwriter.moc"
