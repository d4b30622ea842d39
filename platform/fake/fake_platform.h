// Test controls of the headless platform: what was shown, and the answers to give.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

struct FakeLogLine {
    std::string text;
    Rgb color;
};

struct FakeTimer {
    int id;
    int milliseconds;
    void (*callback)(int);
};

// Clears all recorded state and makes the calling thread the UI thread.
void FakeReset();

// Until the next reset the sound resource is missing, so a move writes no
// sound file (fuzzing keeps to memory).
void FakeLeaveOutSound();

// Every box shown since the last reset (also those answered by a hook).
const std::vector<MessageBoxCall>& FakeBoxes();
// Answers for the next boxes, in order; when empty a box gets its default answer.
void FakeQueueBoxAnswer(int answer);

const std::vector<FakeLogLine>& FakeLogLines();
int FakeSoundCount();
const std::vector<std::string>& FakePaintOps();
void FakeClearPaintOps();
int FakeRepaintCount();

void FakeSetClientSize(int width, int height);
void FakeSetKeyDown(char upperLetter, bool down);
std::string FakeCursor();          // "arrow" or "glyph:<c>"
const std::vector<std::string>& FakeChildPlacements();

// Queued common-dialog results: ok=false is a cancel.
void FakeQueueColor(bool ok, Rgb color);
void FakeQueueFileName(bool ok, const std::string& path);
void FakeQueueFontChoice(bool ok);
const std::vector<std::string>& FakeOpenedHelpPages();
void FakeSetClipboard(const std::string& text);

// Runs what other threads sent or posted to the UI thread; waits up to
// timeoutMs for the first item when none is queued. Returns the number run.
int FakePumpUi(int timeoutMs);
// Runs exactly one item sent or posted to the UI thread, waiting up to
// timeoutMs for it; 1 when one ran, else 0. A second item queued meanwhile
// stays queued, so that a test decides when each hand-off happens.
int FakePumpOne(int timeoutMs);
// A mouse button as the window would report it to its handler.
void FakeMouse(int button, bool pressed, int x, int y);
std::vector<FakeTimer> FakeTimers();
void FakeFireTimer(int id);
int FakeQuitCode();   // -1 while no quit was asked
// The entries of a list box of a running dialog, in order.
std::vector<std::string> FakeDialogListItems(DialogContext* dlg, int id);
