// The window's page for the README's sample index is the golden page, from Extract through Save.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Fixtures.h"
#include "ModalBox.h"
#include "app/HTMLMain.h"

using namespace quorvel;

// Drives the real window from filled-in fields to a file on disk and compares that file byte for
// byte with a stored page. The fields come first, then Extract, then Save, because Save writes
// what Extract has put into the viewer.
class TestSamplePage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Quorvel")); }

    void extractThenSaveWritesTheGoldenPage() {
        const QString examples = QStringLiteral(QUORVEL_SOURCE_DIR "/examples/");
        QTemporaryDir dir;
        const QString output = dir.filePath(QStringLiteral("sample.htm"));

        TForm1 form;
        form.show();
        form.findChild<QLineEdit *>(QStringLiteral("edTitle"))
            ->setText(QStringLiteral("Stellar Notes Help Index"));
        form.findChild<QLineEdit *>(QStringLiteral("edHHKFile"))
            ->setText(examples + QStringLiteral("sample.hhk"));
        form.findChild<QLineEdit *>(QStringLiteral("edOutput"))->setText(output);

        // The one answer covers both clicks. Extract must show no box, so the OK is left for
        // Save's report, and the comparison of all the texts below would reveal an extra box.
        BoxAnswerer boxes({QStringLiteral("OK")});
        form.findChild<QPushButton *>(QStringLiteral("btnExtract"))->click();
        form.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("The file has been saved.")});
        QCOMPARE(Bytes(ReadBytes(output)), Bytes(ReadBytes(examples + QStringLiteral("sample-exact.htm"))));
    }
};

QTEST_MAIN(TestSamplePage)
#include "tst_samplepage.moc"
