#pragma once

// Hands memory the program has freed back to the system at once, so that a large picture let go of no longer
// counts in the program's resident size, even when its pixels sat inside the heap rather than in a mapping of
// their own.
void ReturnFreedMemory();
