#pragma once

// The program's entry: one running copy per executable name, the three windows, the event loop.
int RunProgram(int argc, char* argv[]);
