/*
 * Checks that bytes survive a trip through QString even when they are not UTF-8. Valid sequences
 * decode as usual, while each byte that belongs to none becomes one lone low surrogate, 0xDC00
 * plus the byte, which Encode turns back into that byte. Fixed rows cover kinds of broken
 * sequence, random bytes cover mixtures, and the last table covers surrogates that stand for no
 * byte and so cannot come back.
 */
#include "platform/LosslessUtf8.h"

#include <QRandomGenerator>
#include <QTest>

#include <initializer_list>

namespace {

// Text given as UTF-16 units, lone surrogates included (which literals cannot hold).
QString units(std::initializer_list<char16_t> list)
{
    // QString copies the units, which matters because the list's storage does not outlive the
    // caller's expression.
    return QString(reinterpret_cast<const QChar*>(list.begin()), qsizetype(list.size()));
}

} // namespace

// Text that may hold bytes which are not UTF-8, to a QString and back without losing a byte.
class tst_LosslessUtf8 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addRow("ASCII") << QByteArray("/p/a.jpg") << QStringLiteral("/p/a.jpg");
        QTest::addRow("UTF-8 accents") << QByteArray("caf\xC3\xA9") << QStringLiteral("caf\u00E9");
        QTest::addRow("UTF-8 beyond the BMP") << QByteArray("\xF0\x9F\x98\x80") << QStringLiteral("\U0001F600");
        // A real U+FFFD must stay itself: its presence in decoded text is no sign of a bad byte.
        QTest::addRow("U+FFFD written in the file") << QByteArray("\xEF\xBF\xBD") << QStringLiteral("\uFFFD");
        // 0xE9 announces a three-byte sequence but a dot follows, so it becomes 0xDC00 + 0xE9 =
        // 0xDCE9.
        QTest::addRow("CP1252 e acute") << QByteArray("caf\xE9.jpg")
                                        << units({u'c', u'a', u'f', 0xDCE9, u'.', u'j', u'p', u'g'});
        QTest::addRow("lone continuation byte") << QByteArray("a\x80z") << units({u'a', 0xDC80, u'z'});
        // C0 AF would spell a slash in two bytes, which UTF-8 forbids; the bytes are escaped
        // singly and no slash appears.
        QTest::addRow("overlong slash") << QByteArray("\xC0\xAF") << units({0xDCC0, 0xDCAF});
        QTest::addRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << units({0xDCED, 0xDCA0, 0xDC80});
        QTest::addRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << units({0xDCF4, 0xDC90, 0xDC80, 0xDC80});
        QTest::addRow("sequence cut by the end") << QByteArray("x\xE2\x82") << units({u'x', 0xDCE2, 0xDC82});
        QTest::addRow("sequence cut by ASCII") << QByteArray("\xE2\x82z") << units({0xDCE2, 0xDC82, u'z'});
        // Decoding must pick up again right after a bad byte: FF is escaped, then C3 A9 is read as
        // one character.
        QTest::addRow("valid after invalid") << QByteArray("\xFF\xC3\xA9") << units({0xDCFF, 0xE9});
        // The explicit 3 keeps the zero and what follows; without it the literal would end after
        // a.
        QTest::addRow("zero byte") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3);
        QTest::addRow("empty") << QByteArray() << QString();
    }
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(LosslessUtf8::Decode(bytes), text);
        QCOMPARE(LosslessUtf8::Encode(text), bytes);
        QByteArray appended("head:");
        LosslessUtf8::AppendEncoded(appended, text);
        QCOMPARE(appended, "head:" + bytes);
    }

    void randomBytesComeBackWhole()
    {
        // Deterministic junk, biased towards the bytes UTF-8 sequences are made of.
        QRandomGenerator random(1252);
        for (int round = 0; round < 2000; ++round) {
            QByteArray bytes;
            const int length = int(random.bounded(40));
            for (int i = 0; i < length; ++i) {
                const quint32 r = random.generate();
                const char lead[] = {'\xC3', '\xE2', '\xF0', '\xED', '\xF4', '\x80', '\xBF', 'a'};
                // An odd r takes one of the eight listed bytes by its bits 8 to 10; an even r
                // takes any byte from bits 16 to 23.
                bytes.append(r % 2 ? lead[(r >> 8) % sizeof lead] : char(r >> 16));
            }
            const QString text = LosslessUtf8::Decode(bytes);
            QCOMPARE(LosslessUtf8::Encode(text), bytes);
            // Only valid input can be compared with fromUtf8, which puts U+FFFD where bytes are
            // bad.
            if (bytes.isValidUtf8())
                QCOMPARE(text, QString::fromUtf8(bytes));
        }
    }

    void otherLoneSurrogatesAreReplaced_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // The literal is split because b is a hex digit and would be read as part of the escape
        // \xBD.
        QTest::addRow("lone high surrogate") << units({u'a', 0xD800, u'b'})
                                             << QByteArray("a\xEF\xBF\xBD"
                                                           "b");
        // Escapes run from 0xDC80 to 0xDCFF, since bytes under 0x80 are ASCII and need none.
        // 0xDC7F lies just below.
        QTest::addRow("low surrogate below the escapes") << units({0xDC7F}) << QByteArray("\xEF\xBF\xBD");
        QTest::addRow("high surrogate at the end") << units({0xDBFF}) << QByteArray("\xEF\xBF\xBD");
    }
    void otherLoneSurrogatesAreReplaced()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(LosslessUtf8::Encode(text), bytes);
    }
};

QTEST_GUILESS_MAIN(tst_LosslessUtf8)
#include "tst_LosslessUtf8.moc"
