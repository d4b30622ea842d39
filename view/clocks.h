// The two game clocks and their one-second timer.
#pragma once

#include <cstddef>
#include <cstdint>

extern int clockTimerId;   // 0: none running

void StartClockTimer();    // stops a running one first
void StopClockTimer();
void ClockTick(int timerId);
void FormatClock(char* buffer, size_t size, int32_t seconds);
