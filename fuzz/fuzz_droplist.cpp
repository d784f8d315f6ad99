// A drop from another program brings a "text/uri-list" of any bytes: reading its local files must never crash,
// and it never gives more files than the list has lines.
#include "FuzzTemp.h"
#include "ui/DroppedFiles.h"

#include <QMimeData>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    QMimeData drop;
    drop.setData(QStringLiteral("text/uri-list"), bytes);
    const QStringList paths = DroppedFiles::LocalFiles(&drop);
    if (paths.size() > bytes.count('\n') + 1)
        FuzzTemp::Fail("more files than lines");
    return 0;
}
