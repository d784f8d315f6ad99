#pragma once

#include <QtGlobal>

// How far the process's resident memory rose over a stretch of code, as the kernel counts it: every page touched,
// whoever allocated it (libjpeg, Qt, the code under test). Construction resets the kernel's high-water mark to
// what is resident now (/proc/self/clear_refs); GrowthMiB() is how far the mark has risen since. No timing, and
// no hook into the allocator.
class PeakMemory
{
public:
    PeakMemory();

    // False when the high-water mark could not be reset; the growth is then meaningless.
    bool IsValid() const { return m_valid; }
    qint64 GrowthMiB() const;

private:
    qint64 m_start = 0; // resident bytes at construction
    bool m_valid = false;
};
