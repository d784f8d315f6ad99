/*
 * Turns bytes into UTF-16 and back, carrying each undecodable byte as one escape unit. Decode
 * hands valid input to Qt; otherwise it walks the bytes, and validSequence decides at each
 * non-ASCII position whether a whole character or a single escaped byte comes next. Encode goes
 * through AppendEncoded, which joins surrogate pairs, unwraps the escapes and leaves the other
 * units to putUtf8. Both directions must agree on EscapeBase, or the round trip breaks.
 */
#include "LosslessUtf8.h"

namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool isContinuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at bytes[pos], or 0 when the byte there does not start one: overlong
// forms, surrogates and code points above U+10FFFF are not valid.
qsizetype validSequence(const uchar* bytes, qsizetype size, qsizetype pos, char32_t& codePoint)
{
    const uchar lead = bytes[pos];
    qsizetype length = 0;
    char32_t minimum = 0;
    // C0 and C1 could only start overlong forms and F5 upwards would pass U+10FFFF, so these bytes
    // are refused here along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (size - pos < length)
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if (!isContinuation(bytes[pos + i]))
            return 0;
        codePoint = (codePoint << 6) | (bytes[pos + i] & 0x3F);
    }
    // The lead byte alone does not rule out every bad form: E0 80 AF adds up to 0x2F, below the
    // minimum 0x800. codePoint is already overwritten by then, so callers must go by the returned
    // length.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

char* putUtf8(char* p, char32_t c)
{
    if (c < 0x80) {
        *p++ = char(c);
    } else if (c < 0x800) {
        *p++ = char(0xC0 | (c >> 6));
        *p++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = char(0xE0 | (c >> 12));
        *p++ = char(0x80 | ((c >> 6) & 0x3F));
        *p++ = char(0x80 | (c & 0x3F));
    } else {
        *p++ = char(0xF0 | (c >> 18));
        *p++ = char(0x80 | ((c >> 12) & 0x3F));
        *p++ = char(0x80 | ((c >> 6) & 0x3F));
        *p++ = char(0x80 | (c & 0x3F));
    }
    return p;
}

} // namespace

namespace LosslessUtf8 {

QString Decode(QByteArrayView bytes)
{
    // Nearly all text is valid UTF-8: Qt's decoder is the fast path.
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    QString text;
    // Enough for the worst case: no byte yields more than one unit, and a four-byte sequence
    // yields two.
    text.reserve(size);
    for (qsizetype pos = 0; pos < size;) {
        if (data[pos] < 0x80) {
            text.append(QChar(data[pos++]));
            continue;
        }
        char32_t c = 0;
        const qsizetype length = validSequence(data, size, pos, c);
        if (length == 0) {
            // Only one byte is consumed, so decoding resumes right behind it: in E9 41 the E9
            // becomes U+DCE9 and the 41 is still read as "A".
            text.append(QChar(char16_t(EscapeBase + data[pos++])));
            continue;
        }
        if (QChar::requiresSurrogates(c)) {
            text.append(QChar(QChar::highSurrogate(c)));
            text.append(QChar(QChar::lowSurrogate(c)));
        } else {
            text.append(QChar(char16_t(c)));
        }
        pos += length;
    }
    return text;
}

void AppendEncoded(QByteArray& out, QStringView text)
{
    // No UTF-16 unit takes more than three bytes (a pair of surrogates takes four for two units).
    const qsizetype start = out.size();
    out.resize(start + 3 * text.size());
    // Taken after the resize, which may move the buffer.
    char* const begin = out.data() + start;
    char* p = begin;
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype pos = 0; pos < size; ++pos) {
        const char16_t u = units[pos];
        if (u < 0x80) {
            *p++ = char(u);
        } else if (QChar::isHighSurrogate(u) && pos + 1 < size && QChar::isLowSurrogate(units[pos + 1])) {
            p = putUtf8(p, QChar::surrogateToUcs4(u, units[pos + 1]));
            // The low half must be skipped: U+1F480 is D83D DC80, and its second unit would
            // otherwise be written again as an escaped byte 80.
            ++pos;
        } else if (u >= EscapeBase + 0x80 && u <= EscapeBase + 0xFF) {
            *p++ = char(u - EscapeBase);
        } else {
            p = putUtf8(p, QChar::isSurrogate(u) ? char32_t(0xFFFD) : char32_t(u));
        }
    }
    // Drops the unused part of the worst-case room: "é" was given three bytes and fills two.
    out.truncate(start + (p - begin));
}

QByteArray Encode(QStringView text)
{
    QByteArray out;
    AppendEncoded(out, text);
    return out;
}

} // namespace LosslessUtf8
