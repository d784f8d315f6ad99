// Bitmap files come from anywhere: every byte sequence must be read or refused cleanly, and a refusal must
// leave the caller's bitmap exactly as it was.
#include "FuzzTemp.h"
#include "platform/BmpReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    Bitmap target;
    target.SetSize(3, 2);
    target.SetPixelFormat(PixelFormat::Bits4);
    target.Image().fill(0x00123456);
    const QImage before = target.Image().copy();

    if (BmpReader::LoadFromData(bytes, target)) {
        if (target.Width() < 0 || target.Height() < 0 ||
            target.Width() * qint64(target.Height()) > BmpReader::MaxPixels)
            FuzzTemp::Fail("a bitmap read with an impossible size");
        if (!target.IsEmpty() && target.Image().size() != QSize(target.Width(), target.Height()))
            FuzzTemp::Fail("pixels and size disagree");
        // The header alone gives the same answer and the same size.
        int width = -1;
        int height = -1;
        if (!BmpReader::ReadHeader(FuzzTemp::WriteFile(QStringLiteral("picture.bmp"), bytes), width, height) ||
            width != target.Width() || height != target.Height())
            FuzzTemp::Fail("the header disagrees with the picture read");
    } else if (target.Width() != 3 || target.Height() != 2 || target.Format() != PixelFormat::Bits4 ||
               target.Image() != before) {
        FuzzTemp::Fail("a refused bitmap changed the target");
    }
    return 0;
}
