#include "ui/text/gbk_codec.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace gw {
namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

QString Escape(unsigned char byte) {
    const char32_t cp = GbkEscape(byte);
    return QString::fromUcs4(&cp, 1);
}

bool IsLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Qt's own verdict on one character: its single UTF-16 unit if the bytes decode to one unit
// that encodes back to the same bytes, else nothing. Fresh converters each time, so no state
// or sticky error flag carries over from one character to the next.
std::optional<QChar> QtRoundTrip(const std::string& bytes) {
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    const QString text = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decoder.hasError() || text.size() != 1) return std::nullopt;
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    const QByteArray back = encoder(text);
    if (encoder.hasError() || back.toStdString() != bytes) return std::nullopt;
    return text[0];
}

// Every pair of bytes, one after the other, leaving out pairs that hold a byte of `skip`.
std::string AllPairs(std::string_view skip = {}) {
    std::string s;
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            if (skip.find(char(first)) != skip.npos || skip.find(char(second)) != skip.npos)
                continue;
            s.push_back(static_cast<char>(first));
            s.push_back(static_cast<char>(second));
        }
    }
    return s;
}

}  // namespace

class GbkCodecTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(QStringDecoder("GBK").isValid() && QStringEncoder("GBK").isValid(),
                 "Qt has no GBK converter (Qt built without ICU?)");
    }

    void decodesExactly_data() {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("Chinese") << Bytes({0xB1, 0xE0, 0xBC, 0xAD, 0xC6, 0xF7})
                                 << QStringLiteral("编辑器");
        QTest::newRow("ASCII and control bytes")
            << std::string("a Z~\r\n\t\x01\x1B\x7F\0b", 12)
            << QStringView(u"a Z~\r\n\t\x01\x1B\x7F\0b", 12).toString();
        QTest::newRow("euro sign") << Bytes({0x80}) << QStringLiteral("€");
        QTest::newRow("user-defined area") << Bytes({0xAA, 0xA1}) << QString(QChar(0xE000));
        QTest::newRow("0xFF") << Bytes({'a', 0xFF, 'b'}) << "a" + Escape(0xFF) + "b";
        QTest::newRow("invalid pair") << Bytes({0x81, 0x30}) << Escape(0x81) + "0";
        QTest::newRow("lead byte before CR LF")
            << Bytes({0xB1, 0x0D, 0x0A}) << Escape(0xB1) + "\r\n";
        // The message area decodes lines joined by line breaks at once, as one by one.
        QTest::newRow("lead byte before LF") << Bytes({0xB1, 0x0A}) << Escape(0xB1) + "\n";
        QTest::newRow("lead byte before NUL") << Bytes({0xB1, 0x00}) << Escape(0xB1) + QChar(0);
        QTest::newRow("lead byte before 0xFF")
            << Bytes({0x81, 0xFF}) << Escape(0x81) + Escape(0xFF);
        QTest::newRow("lead byte at the end") << Bytes({'x', 0xB1}) << "x" + Escape(0xB1);
        QTest::newRow("lead byte as trail byte")
            << Bytes({0x81, 0x81, 0x81}) << QtRoundTrip(Bytes({0x81, 0x81})).value() + Escape(0x81);
        // Runs of eight ASCII bytes and more go over in one piece; what follows them, or stands
        // inside their eight, is looked up as ever.
        const std::string lines = "[Paste 12345]\r\n[Paste 12346]\r\n";
        QTest::newRow("long ASCII runs around pairs and stray bytes")
            << lines + Bytes({0xB1, 0xE0}) + "abcdefg" + Bytes({0xBC, 0xAD}) + "abcdefghi" +
                   Bytes({0xFF}) + lines + "x" + Bytes({0xB1})
            << QString::fromLatin1(lines) + QStringLiteral("编abcdefg辑abcdefghi") + Escape(0xFF) +
                   QString::fromLatin1(lines) + "x" + Escape(0xB1);
        QTest::newRow("empty") << std::string() << QString();
    }
    void decodesExactly() {
        QFETCH(std::string, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeGbk(bytes), text);
        QCOMPARE(EncodeGbk(text), bytes);
    }

    void encodesExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::string>("bytes");
        QTest::newRow("Chinese and ASCII")
            << QStringLiteral("编a辑") << Bytes({0xB1, 0xE0, 'a', 0xBC, 0xAD});
        // More bytes than characters, after a run that took one byte each: the room grows.
        QTest::newRow("pairs after a long ASCII run")
            << QStringLiteral("abcdefghijklmnop编辑器编辑器编辑器编辑器")
            << "abcdefghijklmnop" +
                   Bytes({0xB1, 0xE0, 0xBC, 0xAD, 0xC6, 0xF7, 0xB1, 0xE0, 0xBC, 0xAD, 0xC6, 0xF7,
                          0xB1, 0xE0, 0xBC, 0xAD, 0xC6, 0xF7, 0xB1, 0xE0, 0xBC, 0xAD, 0xC6, 0xF7});
        QTest::newRow("emoji") << QStringLiteral("a😀b") << std::string("a?b");
        QTest::newRow("lone high surrogate") << QString(QChar(0xD83D)) + "b" << std::string("?b");
        QTest::newRow("high surrogate at the end")
            << "a" + QString(QChar(0xD83D)) << std::string("a?");
        QTest::newRow("lone low surrogate") << QString(QChar(0xDE00)) << std::string("?");
        QTest::newRow("escape of an ASCII byte") << Escape('A') << std::string("A");
        QTest::newRow("escape of NUL") << Escape(0) << std::string(1, '\0');
        QTest::newRow("escapes of a valid pair")
            << Escape(0xB1) + Escape(0xE0) << Bytes({0xB1, 0xE0});
        const char32_t outside[] = {kGbkEscapeBase - 1, kGbkEscapeBase + 0x100};
        QTest::newRow("just outside the escapes")
            << QString::fromUcs4(outside, 2) << std::string("??");
    }
    void encodesExactly() {
        QFETCH(QString, text);
        QFETCH(std::string, bytes);
        QCOMPARE(EncodeGbk(text), bytes);
    }

    // Each byte alone: Qt's character when it round-trips in Qt, an escape otherwise (0xFF and
    // lead bytes always), and back to the same byte.
    void everySingleByte() {
        for (int b = 0; b < 256; ++b) {
            const std::string bytes(1, static_cast<char>(b));
            const auto qt = QtRoundTrip(bytes);
            const QString expected = b < 0x80                        ? QString(QChar(b))
                                     : qt && !IsLead(b) && b != 0xFF ? QString(*qt)
                                                                     : Escape(b);
            const QString text = DecodeGbk(bytes);
            QCOMPARE(text, expected);
            QCOMPARE(EncodeGbk(text), bytes);
        }
    }

    // All 65,536 pairs. A lead byte with its trail is Qt's character exactly when that round-trips
    // in Qt; otherwise the lead byte is escaped and its trail decoded on its own.
    void everyBytePair() {
        for (int first = 0; first < 256; ++first) {
            for (int second = 0; second < 256; ++second) {
                const std::string bytes = Bytes({first, second});
                const QString text = DecodeGbk(bytes);
                const auto qt = IsLead(first) ? QtRoundTrip(bytes) : std::nullopt;
                const QString expected =
                    qt ? QString(*qt) : DecodeGbk(bytes.substr(0, 1)) + DecodeGbk(bytes.substr(1));
                if (text != expected || EncodeGbk(text) != bytes)
                    QFAIL(qPrintable(QString::asprintf("bytes %02X %02X", first, second)));
            }
        }
    }

    // Every BMP character encodes as Qt encodes it, or to "?" where Qt cannot; but "ÿ", which
    // GBK lacks, is the colour-code byte 0xFF.
    void encodesEveryBmpCharacterAsQt() {
        for (char32_t u = 0; u < 0x10000; ++u) {
            const QChar ch(static_cast<char16_t>(u));
            QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
            const QByteArray qt = encoder(QStringView(&ch, 1));
            const bool surrogate = u >= 0xD800 && u <= 0xDFFF;
            const std::string expected = u == 0x00FF                       ? std::string("\xFF")
                                         : surrogate || encoder.hasError() ? std::string("?")
                                                                           : qt.toStdString();
            if (EncodeGbk(QStringView(&ch, 1)) != expected)
                QFAIL(qPrintable(QString::asprintf("U+%04X", unsigned(u))));
        }
    }

    // Long strings biased toward the bytes that need care; they also drive escapes past the
    // decoder's first buffer estimate. The decoded text is well-formed UTF-16 without U+FFFD and
    // keeps every byte through UTF-8.
    void randomStringsRoundTrip() {
        std::mt19937 rng(20240611);
        const std::string special = Bytes({0x0D, 0x0A, 0xFF, 0x80, 0x00, 0x81, 0xFE, 0x7F, 0x40});
        std::uniform_int_distribution<int> kind(0, 9), anyByte(0, 255), lead(0x81, 0xFE);
        std::uniform_int_distribution<std::size_t> length(0, 400), pick(0, special.size() - 1);
        for (int round = 0; round < 4000; ++round) {
            std::string bytes(length(rng), '\0');
            for (char& c : bytes) {
                const int k = kind(rng);
                c = static_cast<char>(k < 4   ? lead(rng)
                                      : k < 7 ? special[pick(rng)]
                                              : anyByte(rng));
            }
            const QString text = DecodeGbk(bytes);
            QVERIFY(text.isValidUtf16());
            QVERIFY(!text.contains(QChar::ReplacementCharacter));
            QCOMPARE(EncodeGbk(text), bytes);
            QCOMPARE(EncodeGbk(QString::fromUtf8(text.toUtf8())), bytes);
        }
    }

    void manyEscapesInARow() {
        for (const std::string& unit : {Bytes({0xFF}), Bytes({0x81, 0x30}), Bytes({'a', 0xFF})}) {
            std::string bytes;
            for (int i = 0; i < 100000; ++i) bytes += unit;
            QCOMPARE(EncodeGbk(DecodeGbk(bytes)), bytes);
        }
    }

    void escapesSurviveUtf8() {
        std::string bytes;
        for (int b = 0x80; b < 256; ++b) bytes += Bytes({b, 0x30});  // lead bytes escape here
        bytes += Bytes({0xB1, 0xE0, 0xAA, 0xA1});
        const QString text = DecodeGbk(bytes);
        QCOMPARE(QString::fromUtf8(text.toUtf8()), text);
    }

    // The text of every byte pair, escapes included, comes back unchanged from the widgets the
    // program shows it in. QPlainTextEdit turns CR into a line break of its own, so CR is left
    // out there.
    void survivesWidgets() {
        const std::string bytes = AllPairs();
        QLineEdit lineEdit;
        lineEdit.setMaxLength(int(bytes.size()));
        lineEdit.setText(DecodeGbk(bytes));
        QCOMPARE(EncodeGbk(lineEdit.text()), bytes);

        const std::string withoutCr = AllPairs("\r");
        QPlainTextEdit plainTextEdit;
        plainTextEdit.setPlainText(DecodeGbk(withoutCr));
        QCOMPARE(EncodeGbk(plainTextEdit.toPlainText()), withoutCr);
    }
};

}  // namespace gw

QTEST_MAIN(gw::GbkCodecTest)
#include "gbk_codec_test.moc"
