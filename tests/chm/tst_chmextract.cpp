// The window's Extract on a compiled help file gives the bytes it gives for the index compiled into it.
#include <QTest>

#include "app/PageExtract.h"
#include "index/source/IndexSource.h"

class TestChmExtract : public QObject {
    Q_OBJECT

private slots:
    void sameBytesAsTheIndex_data() {
        QTest::addColumn<QString>("chm");
        QTest::addColumn<QString>("hhk");
        QTest::newRow("index named in the file") << "garden.chm"
                                                 << "garden/garden.hhk";
    }

    void sameBytesAsTheIndex() {
        QFETCH(QString, chm);
        QFETCH(QString, hhk);
        const QString fixtures = QStringLiteral(QUORVEL_CHM_FIXTURES "/");
        const quorvel::ExtractedPage fromChm = quorvel::ExtractPage(fixtures + chm, QStringLiteral("Index"));
        const quorvel::ExtractedPage fromHhk = quorvel::ExtractPage(fixtures + hhk, QStringLiteral("Index"));
        QCOMPARE(QByteArray::fromStdString(fromChm.bytes), QByteArray::fromStdString(fromHhk.bytes));
        QCOMPARE(fromChm.charset, fromHhk.charset);
    }

    void unreadableCompiledFileThrowsTheIndexError() {
        // Two indexes and none named: the window has no way to choose, so Extract warns as for any bad index.
        const QString atlas = QStringLiteral(QUORVEL_CHM_FIXTURES "/atlas.chm");
        QVERIFY_THROWS_EXCEPTION(quorvel::IndexReadError,
                                 quorvel::ExtractPage(atlas, QStringLiteral("Index")));
    }
};

QTEST_GUILESS_MAIN(TestChmExtract)
#include "tst_chmextract.moc"
