#pragma once

#include <QByteArray>
#include <QList>

// The processes whose environment holds one exact entry (such as "HOME=/tmp/x"): what a test started with that
// entry, together with everything those programs started in turn, found even after they were handed over to init.
namespace MarkedProcesses {

QList<qint64> find(const QByteArray& entry);
// Ends them: SIGTERM, then SIGKILL for any still there after graceMs. True when none is left.
bool end(const QByteArray& entry, int graceMs = 3000);

} // namespace MarkedProcesses
