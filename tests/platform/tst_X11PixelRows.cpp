#include "platform/linux/X11PixelRows.h"

#include <QImage>
#include <QTest>

#include <bit>
#include <vector>

Q_DECLARE_METATYPE(X11PixelRows::Kind)

namespace {

// The server's pixel for an RGB32 colour, worked out bit by bit: each 8-bit channel scaled to the width of its
// mask and moved to the mask's place; at depth 32 every bit outside the masks set.
uint32_t referencePixel(QRgb rgb, const X11PixelLayout& layout)
{
    const auto place = [](int value, uint32_t mask) -> uint32_t {
        if (mask == 0) {
            return 0;
        }
        const int bits = std::popcount(mask);
        const uint32_t scaled = bits >= 8 ? uint32_t(value) << (bits - 8) : uint32_t(value) >> (8 - bits);
        return (scaled << std::countr_zero(mask)) & mask;
    };
    const uint32_t channels = layout.redMask | layout.greenMask | layout.blueMask;
    return place(qRed(rgb), layout.redMask) | place(qGreen(rgb), layout.greenMask) |
           place(qBlue(rgb), layout.blueMask) | (layout.depth == 32 ? ~channels : 0u);
}

// The pixel value stored in four bytes in the server's byte order.
uint32_t readPixel(const uint8_t* bytes, bool msbFirst)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= uint32_t(bytes[i]) << (msbFirst ? 8 * (3 - i) : 8 * i);
    }
    return value;
}

} // namespace

class tst_X11PixelRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesTheReferenceConversion_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<uint32_t>("redMask");
        QTest::addColumn<uint32_t>("greenMask");
        QTest::addColumn<uint32_t>("blueMask");
        QTest::addColumn<bool>("msbFirst");
        QTest::addColumn<X11PixelRows::Kind>("kind");
        const bool little = std::endian::native == std::endian::little;
        using Kind = X11PixelRows::Kind;
        // The usual visual: red above green above blue.
        QTest::addRow("24-bit, LSB first")
            << 24 << 0xff0000u << 0xff00u << 0xffu << false << (little ? Kind::Copy : Kind::Reversed);
        QTest::addRow("24-bit, MSB first")
            << 24 << 0xff0000u << 0xff00u << 0xffu << true << (little ? Kind::Reversed : Kind::Copy);
        QTest::addRow("32-bit, LSB first")
            << 32 << 0xff0000u << 0xff00u << 0xffu << false << (little ? Kind::Copy : Kind::Reversed);
        QTest::addRow("32-bit, MSB first")
            << 32 << 0xff0000u << 0xff00u << 0xffu << true << (little ? Kind::Reversed : Kind::Copy);
        // Blue above green above red.
        QTest::addRow("24-bit BGR, LSB first") << 24 << 0xffu << 0xff00u << 0xff0000u << false << Kind::Moved;
        QTest::addRow("32-bit BGR, MSB first") << 32 << 0xffu << 0xff00u << 0xff0000u << true << Kind::Moved;
        // Channels in the top three bytes, alpha in the lowest.
        QTest::addRow("32-bit RGBA, LSB first") << 32 << 0xff000000u << 0xff0000u << 0xff00u << false << Kind::Moved;
        QTest::addRow("32-bit RGBA, MSB first") << 32 << 0xff000000u << 0xff0000u << 0xff00u << true << Kind::Moved;
        // Channels that are not whole bytes.
        QTest::addRow("32-bit 10-10-10, LSB first")
            << 32 << 0x3ff00000u << 0xffc00u << 0x3ffu << false << Kind::Shifted;
        QTest::addRow("32-bit 10-10-10, MSB first") << 32 << 0x3ff00000u << 0xffc00u << 0x3ffu << true << Kind::Shifted;
        QTest::addRow("24-bit 6-6-6") << 24 << 0x3f000u << 0xfc0u << 0x3fu << false << Kind::Shifted;
    }
    void matchesTheReferenceConversion()
    {
        QFETCH(int, depth);
        QFETCH(uint32_t, redMask);
        QFETCH(uint32_t, greenMask);
        QFETCH(uint32_t, blueMask);
        QFETCH(bool, msbFirst);
        QFETCH(X11PixelRows::Kind, kind);
        const X11PixelLayout layout{uint8_t(depth), redMask, greenMask, blueMask, msbFirst};
        const X11PixelRows rows(layout);
        QCOMPARE(rows.kind(), kind);

        // Every value of every channel, each channel different from the others, in a row as the canvas has it.
        QImage picture(256, 3, QImage::Format_RGB32);
        for (int x = 0; x < 256; ++x) {
            picture.setPixel(x, 0, qRgb(x, 255 - x, (x * 7) & 0xff));
            picture.setPixel(x, 1, qRgb((x * 13) & 0xff, x, 255 - x));
            picture.setPixel(x, 2, qRgb(255 - x, (x * 29) & 0xff, x));
        }
        // At depth 24 the server ignores the bits outside the masks.
        const uint32_t meaningful = depth == 32 ? ~0u : redMask | greenMask | blueMask;
        std::vector<uint8_t> out(size_t(picture.width()) * 4 + 4, 0xa5);
        for (int y = 0; y < picture.height(); ++y) {
            const QRgb* source = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            rows.write(source, picture.width(), out.data());
            for (int x = 0; x < picture.width(); ++x) {
                const uint32_t got = readPixel(out.data() + size_t(x) * 4, msbFirst) & meaningful;
                const uint32_t expected = referencePixel(source[x], layout) & meaningful;
                if (got != expected) {
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(got, 8, 16, QLatin1Char('0'))
                                         .arg(expected, 8, 16, QLatin1Char('0'))));
                }
            }
            // Nothing is written past the row.
            QCOMPARE(out[out.size() - 1], uint8_t(0xa5));
        }
    }
};

QTEST_GUILESS_MAIN(tst_X11PixelRows)
#include "tst_X11PixelRows.moc"
