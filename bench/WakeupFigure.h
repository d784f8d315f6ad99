#pragma once

#include <QString>

#include <vector>

// Wake-ups at rest: how often the real program wakes while nobody uses it, the figure a laptop's power tools rank
// programs by. The executable runs on its own Xvfb with a tray host, in each state a user leaves it in; the
// voluntary context switches of each of its threads (/proc/<pid>/task/*/status) are followed through a rest, and
// what they added up to is the figure (a thread that ends during the rest counts up to its last reading).
struct WakeupRow
{
    QString state;
    qint64 wakeups = -1; // -1: not measured (see note)
    int seconds = 0;
    // The most a state may cost in 30 s; negative: no target (the window shown runs its countdown bar).
    int targetPer30s = -1;
    QString note;
};

// Runs every state for restSeconds each, after the program has settled.
std::vector<WakeupRow> MeasureWakeups(int restSeconds);
void PrintWakeupTable(const std::vector<WakeupRow>& rows);
