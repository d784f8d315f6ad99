#include "X11PixelRows.h"

#include <QRgb>

#include <bit>
#include <cstring>

namespace {

// The shift of an 8-bit channel that fills mask exactly, or -1 when mask is not one whole byte.
int byteShift(uint32_t mask)
{
    for (int shift = 0; shift < 32; shift += 8) {
        if (mask == uint32_t(0xff) << shift) {
            return shift;
        }
    }
    return -1;
}

} // namespace

X11PixelRows::X11PixelRows(const X11PixelLayout& layout) : m_msbFirst(layout.msbFirst)
{
    const uint32_t channels = layout.redMask | layout.greenMask | layout.blueMask;
    m_otherBits = layout.depth == 32 ? ~channels : uint32_t(0);
    const int red = byteShift(layout.redMask);
    const int green = byteShift(layout.greenMask);
    const int blue = byteShift(layout.blueMask);
    if (red >= 0 && green >= 0 && blue >= 0 && red != green && red != blue && green != blue) {
        // The server's pixel value, byte by byte from the least significant: which byte of the RGB32 value
        // (0xAARRGGBB) goes there. The byte no channel uses takes the image's alpha, 0xff.
        std::array<uint8_t, 4> valueShifts{24, 24, 24, 24};
        valueShifts[size_t(red / 8)] = 16;
        valueShifts[size_t(green / 8)] = 8;
        valueShifts[size_t(blue / 8)] = 0;
        // Then in the order the bytes go out.
        for (size_t i = 0; i < 4; ++i) {
            m_byteShifts[i] = valueShifts[layout.msbFirst ? 3 - i : i];
        }
        // The image's own bytes in memory, from the first.
        std::array<uint8_t, 4> memory{};
        for (size_t i = 0; i < 4; ++i) {
            memory[i] = uint8_t(std::endian::native == std::endian::little ? 8 * i : 8 * (3 - i));
        }
        const std::array<uint8_t, 4> reversed{memory[3], memory[2], memory[1], memory[0]};
        m_kind = m_byteShifts == memory ? Kind::Copy : m_byteShifts == reversed ? Kind::Reversed : Kind::Moved;
        return;
    }
    m_kind = Kind::Shifted;
    const uint32_t masks[3] = {layout.redMask, layout.greenMask, layout.blueMask};
    for (size_t c = 0; c < 3; ++c) {
        m_masks[c] = masks[c];
        // The channel's 8 bits end at the mask's top bit: a narrower mask keeps the channel's top bits.
        m_channelShifts[c] = masks[c] == 0 ? 0 : 8 - (32 - std::countl_zero(masks[c]));
    }
}

void X11PixelRows::write(const QRgb* source, int count, uint8_t* out) const
{
    switch (m_kind) {
    case Kind::Copy:
        std::memcpy(out, source, size_t(count) * 4);
        return;
    case Kind::Reversed:
        for (int x = 0; x < count; ++x) {
            const uint32_t pixel = __builtin_bswap32(source[x]);
            std::memcpy(out + size_t(x) * 4, &pixel, 4);
        }
        return;
    case Kind::Moved:
        for (int x = 0; x < count; ++x) {
            const uint32_t value = source[x];
            uint8_t* pixel = out + size_t(x) * 4;
            pixel[0] = uint8_t(value >> m_byteShifts[0]);
            pixel[1] = uint8_t(value >> m_byteShifts[1]);
            pixel[2] = uint8_t(value >> m_byteShifts[2]);
            pixel[3] = uint8_t(value >> m_byteShifts[3]);
        }
        return;
    case Kind::Shifted:
        break;
    }
    const auto place = [this](uint32_t value, size_t c) {
        const int shift = m_channelShifts[c];
        return (shift >= 0 ? value >> shift : value << -shift) & m_masks[c];
    };
    for (int x = 0; x < count; ++x) {
        const QRgb rgb = source[x];
        const uint32_t pixel = place(uint32_t(qRed(rgb)), 0) | place(uint32_t(qGreen(rgb)), 1) |
                               place(uint32_t(qBlue(rgb)), 2) | m_otherBits;
        uint8_t* bytes = out + size_t(x) * 4;
        for (int i = 0; i < 4; ++i) {
            bytes[i] = uint8_t(pixel >> (m_msbFirst ? 8 * (3 - i) : 8 * i));
        }
    }
}
