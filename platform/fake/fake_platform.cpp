// Headless implementation of the platform layer: records everything, shows nothing.
#include "platform/fake/fake_platform.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace {

// A move list row as the list holds it. Cell 0 is set when the row is inserted, and cells 1 and 2
// are set later through MoveListSetCell.
struct Row {
    std::string cells[3];
};

// Holds everything the fake records or answers with. FakeReset replaces it as a whole. Answer
// queues (boxAnswers, colors, files, fonts) are used front first. A quitCode of -1 means
// QuitApplication has not been called.
struct State {
    bool noSound = false;
    MessageBoxHook boxHook;
    DialogHook dialogHook;
    std::vector<MessageBoxCall> boxes;
    std::deque<int> boxAnswers;
    std::vector<FakeLogLine> log;
    std::string logText;
    int sounds = 0;
    std::vector<std::string> paintOps;
    int repaints = 0;
    int clientW = 800, clientH = 600;
    std::map<char, bool> keys;
    std::string cursor = "arrow";
    std::vector<std::string> placements;
    std::deque<std::pair<bool, Rgb>> colors;
    std::deque<std::pair<bool, std::string>> files;
    std::deque<bool> fonts;
    std::vector<std::string> helpPages;
    std::vector<Row> moves;
    std::string clocks[3];
    std::string title;
    bool windowExists = false;
    MainWindowHandlers handlers{};
    std::string chatText;
    bool chatEnabled = true;
    std::vector<FakeTimer> timers;
    int nextTimer = 1;
    int quitCode = -1;
    int pieceFontHeight = 48;
    std::string clipboard;
    std::map<int, bool> checkedItems;
};

// Only the job queue is guarded by queueMutex. st is read and written without a lock by whichever
// thread calls in.
State st;
// Starts as the thread that runs static initialisation. FakeReset rebinds it to its caller.
std::thread::id uiThread = std::this_thread::get_id();

std::mutex queueMutex;
std::condition_variable queueCv;
// done points at a flag on the stack of a thread blocked in RunOnUiThread. That thread waits on
// doneCv until the pump sets the flag.
struct Job {
    std::function<void()> fn;
    bool* done;   // null for a posted job
};
std::deque<Job> queue;
std::condition_variable doneCv;

// Formats an op as the name followed by the values, separated by spaces. For example, Ops("place",
// {3, 0, 0, 10, 20}) gives "place 3 0 0 10 20".
std::string Ops(const char* name, std::initializer_list<long> values) {
    std::string s = name;
    for (long v : values) s += " " + std::to_string(v);
    return s;
}

}  // namespace

// One per RunDialog call. controls is keyed by control id. code starts at 2, the same code a
// cancelled dialog ends with.
struct DialogContext {
    const DialogTemplate* tmpl;
    DialogProc proc;
    bool ended = false;
    int code = 2;
    std::string title;
    struct Ctl {
        bool checked = false;
        bool enabled = true;
        std::string text;
        std::vector<std::string> items;
        int selected = -1;
        int kind = 0;
        int flags = 0;
    };
    std::map<int, Ctl> controls;
    int focus = -1;
};

// ------------------------------------------------------------------ controls
void FakeLeaveOutSound() { st.noSound = true; }
// Jobs still queued are dropped without running.
void FakeReset() {
    st = State();
    uiThread = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(queueMutex);
    queue.clear();
}
const std::vector<MessageBoxCall>& FakeBoxes() { return st.boxes; }
void FakeQueueBoxAnswer(int answer) { st.boxAnswers.push_back(answer); }
const std::vector<FakeLogLine>& FakeLogLines() { return st.log; }
int FakeSoundCount() { return st.sounds; }
const std::vector<std::string>& FakePaintOps() { return st.paintOps; }
void FakeClearPaintOps() { st.paintOps.clear(); }
int FakeRepaintCount() { return st.repaints; }
void FakeSetClientSize(int width, int height) { st.clientW = width; st.clientH = height; }
void FakeSetKeyDown(char upperLetter, bool down) { st.keys[upperLetter] = down; }
std::string FakeCursor() { return st.cursor; }
const std::vector<std::string>& FakeChildPlacements() { return st.placements; }
void FakeQueueColor(bool ok, Rgb color) { st.colors.emplace_back(ok, color); }
void FakeQueueFileName(bool ok, const std::string& path) { st.files.emplace_back(ok, path); }
void FakeQueueFontChoice(bool ok) { st.fonts.push_back(ok); }
const std::vector<std::string>& FakeOpenedHelpPages() { return st.helpPages; }
int FakeQuitCode() { return st.quitCode; }

// Runs queued jobs on the calling thread. It waits up to timeoutMs only while no job has run yet;
// once one has run, it returns as soon as the queue is empty. Each job runs outside the lock, so a
// job may queue further jobs, and this same call runs those too.
int FakePumpUi(int timeoutMs) {
    int ran = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(queueMutex);
            if (queue.empty()) {
                if (ran > 0) return ran;
                if (!queueCv.wait_until(lock, deadline, [] { return !queue.empty(); })) return ran;
            }
            job = std::move(queue.front());
            queue.pop_front();
        }
        job.fn();
        ++ran;
        if (job.done) {
            // The flag is set under the mutex so that the waiter's predicate, which it checks
            // under that mutex, sees the new value.
            std::lock_guard<std::mutex> lock(queueMutex);
            *job.done = true;
            doneCv.notify_all();
        }
    }
}

// Like FakePumpUi but runs at most one job. Returns 0 if none arrived before the deadline.
int FakePumpOne(int timeoutMs) {
    Job job;
    {
        std::unique_lock<std::mutex> lock(queueMutex);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        if (!queueCv.wait_until(lock, deadline, [] { return !queue.empty(); })) return 0;
        job = std::move(queue.front());
        queue.pop_front();
    }
    job.fn();
    if (job.done) {
        std::lock_guard<std::mutex> lock(queueMutex);
        *job.done = true;
        doneCv.notify_all();
    }
    return 1;
}

void FakeMouse(int button, bool pressed, int x, int y) {
    if (st.handlers.onMouse) st.handlers.onMouse(button, pressed ? 1 : 0, x, y);
}

std::vector<FakeTimer> FakeTimers() { return st.timers; }
// Timers fire only through this call: StartTimer records the interval but schedules nothing. An id
// with no running timer does nothing, and only the first match is called.
void FakeFireTimer(int id) {
    for (const FakeTimer& t : st.timers)
        if (t.id == id) {
            t.callback(id);
            return;
        }
}

// ------------------------------------------------------------------ message boxes
int ShowMessageBox(const MessageBoxCall& call) {
    // Every call is recorded first. The answer then comes from the hook if one is set, otherwise
    // from the next queued answer, otherwise from call.defaultAnswer.
    st.boxes.push_back(call);
    if (st.boxHook) return st.boxHook(call);
    if (!st.boxAnswers.empty()) {
        const int a = st.boxAnswers.front();
        st.boxAnswers.pop_front();
        return a;
    }
    return call.defaultAnswer;
}
void SetMessageBoxHook(MessageBoxHook hook) { st.boxHook = std::move(hook); }

// ------------------------------------------------------------------ dialogs
int RunDialog(const DialogTemplate& tmpl, DialogProc proc, bool) {
    // Controls with a negative id are left out of the map. Text is copied from the template, with
    // null becoming empty.
    DialogContext dlg;
    dlg.tmpl = &tmpl;
    dlg.proc = proc;
    dlg.title = tmpl.title;
    for (int i = 0; i < tmpl.controlCount; ++i) {
        const DialogControl& c = tmpl.controls[i];
        if (c.id < 0) continue;
        DialogContext::Ctl& ctl = dlg.controls[c.id];
        ctl.kind = c.kind;
        ctl.flags = c.flags;
        ctl.text = c.text ? c.text : "";
    }
    proc(&dlg, DLG_INIT, 0);
    // A hook drives the dialog through DialogSend. Without a hook, an open dialog is sent a
    // cancel, and it closes with code 2 unless the proc handles the cancel itself.
    if (st.dialogHook) {
        st.dialogHook(tmpl, &dlg);
    } else if (!dlg.ended) {
        DialogSend(&dlg, DLG_CANCEL, 2);
    }
    // A dialog the hook or proc never ended also yields 2.
    return dlg.ended ? dlg.code : 2;
}
void SetDialogHook(DialogHook hook) { st.dialogHook = std::move(hook); }
// Events after the dialog has ended are dropped. For a command, the fake updates the check state
// of radio buttons and check boxes before the proc sees the event, so the proc reads the new
// state.
void DialogSend(DialogContext* dlg, int event, int id) {
    if (dlg->ended) return;
    if (event == DLG_COMMAND) {
        auto it = dlg->controls.find(id);
        if (it != dlg->controls.end() && it->second.kind == CTL_RADIO) {
            // an automatic radio button clears the others of its group
            int start = -1, idx = -1;
            for (int i = 0; i < dlg->tmpl->controlCount; ++i) {
                const DialogControl& c = dlg->tmpl->controls[i];
                if (c.kind == CTL_RADIO && (c.flags & CF_GROUP_START)) start = i;
                if (c.id == id) { idx = i; break; }
            }
            for (int i = start < 0 ? 0 : start; i < dlg->tmpl->controlCount; ++i) {
                const DialogControl& c = dlg->tmpl->controls[i];
                // The test i > idx keeps the clicked button's own group start from ending the
                // walk.
                if (c.kind != CTL_RADIO || (i > idx && (c.flags & CF_GROUP_START))) break;
                dlg->controls[c.id].checked = (c.id == id);
            }
        }
        if (it != dlg->controls.end() && it->second.kind == CTL_CHECK) it->second.checked = !it->second.checked;
    }
    // A cancel the proc does not handle ends the dialog with code 2.
    if (!dlg->proc(dlg, event, id) && event == DLG_CANCEL) DialogEnd(dlg, 2);
}
bool DialogEnded(DialogContext* dlg) { return dlg->ended; }
void DialogEnd(DialogContext* dlg, int code) { dlg->ended = true; dlg->code = code; }
void DialogSetTitle(DialogContext* dlg, const char* title) { dlg->title = title; }
// These use operator[], so an id not in the template gets a fresh control: unchecked, enabled,
// empty, with no selection.
void DialogSetChecked(DialogContext* dlg, int id, bool checked) { dlg->controls[id].checked = checked; }
bool DialogIsChecked(DialogContext* dlg, int id) { return dlg->controls[id].checked; }
void DialogEnable(DialogContext* dlg, int id, bool enabled) { dlg->controls[id].enabled = enabled; }
bool DialogIsEnabled(DialogContext* dlg, int id) { return dlg->controls[id].enabled; }
void DialogFocus(DialogContext* dlg, int id) { dlg->focus = id; }
// Copies at most size - 1 bytes and always adds a terminating zero. A size of 0 writes nothing.
void DialogGetText(DialogContext* dlg, int id, char* buffer, size_t size) {
    if (size == 0) return;
    const std::string& t = dlg->controls[id].text;
    const size_t n = std::min(t.size(), size - 1);
    memcpy(buffer, t.data(), n);
    buffer[n] = 0;
}
void DialogSetText(DialogContext* dlg, int id, const char* text) { dlg->controls[id].text = text; }
void DialogListAdd(DialogContext* dlg, int id, const char* text) { dlg->controls[id].items.push_back(text); }
void DialogListSelect(DialogContext* dlg, int id, int index) { dlg->controls[id].selected = index; }
int DialogListSelected(DialogContext* dlg, int id) { return dlg->controls[id].selected; }
int DialogListCount(DialogContext* dlg, int id) { return static_cast<int>(dlg->controls[id].items.size()); }
std::vector<std::string> FakeDialogListItems(DialogContext* dlg, int id) { return dlg->controls[id].items; }

// ------------------------------------------------------------------ main window
bool CreateMainWindow(const MainWindowSpec& spec) {
    // Runs onCreate and then onResize with the recorded client size, 800 × 600 unless
    // FakeSetClientSize changed it. Always returns true.
    st.windowExists = true;
    st.title = spec.title;
    st.handlers = spec.handlers;
    if (st.handlers.onCreate) st.handlers.onCreate();
    if (st.handlers.onResize) st.handlers.onResize(st.clientW, st.clientH);
    return true;
}
bool MainWindowExists() { return st.windowExists; }
void SetMainWindowTitle(const char* title) { st.title = title; }
std::string MainWindowTitle() { return st.title; }
// Only calls onClose. MainWindowExists stays true until DestroyMainWindow is called.
void CloseMainWindow() {
    if (st.handlers.onClose) st.handlers.onClose();
}
void DestroyMainWindow() { st.windowExists = false; }
void GetClientSize(int* width, int* height) { *width = st.clientW; *height = st.clientH; }
// Counts the repaint and paints at once if the window exists. InvalidateMainWindow only counts.
void RepaintMainWindow() {
    ++st.repaints;
    if (st.windowExists && st.handlers.onPaint) st.handlers.onPaint();
}
void InvalidateMainWindow() { ++st.repaints; }
// Records placements and show/hide calls as Ops strings, in order, in one list.
void PlaceChild(int id, int x, int y, int width, int height) {
    st.placements.push_back(Ops("place", {id, x, y, width, height}));
}
void ShowChild(int id, bool visible) { st.placements.push_back(Ops(visible ? "show" : "hide", {id})); }
void SetChildColors(Rgb, Rgb) {}
void EnableChatLine(bool enabled) { st.chatEnabled = enabled; }
bool ChatLineEnabled() { return st.chatEnabled; }
void GetChatLineText(char* buffer, size_t size) {
    if (size == 0) return;
    const size_t n = std::min(st.chatText.size(), size - 1);
    memcpy(buffer, st.chatText.data(), n);
    buffer[n] = 0;
}
void SetChatLineText(const char* text) { st.chatText = text; }
void FocusChatLine() {}
// Returns at once. The result is the code given to an earlier QuitApplication call, or 0 if none
// was given.
int RunEventLoop() { return st.quitCode < 0 ? 0 : st.quitCode; }
void QuitApplication(int code) { st.quitCode = code; }

// ------------------------------------------------------------------ lists and log
int MoveListRowCount() { return static_cast<int>(st.moves.size()); }
// An out-of-range row appends. For example, row -1 on a three-row list inserts at index 3.
void MoveListInsertRow(int row, const char* firstColumn) {
    if (row < 0 || row > static_cast<int>(st.moves.size())) row = static_cast<int>(st.moves.size());
    Row r;
    r.cells[0] = firstColumn;
    st.moves.insert(st.moves.begin() + row, r);
}
// A row or column out of range is ignored. MoveListCell returns "" for one.
void MoveListSetCell(int row, int column, const char* text) {
    if (row < 0 || row >= static_cast<int>(st.moves.size()) || column < 0 || column > 2) return;
    st.moves[row].cells[column] = text;
}
std::string MoveListCell(int row, int column) {
    if (row < 0 || row >= static_cast<int>(st.moves.size()) || column < 0 || column > 2) return "";
    return st.moves[row].cells[column];
}
void MoveListClear() { st.moves.clear(); }
void MoveListScrollToBottom() {}
void ClockListSetCell(int column, const char* text) {
    if (column >= 0 && column < 3) st.clocks[column] = text;
}
std::string ClockListCell(int column) { return column >= 0 && column < 3 ? st.clocks[column] : ""; }
// Keeps each piece with its colour, and also the text of all pieces joined in order.
void LogAppendText(const char* text, Rgb color) {
    st.log.push_back({text, color});
    st.logText += text;
}
std::string LogText() { return st.logText; }

// ------------------------------------------------------------------ threads and timers
bool IsUiThread() { return std::this_thread::get_id() == uiThread; }
// On the UI thread the function runs inline, because the caller would otherwise wait for a pump
// that only it could run. From any other thread, it queues the job with a done flag and blocks
// until FakePumpUi or FakePumpOne runs it. The wait releases queueMutex so the pump can take the
// job.
void RunOnUiThread(const std::function<void()>& fn) {
    if (IsUiThread()) {
        fn();
        return;
    }
    bool done = false;
    std::unique_lock<std::mutex> lock(queueMutex);
    queue.push_back({fn, &done});
    queueCv.notify_all();
    doneCv.wait(lock, [&] { return done; });
}
// Does not wait for the job to run. A null done tells the pump there is nobody to wake.
void PostToUiThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(queueMutex);
    queue.push_back({std::move(fn), nullptr});
    queueCv.notify_all();
}
// Ids count up from 1 and are not reused until FakeReset.
int StartTimer(int milliseconds, void (*callback)(int)) {
    const int id = st.nextTimer++;
    st.timers.push_back({id, milliseconds, callback});
    return id;
}
void StopTimer(int id) {
    for (size_t i = 0; i < st.timers.size(); ++i)
        if (st.timers[i].id == id) {
            st.timers.erase(st.timers.begin() + static_cast<long>(i));
            return;
        }
}
int RunningTimerCount() { return static_cast<int>(st.timers.size()); }

// ------------------------------------------------------------------ painting
void PaintFrameRect(int l, int t, int r, int b, Rgb c) { st.paintOps.push_back(Ops("frame", {l, t, r, b, (long)c})); }
void PaintFillRect(int l, int t, int r, int b, Rgb c) { st.paintOps.push_back(Ops("fill", {l, t, r, b, (long)c})); }
// The size follows SetPiecesFontHeight, and is 48 after a reset.
void PaintMeasureGlyph(char, int* width, int* height) {
    // a square glyph of the font's pixel height
    *width = st.pieceFontHeight;
    *height = st.pieceFontHeight;
}
void PaintGlyph(int l, int t, int r, int b, char ch, Rgb fill, Rgb outline) {
    st.paintOps.push_back(Ops((std::string("glyph ") + ch).c_str(), {l, t, r, b, (long)fill, (long)outline}));
}
void PaintEllipse(int l, int t, int r, int b, Rgb fill, Rgb pen) {
    st.paintOps.push_back(Ops("ellipse", {l, t, r, b, (long)fill, (long)pen}));
}
void PaintLine(int x1, int y1, int x2, int y2, Rgb c) { st.paintOps.push_back(Ops("line", {x1, y1, x2, y2, (long)c})); }
void PaintSmallText(int l, int t, int r, int b, const char* text, Rgb c, int pixelHeight, int corner) {
    st.paintOps.push_back(Ops((std::string("text ") + (text ? text : "")).c_str(), {l, t, r, b, (long)c, pixelHeight, corner}));
}
void PaintNow() {
    if (st.handlers.onPaint) st.handlers.onPaint();
}

// ------------------------------------------------------------------ fonts, cursors, keys
bool InstallFontFile(const char*) { return true; }
void RemoveFontFile(const char*) {}
void SetPiecesFontHeight(int pixelHeight) { st.pieceFontHeight = pixelHeight; }
// All three font choosers share one queue of answers, used front first. An empty queue answers
// false.
static bool NextFont() {
    if (st.fonts.empty()) return false;
    const bool ok = st.fonts.front();
    st.fonts.pop_front();
    return ok;
}
bool ChoosePiecesFont() { return NextFont(); }
bool ChooseListFont() { return NextFont(); }
bool ChooseLogFont() { return NextFont(); }
void SetDragCursor(char glyph) { st.cursor = std::string("glyph:") + glyph; }
void SetArrowCursor() { st.cursor = "arrow"; }
// A letter that was never set counts as up.
bool IsLetterKeyDown(char upperLetter) {
    auto it = st.keys.find(upperLetter);
    return it != st.keys.end() && it->second;
}

// ------------------------------------------------------------------ common dialogs
bool ChooseColor(Rgb, const Rgb*, Rgb* chosen) {
    if (st.colors.empty()) return false;
    auto [ok, color] = st.colors.front();
    st.colors.pop_front();
    if (ok) *chosen = color;
    return ok;
}
// All four file choosers share one queue. A size of 0 returns false without using up an entry. A
// queued failure is used up and returns false. A path longer than size - 1 is cut there and
// zero-terminated.
static bool NextFile(char* buffer, size_t size) {
    if (st.files.empty() || size == 0) return false;
    auto [ok, path] = st.files.front();
    st.files.pop_front();
    if (!ok) return false;
    const size_t n = std::min(path.size(), size - 1);
    memcpy(buffer, path.data(), n);
    buffer[n] = 0;
    return true;
}
bool ChooseSaveFile(char* buffer, size_t size) { return NextFile(buffer, size); }
bool ChooseOpenFile(char* buffer, size_t size) { return NextFile(buffer, size); }
bool ChoosePgnSaveFile(char* buffer, size_t size) { return NextFile(buffer, size); }
bool ChoosePgnOpenFile(char* buffer, size_t size) { return NextFile(buffer, size); }
void SetClipboardText(const char* text) { st.clipboard = text ? text : ""; }
std::string ClipboardText() { return st.clipboard; }
void FakeSetClipboard(const std::string& text) { st.clipboard = text; }
void SetMenuItemChecked(int id, bool checked) { st.checkedItems[id] = checked; }
bool MenuItemChecked(int id) {
    auto it = st.checkedItems.find(id);
    return it != st.checkedItems.end() && it->second;
}
void OpenHelpPage(const char* path) { st.helpPages.push_back(path); }

// ------------------------------------------------------------------ resources and sound
// A stand-in sound so that the sound path runs; no font or page.
bool LoadResource(const char* name, std::vector<uint8_t>& bytes) {
    // Only the name "SND" succeeds, and never after FakeLeaveOutSound. The bytes returned are the
    // same fixed four every time.
    if (strcmp(name, "SND") != 0 || st.noSound) return false;
    bytes = {'R', 'I', 'F', 'F'};
    return true;
}
void PlaySoundFile(const char*) { ++st.sounds; }
// Both always return false, so callers take their path for a failed render.
bool RenderBoardImage(int, int, std::vector<Rgb>&) { return false; }
bool PaintBoardOffscreen(int, int) { return false; }
