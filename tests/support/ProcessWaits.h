#pragma once

class QProcess;

// Waiting for the programs a test starts, so that none is left running when the test moves on.

// Waits up to timeoutMs for the process to finish. When it does not, kills it and waits for its end; false then.
bool finishWithin(QProcess& process, int timeoutMs);

// Whether the process ended by itself with status 0.
bool endedWell(const QProcess& process);

// Asks the process to end (SIGTERM) and kills it when it has not ended within timeoutMs; returns once it has
// ended. Nothing to do when it is not running.
void stopProcess(QProcess& process, int timeoutMs = 5000);
