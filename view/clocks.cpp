// Placeholder until the real one lands.
#include "view/clocks.h"

int clockTimerId = 0;
void StartClockTimer() {}
void StopClockTimer() {}
void ClockTick(int) {}
void FormatClock(char* buffer, size_t size, int32_t) { if (size) buffer[0] = 0; }
