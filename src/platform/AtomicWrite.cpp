#include "AtomicWrite.h"

namespace AtomicWrite {

bool Open(QSaveFile& file)
{
    file.setDirectWriteFallback(false);
    return file.open(QIODevice::WriteOnly);
}

bool Commit(QSaveFile& file)
{
    if (!file.isOpen())
        return false;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        // The temporary file is removed by the commit that follows the cancel.
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

bool Replace(const QString& path, QByteArrayView data)
{
    QSaveFile file(path);
    if (!Open(file))
        return false;
    if (file.write(data.data(), data.size()) != data.size())
        file.cancelWriting();
    return Commit(file);
}

} // namespace AtomicWrite
