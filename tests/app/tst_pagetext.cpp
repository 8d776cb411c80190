// The character-set rule between page bytes and the viewer's text, and the page Extract composes in
// each set.
#include <QTemporaryDir>
#include <QTest>

#include "Fixtures.h"
#include "app/PageExtract.h"
#include "app/PageText.h"
#include "index/files/ByteSink.h"
#include "index/text/Utf8.h"

using namespace quorvel;

// Checks the conversions between page bytes and viewer text in both directions, then the page
// ExtractPage builds when the index's own bytes decide the set. The conversion tests work on
// literals alone. The Extract tests write an index into the shared temporary folder, run
// ExtractPage on its path and compare the result with ConvertIndexBytes given a title that is
// already encoded. Each table test fills its rows in a _data method and fetches them by column
// name in the method without that suffix. PageCharset is registered here because such rows carry
// it as a column.
Q_DECLARE_METATYPE(quorvel::PageCharset)

class TestPageText : public QObject {
    Q_OBJECT

private slots:
    // Holds each byte value once and in order, so an index into the text equals the byte it came
    // from. Encoding the text must give the same 256 bytes back, including those the code page
    // leaves undefined.
    void everyByteSurvivesWindows1252() {
        std::string all;
        // The counter is an int: an unsigned char would wrap from 255 to 0 and the loop would not
        // end.
        for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
        const QString text = PageToViewerText(all, PageCharset::Windows1252);
        QCOMPARE(text.size(), 256);
        QCOMPARE(text[0x80], QChar(0x20AC));  // euro sign
        QCOMPARE(text[0x81], QChar(0x0081));  // undefined in the code page: the control of that code
        QCOMPARE(text[0x9F], QChar(0x0178));
        QCOMPARE(text[0xE9], QChar(0x00E9));
        QCOMPARE(Bytes(EncodePageText(text, PageCharset::Windows1252).value()), Bytes(all));
    }

    void encode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<PageCharset>("charset");
        QTest::addColumn<QByteArray>("bytes");  // empty: cannot be encoded
        QTest::newRow("UTF-8 holds any character")
            << QStringLiteral("é €日本 😀") << PageCharset::Utf8
            << QByteArray("\xC3\xA9 \xE2\x82\xAC\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80");
        // A high surrogate with no low one after it is not a character, so UTF-8 has no valid
        // bytes for it.
        QTest::newRow("UTF-8 refuses a lone surrogate")
            << QString(QChar(0xD800)) << PageCharset::Utf8 << QByteArray();
        QTest::newRow("Windows-1252 letters and punctuation")
            << QStringLiteral("é€“”") << PageCharset::Windows1252 << QByteArray("\xE9\x80\x93\x94");
        // One character without a byte refuses the whole text; the "a" before it is not returned
        // on its own.
        QTest::newRow("Windows-1252 has no CJK")
            << QStringLiteral("a日") << PageCharset::Windows1252 << QByteArray();
        // Byte 0x80 decodes to the euro sign, so U+0080 written as 0x80 would come back as another
        // character. U+0081 does encode, because its byte decodes to that same control.
        QTest::newRow("a C1 control the code page defines otherwise has no byte")
            << QString(QChar(0x0080)) << PageCharset::Windows1252 << QByteArray();
    }
    void encode() {
        QFETCH(QString, text);
        QFETCH(PageCharset, charset);
        QFETCH(QByteArray, bytes);
        const std::optional<std::string> encoded = EncodePageText(text, charset);
        // An empty bytes column stands for a refusal, so a row cannot expect a successful encoding
        // of nothing.
        QCOMPARE(encoded.has_value(), !bytes.isEmpty());
        if (encoded) QCOMPARE(Bytes(*encoded), bytes);
    }

    // Only the pair CR LF shrinks to LF. The lone CR between b and c and the lone LF after c pass
    // through unchanged.
    void crLfBecomesOneLineBreakInTheViewer() {
        for (const PageCharset charset : {PageCharset::Utf8, PageCharset::Windows1252})
            QCOMPARE(PageToViewerText("a\r\nb\rc\nd\r\n", charset), QStringLiteral("a\nb\rc\nd\n"));
    }

    // Mixes the two separators Qt uses inside a document, U+2029 between paragraphs and U+2028
    // within one, with a plain LF. Each of the four breaks must leave as CR LF.
    void viewerLineBreaksBecomeCrLf() {
        const QString viewer = QStringLiteral("<html>") + QChar::ParagraphSeparator + QStringLiteral("a\nb") +
                               QChar::LineSeparator + QStringLiteral("c") + QChar::ParagraphSeparator;
        QCOMPARE(Bytes(ViewerTextToPageBytes(viewer, PageCharset::Utf8).value()),
                 QByteArray("<html>\r\na\r\nb\r\nc\r\n"));
    }

    void validUtf8_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ASCII") << QByteArray("<html>\r\n") << true;
        QTest::newRow("two- and four-byte sequences") << QByteArray("\xC3\xA9\xF0\x9F\x98\x80") << true;
        QTest::newRow("a lead byte cut off") << QByteArray("caf\xC3") << false;
        // 0xE9 opens a three-byte sequence in UTF-8, but a space follows where a continuation byte
        // must stand.
        QTest::newRow("a Windows-1252 byte") << QByteArray("caf\xE9 ok") << false;
        // These two bytes would spell U+0000, which fits in one; UTF-8 accepts only the shortest
        // form.
        QTest::newRow("overlong NUL") << QByteArray("\xC0\x80") << false;
    }
    void validUtf8() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(IsValidUtf8(std::string_view(bytes.constData(), bytes.size())), valid);
    }

    // The page is composed in the set the index's bytes call for, the title encoded in that set.
    void extractChoosesCharset_data() {
        QTest::addColumn<QByteArray>("keywordLine");
        QTest::addColumn<QString>("title");
        QTest::addColumn<PageCharset>("charset");
        QTest::addColumn<QByteArray>("titleBytes");
        const QString resume = QStringLiteral("Résumé €");
        // ASCII bytes are valid in both sets. UTF-8 is chosen, so the title can hold any
        // character.
        QTest::newRow("plain ASCII index: UTF-8")
            << QByteArray("<param name=\"Name\" value=\"Cafe\">") << resume << PageCharset::Utf8
            << QByteArray("R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC");
        QTest::newRow("UTF-8 index") << QByteArray("<param name=\"Name\" value=\"Caf\xC3\xA9\">") << resume
                                     << PageCharset::Utf8 << QByteArray("R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC");
        QTest::newRow("8-bit index: Windows-1252")
            << QByteArray("<param name=\"Name\" value=\"Caf\xE9\">") << resume << PageCharset::Windows1252
            << QByteArray("R\xE9sum\xE9 \x80");
        // The index is read in blocks: a character cut between two reads is still UTF-8.
        const auto cutAtBlockEnd = [](std::string_view character, std::size_t before) {
            const std::string start = "<param name=\"Name\" value=\"";
            // A marker put in place of the keyword line shows where that line begins in the whole
            // index. Adding the length of the text before the value gives the file offset of the
            // value's first byte.
            const std::size_t at = IndexWithEntry("@@").find("@@") + start.size();
            // The character then starts at kBlockSize - before, leaving that many of its bytes in
            // the first block. With before = 1, 0xC3 is the block's last byte and 0xA9 opens the
            // next. The subtraction is unsigned, so at + before must not exceed kBlockSize.
            const std::string padding(kBlockSize - before - at, 'a');
            return QByteArray::fromStdString(start + padding + std::string(character) + "\">");
        };
        QTest::newRow("two-byte character cut between two reads")
            << cutAtBlockEnd("\xC3\xA9", 1) << resume << PageCharset::Utf8
            << QByteArray("R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC");
        QTest::newRow("four-byte character cut after its third byte")
            << cutAtBlockEnd("\xF0\x9F\x98\x80", 3) << resume << PageCharset::Utf8
            << QByteArray("R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC");
        // The closing quote is missing, so the value's last byte is cut off: the page is not UTF-8.
        QTest::newRow("value cut inside a UTF-8 character")
            << QByteArray("<param name=\"Name\" value=\"\xC3\xA9>") << resume << PageCharset::Windows1252
            << QByteArray("R\xE9sum\xE9 \x80");
    }
    void extractChoosesCharset() {
        QFETCH(QByteArray, keywordLine);
        QFETCH(QString, title);
        QFETCH(PageCharset, charset);
        QFETCH(QByteArray, titleBytes);
        const QString path = dir_.filePath(QStringLiteral("index.hhk"));
        const std::string index = IndexWithEntry(keywordLine.toStdString());
        WriteBytes(path, index);

        const ExtractedPage page = ExtractPage(path, title);
        QCOMPARE(page.charset, charset);
        // The page has a title, so the path does not enter it and the last argument can be empty.
        QCOMPARE(Bytes(page.bytes), Bytes(ConvertIndexBytes(index, titleBytes.toStdString(), "")));
    }

    // The lone 0xE9 makes the page Windows-1252, which holds neither the title nor the file name.
    // InTitle() tells the caller which of the two was refused.
    void extractRefusesTextTheSetCannotHold() {
        const std::string eightBit = IndexWithKeyword("Caf\xE9");
        const QString japanese = dir_.filePath(QStringLiteral("日本.hhk"));
        WriteBytes(japanese, eightBit);
        try {
            ExtractPage(japanese, QStringLiteral("日本"));
            // Reached only when ExtractPage returns without throwing.
            QFAIL("a title in Japanese went into a Windows-1252 page");
        } catch (const TextNotInCharset &refused) {
            QVERIFY(refused.InTitle());
            QCOMPARE(refused.Charset(), PageCharset::Windows1252);
        }
        // With no title the path goes into the page instead.
        try {
            ExtractPage(japanese, QString());
            QFAIL("a path in Japanese went into a Windows-1252 page");
        } catch (const TextNotInCharset &refused) {
            QVERIFY(!refused.InTitle());
        }
        // The same path is fine in a UTF-8 page.
        WriteBytes(japanese, IndexWithKeyword("Caf\xC3\xA9"));
        // Only the index bytes differ from the refused call, and they alone move the page to
        // UTF-8.
        QCOMPARE(ExtractPage(japanese, QString()).charset, PageCharset::Utf8);
    }

private:
    // Lives as long as the test object and is deleted with it. The tests that use it write their
    // index before reading it, so files left by an earlier row do no harm.
    QTemporaryDir dir_;
};

// No widget is created here, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(TestPageText)
#include "tst_pagetext.moc"
