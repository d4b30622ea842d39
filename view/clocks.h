// The two game clocks and their one-second timer.
#pragma once

#include <cstddef>
#include <cstdint>

extern int clockTimerId;   // 0: none running; touched on the UI thread only

// Both may be called from any thread: off the UI thread the call is queued
// for it, in order, so that there is never more than one clock timer.
void StartClockTimer();    // stops a running one first
void StopClockTimer();
void ClockTick(int timerId);
// Seconds as the clocks show them; a negative value gets a leading '-'.
// Wide enough for a blitz remainder of any minutes setting.
void FormatClock(char* buffer, size_t size, int64_t seconds);
