#pragma once

#include <QtGlobal>

#include <array>
#include <cstdint>

// How an X server wants 32-bit-per-pixel ZPixmap pixels laid out: the depth, the visual's channel masks and the
// image byte order.
struct X11PixelLayout
{
    uint8_t depth = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    bool msbFirst = false;
};

// Turns rows of Format_RGB32 pixels into the server's 32-bit pixels. The layout is looked at once: the usual ones
// are plain row copies (the same bytes, every pixel's bytes reversed, or bytes moved to other places), and only
// masks that are not whole bytes take shifts per channel. Bits of a 32-bit depth that are neither red, green nor
// blue are alpha and come out set (opaque); at depth 24 they carry nothing.
class X11PixelRows
{
public:
    explicit X11PixelRows(const X11PixelLayout& layout);

    // count pixels from source to out (4 bytes each).
    void write(const QRgb* source, int count, uint8_t* out) const;

    enum class Kind
    {
        Copy,     // the server's bytes are the image's bytes
        Reversed, // every pixel's four bytes in the other order
        Moved,    // whole bytes, in other places
        Shifted   // channels of other widths
    };
    Kind kind() const { return m_kind; }

private:
    Kind m_kind = Kind::Shifted;
    // Moved: for each output byte, the shift in the RGB32 value of the byte that goes there.
    std::array<uint8_t, 4> m_byteShifts{};
    // Shifted: per channel (red, green, blue), how far to move the 8-bit value right (negative: left) and the mask.
    std::array<int, 3> m_channelShifts{};
    std::array<uint32_t, 3> m_masks{};
    uint32_t m_otherBits = 0;
    bool m_msbFirst = false;
};
