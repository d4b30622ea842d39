// The one interface between the program's own code and the window system.
// The bottom layer: it calls nothing of the program's and reaches the code
// above only through the handlers and hooks it is given.
// No Qt type appears here: the Qt implementation lives in platform/qt, and a
// headless recorder with the same functions lives in platform/fake for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Colours are 0x00BBGGRR values, as stored in the settings file.
using Rgb = uint32_t;
constexpr Rgb MakeRgb(int r, int g, int b) {
    return static_cast<Rgb>(r & 0xFF) | (static_cast<Rgb>(g & 0xFF) << 8) | (static_cast<Rgb>(b & 0xFF) << 16);
}
constexpr int RgbRed(Rgb c) { return static_cast<int>(c & 0xFF); }
constexpr int RgbGreen(Rgb c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int RgbBlue(Rgb c) { return static_cast<int>((c >> 16) & 0xFF); }

// ---------------------------------------------------------------- message boxes
enum BoxButtons { BOX_OK = 0, BOX_YES_NO = 4 };
enum BoxIcon { BOX_ICON_NONE = 0, BOX_ICON_STOP = 0x10, BOX_ICON_QUESTION = 0x20, BOX_ICON_INFO = 0x40 };
enum BoxAnswer { ANSWER_OK = 1, ANSWER_CANCEL = 2, ANSWER_YES = 6, ANSWER_NO = 7 };

struct MessageBoxCall {
    std::string title;
    std::string text;
    int buttons = BOX_OK;       // BoxButtons
    int icon = BOX_ICON_NONE;   // BoxIcon
    int defaultAnswer = ANSWER_OK;
    bool ownedByMainWindow = true;
};

// Shows a modal box and returns the answer (BoxAnswer). Safe from the UI thread
// only; worker threads go through RunOnUiThread.
int ShowMessageBox(const MessageBoxCall& call);

// Tests: when a hook is set, boxes are not shown; the hook records the call and
// returns the answer to use.
// The usual box: title, text and buttons; owned by the main window unless told.
inline int ShowBox(const char* title, const char* text, int buttons = BOX_OK, int icon = BOX_ICON_NONE,
                   int defaultAnswer = ANSWER_OK, bool ownedByMainWindow = true) {
    MessageBoxCall call;
    call.title = title;
    call.text = text;
    call.buttons = buttons;
    call.icon = icon;
    call.defaultAnswer = defaultAnswer;
    call.ownedByMainWindow = ownedByMainWindow;
    return ShowMessageBox(call);
}

using MessageBoxHook = std::function<int(const MessageBoxCall&)>;
void SetMessageBoxHook(MessageBoxHook hook);

// ---------------------------------------------------------------- dialogs as data
enum ControlKind {
    CTL_GROUP,        // group box / etched frame
    CTL_LABEL,        // static text
    CTL_RADIO,        // radio button (autoRadio)
    CTL_CHECK,        // check box
    CTL_EDIT,         // single-line edit
    CTL_LIST,         // list box
    CTL_BUTTON,       // push button
};

enum ControlFlag {
    CF_NONE = 0,
    CF_GROUP_START = 1,   // first radio of a group
    CF_DIGITS_ONLY = 2,   // edit accepts digits only
    CF_NO_HSCROLL = 4,    // edit input stops at the right edge
    CF_DEFAULT = 8,       // default push button
};

struct DialogControl {
    int kind;            // ControlKind
    int id;              // -1 for none
    const char* text;
    int x, y, w, h;      // dialog units
    int flags;           // ControlFlag bits
};

struct DialogTemplate {
    const char* name;    // "DIALOG_1" ...
    const char* title;
    int width, height;   // dialog units
    const char* fontFace;
    int fontPoints;
    const DialogControl* controls;
    int controlCount;
};

enum DialogEvent {
    DLG_INIT,      // before the dialog is shown
    DLG_COMMAND,   // click on a push button, radio or check box; id is the control.
                   // The Enter key gives DLG_COMMAND with id 1 (OK).
    DLG_HELP,      // F1
    DLG_CANCEL,    // Escape or the close box (id 2); when the procedure does not
                   // handle it (returns false) the dialog ends with 2
};

struct DialogContext;   // opaque, valid during the dialog
// Returns true when the event was handled.
using DialogProc = bool (*)(DialogContext* dlg, int event, int id);

// Runs a modal dialog; returns the code given to DialogEnd.
int RunDialog(const DialogTemplate& tmpl, DialogProc proc, bool ownedByMainWindow);

void DialogEnd(DialogContext* dlg, int code);
void DialogSetTitle(DialogContext* dlg, const char* title);
void DialogSetChecked(DialogContext* dlg, int id, bool checked);
bool DialogIsChecked(DialogContext* dlg, int id);
void DialogEnable(DialogContext* dlg, int id, bool enabled);
bool DialogIsEnabled(DialogContext* dlg, int id);
void DialogFocus(DialogContext* dlg, int id);
// Copies at most size-1 bytes and a NUL.
void DialogGetText(DialogContext* dlg, int id, char* buffer, size_t size);
void DialogSetText(DialogContext* dlg, int id, const char* text);
void DialogListAdd(DialogContext* dlg, int id, const char* text);
void DialogListSelect(DialogContext* dlg, int id, int index);
int DialogListSelected(DialogContext* dlg, int id);   // -1: none
int DialogListCount(DialogContext* dlg, int id);

// Tests: when a hook is set, RunDialog builds the dialog's state without
// showing it and hands it to the hook, which drives the procedure (through
// DialogSend) and returns; RunDialog then returns the code given to DialogEnd
// (or 2 when the dialog was not ended).
using DialogHook = std::function<void(const DialogTemplate& tmpl, DialogContext* dlg)>;
void SetDialogHook(DialogHook hook);
// Delivers an event to the running dialog's procedure, as a user action would.
void DialogSend(DialogContext* dlg, int event, int id);
bool DialogEnded(DialogContext* dlg);

// ---------------------------------------------------------------- main window
// The application's own handlers, called by the layer on the UI thread.
struct MainWindowHandlers {
    void (*onCreate)();                          // after the children exist
    void (*onResize)(int width, int height);     // client size
    void (*onPaint)();                           // paint the board (Paint* functions valid)
    void (*onMouse)(int button, int pressed, int x, int y);   // MouseButton
    void (*onCommand)(int id);                   // menu, accelerator, Enter in the chat line (1)
    void (*onClose)();                           // close box or CloseMainWindow
    void (*onActivate)();                        // window became active
};
enum MouseButton { MOUSE_LEFT = 1, MOUSE_RIGHT = 2, MOUSE_MIDDLE = 3 };

struct MenuItem {
    int depth;           // 0 top-level popup, 1 item or sub-popup, 2 item of a sub-popup
    int id;              // 0 for a popup, -1 for a separator
    const char* text;
};
struct Accelerator { char key; int id; };   // Ctrl + key

enum ChildId { CHILD_TALK = 1, CHILD_CHAT = 101, CHILD_LOG = 102, CHILD_CLOCKS = 900, CHILD_MOVES = 990 };

struct MainWindowSpec {
    const char* title;
    const MenuItem* menu; int menuCount;
    const Accelerator* accelerators; int acceleratorCount;
    MainWindowHandlers handlers;
};

bool CreateMainWindow(const MainWindowSpec& spec);   // shown maximised
bool MainWindowExists();
void SetMainWindowTitle(const char* title);
std::string MainWindowTitle();
void CloseMainWindow();                 // as the close box; runs onClose
void DestroyMainWindow();               // after onClose decided to close
void GetClientSize(int* width, int* height);
void RepaintMainWindow();               // invalidate and paint now
void InvalidateMainWindow();            // paint at the next chance

void PlaceChild(int id, int x, int y, int width, int height);
void ShowChild(int id, bool visible);
void SetChildColors(Rgb background, Rgb foreground);
void EnableChatLine(bool enabled);
bool ChatLineEnabled();
void GetChatLineText(char* buffer, size_t size);
void SetChatLineText(const char* text);
void FocusChatLine();

// Runs the event loop until QuitApplication; returns its code.
int RunEventLoop();
void QuitApplication(int code);

// ---------------------------------------------------------------- lists and log
int MoveListRowCount();
void MoveListInsertRow(int row, const char* firstColumn);
void MoveListSetCell(int row, int column, const char* text);
std::string MoveListCell(int row, int column);
void MoveListClear();
void MoveListScrollToBottom();
void ClockListSetCell(int column, const char* text);
std::string ClockListCell(int column);

// Appends text at the end of the log in one colour; the caret stays at the end.
void LogAppendText(const char* text, Rgb color);
std::string LogText();

// ---------------------------------------------------------------- threads and timers
bool IsUiThread();
// Runs fn on the UI thread and waits for it (a sent message). On the UI thread
// it runs at once.
void RunOnUiThread(const std::function<void()>& fn);
// Queues fn for the UI thread and returns (a posted message).
void PostToUiThread(std::function<void()> fn);
// One-shot or repeating timer on the UI thread; returns an id > 0.
int StartTimer(int milliseconds, void (*callback)(int id));
void StopTimer(int id);
int RunningTimerCount();

// ---------------------------------------------------------------- painting
// Valid inside onPaint, or inside PaintNow (which paints the board at once).
void PaintFrameRect(int left, int top, int right, int bottom, Rgb color);
void PaintFillRect(int left, int top, int right, int bottom, Rgb color);
void PaintMeasureGlyph(char ch, int* width, int* height);
// Draws one glyph of the pieces font centred in the rectangle, filled with
// fill and outlined thinly with outline.
void PaintGlyph(int left, int top, int right, int bottom, char ch, Rgb fill, Rgb outline);
void PaintEllipse(int left, int top, int right, int bottom, Rgb fill, Rgb pen);
void PaintLine(int x1, int y1, int x2, int y2, Rgb color);
// Runs the board painting immediately outside a paint request (the layer
// calls onPaint with a painter on the window).
void PaintNow();

// ---------------------------------------------------------------- fonts, cursors, keys
bool InstallFontFile(const char* path);       // application font; face "Devez"
void RemoveFontFile(const char* path);
void SetPiecesFontHeight(int pixelHeight);    // face "Devez"
bool ChoosePiecesFont();                      // false when cancelled
bool ChooseListFont();                        // move list and clocks
bool ChooseLogFont();
void SetDragCursor(char glyph);               // glyph of the pieces font
void SetArrowCursor();
bool IsLetterKeyDown(char upperLetter);

// ---------------------------------------------------------------- common dialogs
bool ChooseColor(Rgb initial, const Rgb customColors[16], Rgb* chosen);
// Fill buffer with the chosen path; false when cancelled.
bool ChooseSaveFile(char* buffer, size_t size);
bool ChooseOpenFile(char* buffer, size_t size);
void OpenHelpPage(const char* path);

// ---------------------------------------------------------------- resources and sound
// Program resources by name: "F_FONT", "SND", "KCHESS.HTM".
bool LoadResource(const char* name, std::vector<uint8_t>& bytes);
void PlaySoundFile(const char* path);          // asynchronous; silent without audio

// Tests: paints the board (onPaint) into an offscreen image of the given
// client size; pixels row by row, 0x00BBGGRR. False when no painter exists.
bool RenderBoardImage(int width, int height, std::vector<Rgb>& pixels);

// ---------------------------------------------------------------- PGN files, clipboard, check items, small text
// File dialogs with the filter "PGN Files (*.pgn)"; false when cancelled.
bool ChoosePgnSaveFile(char* buffer, size_t size);
bool ChoosePgnOpenFile(char* buffer, size_t size);
void SetClipboardText(const char* text);
std::string ClipboardText();
// Makes a menu item a check item and shows it checked or not.
void SetMenuItemChecked(int id, bool checked);
bool MenuItemChecked(int id);
enum TextCorner { TEXT_TOP_LEFT = 0, TEXT_BOTTOM_RIGHT = 1 };
// Short text of the given pixel height, inside the rectangle at one corner.
void PaintSmallText(int left, int top, int right, int bottom, const char* text, Rgb color, int pixelHeight,
                    int corner);

// Benchmarks: the same paint into an image kept from call to call, without
// handing the pixels out.
bool PaintBoardOffscreen(int width, int height);
