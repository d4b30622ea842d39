// The Qt platform layer on its own: threads and timers, boxes and dialogs,
// the main window with its children, painting, cursor, resources and the
// common dialogs. The window here has test handlers, not the program's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QTreeWidget>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "support/qt_test_helpers.h"

namespace {

// Test cases run as separate processes in one folder, possibly at once: a
// font file shared by name could be rewritten while another maps it.
std::string PerProcess(const char* stem) { return std::string(stem) + "_" + std::to_string(getpid()) + ".TTF"; }


// ------------------------------------------------------------------ threads and timers

TEST(QtThreads, RunOnUiThreadRunsThereAndWaitsForIt) {
    // workerIsUi starts true so that the check after join fails unless the worker really set it to
    // false from its own thread.
    EnsureQtApp();
    EXPECT_TRUE(IsUiThread());
    std::atomic<bool> workerIsUi{true}, ranOnUi{false}, returned{false}, sawResult{false};
    int value = 0;
    // The worker blocks inside RunOnUiThread until the UI thread runs the call, so the UI thread
    // must keep handling events meanwhile; joining it first would leave both threads waiting on
    // each other.
    std::thread worker([&] {
        workerIsUi = IsUiThread();
        RunOnUiThread([&] {
            ranOnUi = IsUiThread();
            // The 30 ms pause makes a RunOnUiThread that returned early visibly ahead of the write
            // to value.
            QThread::msleep(30);
            value = 42;
        });
        // value is a plain int read right after the call returns, so 42 is only seen here if
        // RunOnUiThread waited for the call to finish.
        sawResult = value == 42;
        returned = true;
    });
    // qWaitFor processes UI events while it polls, which is what lets the worker's blocked call
    // run; it gives up after 5000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 5000));
    worker.join();
    EXPECT_FALSE(workerIsUi);
    EXPECT_TRUE(ranOnUi);
    EXPECT_TRUE(sawResult) << "RunOnUiThread returned before the call had run";

    bool atOnce = false;
    // No events are processed between this call and the check, so atOnce can only be true if the
    // call ran inside RunOnUiThread itself.
    RunOnUiThread([&] { atOnce = true; });
    EXPECT_TRUE(atOnce) << "on the UI thread the call runs at once";
}

TEST(QtThreads, PostedCallsRunLaterOnTheUiThreadInOrder) {
    EnsureQtApp();
    // order is a plain vector: only the posted calls touch it, and they run on the UI thread one
    // at a time.
    std::vector<int> order;
    std::atomic<int> onUi{0};
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            PostToUiThread([&, i] {
                order.push_back(i);
                if (IsUiThread()) ++onUi;
            });
    });
    worker.join();   // posting never waits for the UI thread
    // The UI thread has handled no events since the posts, so an empty vector shows that nothing
    // ran during PostToUiThread.
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 50; }, 5000));
    // Calls run in the order they were posted: the call posted with index 7 lands at order[7].
    for (int i = 0; i < static_cast<int>(order.size()); ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(onUi, 50);
}

// The timer callbacks here receive only their own timer id and capture nothing, so the state they
// share with the test lives in globals or statics.
std::atomic<int> ticks{0};
void CountAndStopAtThree(int id) {
    // The first two ticks only count; the third stops the timer from inside its own callback,
    // using the id it was handed.
    if (++ticks == 3) StopTimer(id);
}

TEST(QtTimers, RepeatUntilStoppedFromTheirOwnTick) {
    EnsureQtApp();
    // ticks is a global that outlives a single test, so it is reset before the timer starts.
    ticks = 0;
    // Counted relative to the timers already running, so leftovers from earlier tests do not break
    // the check.
    const int before = RunningTimerCount();
    const int id = StartTimer(10, CountAndStopAtThree);
    EXPECT_GT(id, 0);
    EXPECT_EQ(RunningTimerCount(), before + 1);
    EXPECT_TRUE(QTest::qWaitFor([] { return ticks.load() >= 3; }, 5000));
    // 80 ms is room for about eight more 10 ms ticks, so a count still at 3 shows the stop took
    // effect and no tick was already queued.
    QTest::qWait(80);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(RunningTimerCount(), before);
}

TEST(QtTimers, StartedFromAWorkerTheyTickOnTheUiThread) {
    EnsureQtApp();
    // Static because the timer callback is a captureless lambda and cannot reach a local.
    static std::atomic<bool> tickOnUi{false};
    tickOnUi = false;
    std::atomic<int> id{0};
    std::atomic<bool> started{false};
    std::thread worker([&] {
        // The timer is started from the worker thread, but the check below expects its callback to
        // run on the UI thread; it stops itself on the first tick, so it fires once.
        id = StartTimer(5, [](int own) {
            tickOnUi = IsUiThread();
            StopTimer(own);
        });
        started = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 5000));
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([] { return tickOnUi.load(); }, 5000));
}

TEST(QtEventLoop, QuitEndsTheLoopWithItsCode) {
    EnsureQtApp();
    // The quit is asked before any loop runs; RunEventLoop must still return at once with this
    // code instead of waiting.
    QuitApplication(5);
    EXPECT_EQ(RunEventLoop(), 5) << "a quit asked before the loop ends it at once";
    // This quit fires 20 ms into the running loop, from a timer handled by that loop.
    QTimer::singleShot(20, [] { QuitApplication(7); });
    EXPECT_EQ(RunEventLoop(), 7);
    std::thread worker([] {
        QThread::msleep(20);
        // A quit asked from another thread reaches the running loop through a posted call.
        PostToUiThread([] { QuitApplication(3); });
    });
    EXPECT_EQ(RunEventLoop(), 3);
    worker.join();
}

// ------------------------------------------------------------------ message boxes

MessageBoxCall Box(const char* title, const char* text, int buttons, int icon, int defaultAnswer) {
    // Builds the MessageBoxCall every box test shares; each field is copied from the arguments as
    // given.
    MessageBoxCall call;
    call.title = title;
    call.text = text;
    call.buttons = buttons;
    call.icon = icon;
    call.defaultAnswer = defaultAnswer;
    call.ownedByMainWindow = false;
    return call;
}

TEST(QtBoxes, AreShownAsGiven) {
    EnsureQtApp();
    // Set up before the call because ShowMessageBox blocks until the box is answered; the handler
    // inspects the box and must close it, or the call would never return.
    WhenModal<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "Message");
        // The \r\n passed in arrives as a single \n, and plain-text format keeps "<line>" from
        // being read as markup.
        EXPECT_EQ(box->text(), "Are you sure ?\nSecond <line>");
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        // The default answer ANSWER_NO becomes the box's default button, No.
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(ShowMessageBox(Box("Message", "Are you sure ?\r\nSecond <line>", BOX_YES_NO, BOX_ICON_QUESTION, ANSWER_NO)),
              ANSWER_YES);

    WhenModal<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        // Escape on an OK-only box still answers ANSWER_OK.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(ShowMessageBox(Box("Error", "bind() failed !", BOX_OK, BOX_ICON_STOP, ANSWER_OK)), ANSWER_OK);

    WhenModal<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // Escape answers No even though the default answer given was Yes.
    EXPECT_EQ(ShowMessageBox(Box("Chess", "x", BOX_YES_NO, BOX_ICON_INFO, ANSWER_YES)), ANSWER_NO)
        << "Escape on a question answers No";
}

TEST(QtBoxes, AWorkerThreadsBoxIsShownOnTheUiThread) {
    EnsureQtApp();
    WhenModal<QMessageBox>([](QMessageBox* box) {
        // The box belongs to the application's thread, not to the worker that asked for it.
        EXPECT_EQ(box->thread(), QApplication::instance()->thread());
        box->button(QMessageBox::No)->click();
    });
    std::atomic<int> answer{0};
    // The worker blocks in ShowMessageBox until the box on the UI thread is answered; answer stays
    // 0 until then.
    std::thread worker([&] { answer = ShowMessageBox(Box("Message", "x", BOX_YES_NO, BOX_ICON_QUESTION, ANSWER_YES)); });
    // The wait relies on no answer being 0, so a stored answer marks the worker's call as
    // finished.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.load() != 0; }, 8000));
    worker.join();
    EXPECT_EQ(answer, ANSWER_NO);
}

TEST(QtBoxes, HookAndLogFileStandInForTheScreen) {
    EnsureQtApp();
    std::vector<std::string> seen;
    // With a hook set no box is shown: the hook sees the call and its return value becomes the
    // answer, so no WhenModal handler is needed.
    SetMessageBoxHook([&](const MessageBoxCall& call) {
        seen.push_back(call.title + "|" + call.text);
        return static_cast<int>(ANSWER_YES);
    });
    EXPECT_EQ(ShowMessageBox(Box("Message", "hooked", BOX_YES_NO, BOX_ICON_QUESTION, ANSWER_NO)), ANSWER_YES);
    // Cleared so later tests show real boxes again.
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(seen, std::vector<std::string>{"Message|hooked"});

    const char* log = "boxes.log";
    // The file is removed first so its contents hold only the two lines written below.
    remove(log);
    // With this variable set, each box is written as a line to the named file and answers with its
    // own default answer: OK for the first, No for the second.
    setenv("KCHESS_BOX_LOG", log, 1);
    EXPECT_EQ(ShowMessageBox(Box("Error", "bind() failed !", BOX_OK, BOX_ICON_STOP, ANSWER_OK)), ANSWER_OK);
    EXPECT_EQ(ShowMessageBox(Box("Message", "a\r\nb", BOX_YES_NO, BOX_ICON_QUESTION, ANSWER_NO)), ANSWER_NO);
    unsetenv("KCHESS_BOX_LOG");
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // One line per box, fields split by '|': title, text with CR and LF written out as backslash
    // escapes, then two numbers.
    EXPECT_EQ(text.str(), "Error|bind() failed !|0|16\nMessage|a\\r\\nb|4|32\n");
    remove(log);
}

// ------------------------------------------------------------------ dialogs

std::vector<std::pair<int, int>> dialogEvents;
// What TestDialogProc answers to DLG_CANCEL: false lets the dialog end with 2, true keeps it open.
bool handleCancel = false;

// Returns true when the event is handled: DLG_INIT fills list 40 with two rows, a command from 1
// or 50 ends the dialog with that id, DLG_HELP is handled, and DLG_CANCEL follows handleCancel;
// every other event is left unhandled.
bool TestDialogProc(DialogContext* dlg, int event, int id) {
    dialogEvents.push_back({event, id});
    if (event == DLG_INIT) {
        DialogListAdd(dlg, 40, "Queen");
        DialogListAdd(dlg, 40, "Rook");
        return true;
    }
    if (event == DLG_COMMAND && (id == 1 || id == 50)) {
        DialogEnd(dlg, id);
        return true;
    }
    if (event == DLG_CANCEL) return handleCancel;
    return event == DLG_HELP;
}

// The radios form two groups, 11–12 and 13–14, each starting at a CF_GROUP_START control; edit 30
// takes digits only, and edit 31 is 20 wide with CF_NO_HSCROLL, so typing stops at its edge.
const DialogControl testControls[] = {
    {CTL_GROUP, -1, "Group", 5, 5, 200, 100, CF_NONE},
    {CTL_RADIO, 11, "A", 10, 15, 40, 10, CF_GROUP_START},
    {CTL_RADIO, 12, "B", 10, 27, 40, 10, CF_NONE},
    {CTL_RADIO, 13, "C", 60, 15, 40, 10, CF_GROUP_START},
    {CTL_RADIO, 14, "D", 60, 27, 40, 10, CF_NONE},
    {CTL_CHECK, 20, "Giveaway", 10, 40, 60, 10, CF_NONE},
    {CTL_LABEL, 21, "Minutes:", 10, 55, 40, 8, CF_NONE},
    {CTL_EDIT, 30, "5", 60, 55, 40, 12, CF_DIGITS_ONLY},
    {CTL_EDIT, 31, "", 110, 55, 20, 12, CF_NO_HSCROLL},
    {CTL_LIST, 40, nullptr, 140, 15, 60, 40, CF_NONE},
    {CTL_BUTTON, 1, "OK", 10, 110, 40, 14, CF_NONE},
    {CTL_BUTTON, 2, "Cancel", 60, 110, 40, 14, CF_NONE},
    {CTL_BUTTON, 50, "Other", 110, 110, 40, 14, CF_NONE},
};
// The control count is computed from the array, so adding a control keeps it right.
const DialogTemplate testTemplate = {"DIALOG_T", "Test dialog", 210, 130, "MS Sans Serif", 8, testControls,
                                     static_cast<int>(sizeof testControls / sizeof testControls[0])};

template <class T>
T* Find(QWidget* parent, const QString& text) {
    // For button types the first child whose text matches is returned; for any other type the text
    // is ignored and the first child of that type comes back. nullptr when nothing fits.
    for (T* w : parent->findChildren<T*>()) {
        if constexpr (std::is_base_of_v<QAbstractButton, T>) {
            if (w->text() == text) return w;
        } else {
            return w;
        }
    }
    return nullptr;
}

TEST(QtDialogs, HookDrivesTheDialogLikeTheHeadlessPlatform) {
    EnsureQtApp();
    dialogEvents.clear();
    handleCancel = false;
    std::string text30, text21;
    // RunDialog hands the hook the template and the context instead of showing a window; the hook
    // drives the dialog through the same calls the procedure would use.
    SetDialogHook([&](const DialogTemplate& tmpl, DialogContext* dlg) {
        EXPECT_STREQ(tmpl.name, "DIALOG_T");
        EXPECT_FALSE(DialogEnded(dlg));
        DialogSend(dlg, DLG_COMMAND, 11);
        DialogSend(dlg, DLG_COMMAND, 13);
        // After 11, then 13, then 12: 12 clears 11 in its own group, while 13 in the other group
        // stays checked.
        DialogSend(dlg, DLG_COMMAND, 12);
        EXPECT_FALSE(DialogIsChecked(dlg, 11)) << "a radio clears the others of its group";
        EXPECT_TRUE(DialogIsChecked(dlg, 12));
        EXPECT_TRUE(DialogIsChecked(dlg, 13)) << "another group is left alone";
        DialogSetChecked(dlg, 13, false);
        EXPECT_FALSE(DialogIsChecked(dlg, 13));
        // Each command on the checkbox toggles it: on after the first, off after the second.
        DialogSend(dlg, DLG_COMMAND, 20);
        EXPECT_TRUE(DialogIsChecked(dlg, 20));
        DialogSend(dlg, DLG_COMMAND, 20);
        EXPECT_FALSE(DialogIsChecked(dlg, 20));

        // Four bytes hold "5" with room to spare here, but only "Sec" plus the terminator from the
        // longer label below.
        char buffer[4];
        DialogGetText(dlg, 30, buffer, sizeof buffer);
        text30 = buffer;
        DialogSetText(dlg, 21, "Seconds and more");
        char longer[100];
        DialogGetText(dlg, 21, longer, sizeof longer);
        text21 = longer;
        DialogGetText(dlg, 21, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, "Sec");

        EXPECT_EQ(DialogListCount(dlg, 40), 2);
        EXPECT_EQ(DialogListSelected(dlg, 40), -1);
        DialogListSelect(dlg, 40, 1);
        EXPECT_EQ(DialogListSelected(dlg, 40), 1);
        // -1 clears the selection and reads back as -1, the value for no selected row.
        DialogListSelect(dlg, 40, -1);
        EXPECT_EQ(DialogListSelected(dlg, 40), -1);

        DialogEnable(dlg, 30, false);
        EXPECT_FALSE(DialogIsEnabled(dlg, 30));
        EXPECT_TRUE(DialogIsEnabled(dlg, 31));

        // DLG_CANCEL is unhandled while handleCancel is false, so the dialog ends with 2.
        DialogSend(dlg, DLG_CANCEL, 2);   // not handled: the dialog ends with 2
        EXPECT_TRUE(DialogEnded(dlg));
        // Dropped because the dialog has ended, which is why the last recorded event stays the
        // cancel.
        DialogSend(dlg, DLG_COMMAND, 1);  // nothing reaches an ended dialog
    });
    EXPECT_EQ(RunDialog(testTemplate, TestDialogProc, false), 2);
    SetDialogHook(nullptr);
    EXPECT_EQ(text30, "5");
    EXPECT_EQ(text21, "Seconds and more");
    ASSERT_FALSE(dialogEvents.empty());
    // DLG_INIT with id 0 reaches the procedure before the hook runs.
    EXPECT_EQ(dialogEvents.front(), std::make_pair(static_cast<int>(DLG_INIT), 0));
    EXPECT_EQ(dialogEvents.back(), std::make_pair(static_cast<int>(DLG_CANCEL), 2));

    // A hook that ends nothing gives 2 as well; one that ends gives its code.
    SetDialogHook([](const DialogTemplate&, DialogContext*) {});
    // A hook that returns without ending the dialog gets the same 2 as a cancel.
    EXPECT_EQ(RunDialog(testTemplate, TestDialogProc, false), 2);
    SetDialogHook([](const DialogTemplate&, DialogContext* dlg) { DialogSend(dlg, DLG_COMMAND, 50); });
    EXPECT_EQ(RunDialog(testTemplate, TestDialogProc, false), 50);
    SetDialogHook(nullptr);
}

TEST(QtDialogs, UserInputReachesTheProcedure) {
    EnsureQtApp();
    dialogEvents.clear();
    handleCancel = false;
    std::string typed, narrow;
    WhenModal<QDialog>([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Test dialog");
        // the controls lie inside the dialog, the radios inside their group box
        auto* group = d->findChild<QGroupBox*>();
        ASSERT_NE(group, nullptr);
        QRadioButton* b = Find<QRadioButton>(d, "B");
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(group->geometry().contains(b->geometry()));
        // Every direct non-window child must lie inside the dialog's rectangle, so no control is
        // cut off by the dialog's size.
        for (QWidget* child : d->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow()) {
                EXPECT_TRUE(d->rect().contains(child->geometry())) << child->metaObject()->className();
            }

        // Clicked near the left edge at half height, on the radio's indicator side.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        EXPECT_TRUE(b->isChecked());
        // The click reaches the procedure as DLG_COMMAND with the radio's id, 12.
        EXPECT_EQ(dialogEvents.back(), std::make_pair(static_cast<int>(DLG_COMMAND), 12));
        QCheckBox* check = Find<QCheckBox>(d, "Giveaway");
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
        EXPECT_EQ(dialogEvents.back(), std::make_pair(static_cast<int>(DLG_COMMAND), 20));

        QList<QLineEdit*> edits = d->findChildren<QLineEdit*>();
        ASSERT_EQ(edits.size(), 2);
        // The two edits are told apart by their starting text: the digits-only edit starts as "5".
        QLineEdit* digits = edits[0]->text() == "5" ? edits[0] : edits[1];
        QLineEdit* small = digits == edits[0] ? edits[1] : edits[0];
        digits->clear();
        // The edit refuses the 'a' in "12a3", so "123" remains.
        QTest::keyClicks(digits, "12a3");
        typed = digits->text().toStdString();
        // Forty wide letters cannot fit the 20-wide field, and without horizontal scrolling the
        // field keeps fewer than 40 of them.
        QTest::keyClicks(small, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
        narrow = small->text().toStdString();

        // F1 reaches the procedure as DLG_HELP with id 0.
        QTest::keyClick(digits, Qt::Key_F1);
        EXPECT_EQ(dialogEvents.back(), std::make_pair(static_cast<int>(DLG_HELP), 0));
        QTest::keyClick(digits, Qt::Key_Escape);   // not handled: ends with 2
    });
    EXPECT_EQ(RunDialog(testTemplate, TestDialogProc, false), 2);
    EXPECT_EQ(typed, "123");
    EXPECT_FALSE(narrow.empty());
    EXPECT_LT(narrow.size(), 40u) << "input stops at the right edge";

    // Return in an edit gives command 1, which TestDialogProc turns into a result of 1.
    WhenModal<QDialog>([](QDialog* d) { QTest::keyClick(d->findChildren<QLineEdit*>()[0], Qt::Key_Return); });
    EXPECT_EQ(RunDialog(testTemplate, TestDialogProc, false), 1) << "Enter gives the OK command";
    EXPECT_EQ(dialogEvents.back(), std::make_pair(static_cast<int>(DLG_COMMAND), 1));

    WhenModal<QDialog>([](QDialog* d) { QTest::mouseClick(Find<QPushButton>(d, "Other"), Qt::LeftButton); });
    EXPECT_EQ(RunDialog(testTemplate, TestDialogProc, false), 50);

    // A handled cancel keeps the dialog open; the close box asks the same.
    handleCancel = true;
    WhenModal<QDialog>([](QDialog* d) {
        d->close();
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(Find<QPushButton>(d, "OK"), Qt::LeftButton);
    });
    EXPECT_EQ(RunDialog(testTemplate, TestDialogProc, false), 1);
    handleCancel = false;
}

// ------------------------------------------------------------------ main window

struct Recorded {
    std::vector<int> commands;
    std::vector<std::vector<int>> mouse;
    std::vector<std::pair<int, int>> resizes;
    int creates = 0, closes = 0, activations = 0, paints = 0;
    int clientW = -1, clientH = -1;
};
Recorded rec;
// Optional drawing run inside onPaint, so tests can paint during a real paint; null draws nothing.
void (*paintBody)() = nullptr;

// The first number is the depth: a depth-0 entry with id 0 opens a top-level popup, a deeper entry
// with id 0 opens a submenu holding the next deeper items, and -1 with no text is a separator.
// Here File holds One, a separator, Sub (with Deep and Deeper) and Two.
const MenuItem testMenu[] = {
    {0, 0, "File"}, {1, 10, "One"}, {1, -1, nullptr}, {1, 0, "Sub"}, {2, 21, "Deep"}, {2, 22, "Deeper"},
    {1, 11, "Two"}, {0, 0, "Other"}, {1, 12, "Three"},
};
// Each letter with Ctrl gives its command: Ctrl+N gives 201 and Ctrl+D gives 206.
const Accelerator testAccelerators[] = {{'N', 201}, {'D', 206}};

MainWindowSpec TestSpec() {
    MainWindowSpec spec{};
    spec.title = "platform test";
    spec.menu = testMenu;
    spec.menuCount = static_cast<int>(sizeof testMenu / sizeof testMenu[0]);
    spec.accelerators = testAccelerators;
    spec.acceleratorCount = 2;
    // Each handler only records what it saw into rec, apart from onClose, which also destroys the
    // window.
    spec.handlers.onCreate = [] { ++rec.creates; };
    spec.handlers.onResize = [](int w, int h) { rec.resizes.push_back({w, h}); };
    spec.handlers.onPaint = [] {
        ++rec.paints;
        // The paint stores the client size so tests can compare it with the size of a rendered
        // image.
        GetClientSize(&rec.clientW, &rec.clientH);
        if (paintBody) paintBody();
    };
    spec.handlers.onMouse = [](int b, int p, int x, int y) { rec.mouse.push_back({b, p, x, y}); };
    spec.handlers.onCommand = [](int id) { rec.commands.push_back(id); };
    spec.handlers.onClose = [] {
        ++rec.closes;
        // Closing only takes effect because this handler destroys the window; the close tests
        // count on it.
        DestroyMainWindow();
    };
    spec.handlers.onActivate = [] { ++rec.activations; };
    return spec;
}

class QtWindow : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQtApp();
        // rec and paintBody are globals that outlive a test, so both are reset before the window
        // is created.
        rec = Recorded();
        paintBody = nullptr;
        ASSERT_TRUE(CreateMainWindow(TestSpec()));
        // The window is found among the top-level widgets by its title and visibility.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMainWindow*>(w))
                if (m->windowTitle() == "platform test" && m->isVisible()) top = m;
        ASSERT_NE(top, nullptr);
        board = top->centralWidget();
        chat = board->findChild<QLineEdit*>();
        log = board->findChild<QTextEdit*>();
        ASSERT_NE(chat, nullptr);
        ASSERT_NE(log, nullptr);
        // places that tell the two lists apart
        PlaceChild(CHILD_CLOCKS, 400, 0, 300, 60);
        PlaceChild(CHILD_MOVES, 400, 60, 300, 200);
        for (QTreeWidget* t : board->findChildren<QTreeWidget*>()) (t->y() == 0 ? clocks : moves) = t;
        ASSERT_NE(clocks, nullptr);
        ASSERT_NE(moves, nullptr);
    }
    void TearDown() override {
        // Destroys the window only if the test left it open.
        if (MainWindowExists()) DestroyMainWindow();
        // Processes pending events so nothing left over from this test runs during the next one.
        QTest::qWait(1);
    }
    // Lets posted calls run.
    void Settle() { QTest::qWait(30); }

    QMainWindow* top = nullptr;
    QWidget* board = nullptr;
    QLineEdit* chat = nullptr;
    QTextEdit* log = nullptr;
    QTreeWidget* clocks = nullptr;
    QTreeWidget* moves = nullptr;
};

TEST_F(QtWindow, OpensMaximisedWithTitleMenuAndChildren) {
    EXPECT_EQ(rec.creates, 1);
    EXPECT_TRUE(MainWindowExists());
    EXPECT_EQ(MainWindowTitle(), "platform test");
    EXPECT_TRUE(top->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(top->windowIcon().isNull()) << "the application icon comes from the resources";
    ASSERT_FALSE(rec.resizes.empty());
    // The size reported to onResize is the central widget's, not the whole window's.
    EXPECT_EQ(rec.resizes.back(), std::make_pair(board->width(), board->height()));

    QList<QAction*> popups = top->menuBar()->actions();
    ASSERT_EQ(popups.size(), 2);
    EXPECT_EQ(popups[0]->text(), "File");
    EXPECT_EQ(popups[1]->text(), "Other");
    QList<QAction*> file = popups[0]->menu()->actions();
    ASSERT_EQ(file.size(), 4);
    EXPECT_EQ(file[0]->text(), "One");
    EXPECT_TRUE(file[1]->isSeparator());
    ASSERT_NE(file[2]->menu(), nullptr);
    EXPECT_EQ(file[2]->text(), "Sub");
    EXPECT_EQ(file[3]->text(), "Two");
    QList<QAction*> sub = file[2]->menu()->actions();
    ASSERT_EQ(sub.size(), 2);
    EXPECT_EQ(sub[1]->text(), "Deeper");
    for (QAction* a : file) EXPECT_TRUE(a->shortcut().isEmpty()) << "menu items show no keys";

    sub[0]->trigger();
    file[3]->trigger();
    popups[1]->menu()->actions()[0]->trigger();
    // Triggering Deep, Two and Three sends their ids, 21, 11 and 12, in that order.
    EXPECT_EQ(rec.commands, (std::vector<int>{21, 11, 12}));

    EXPECT_EQ(clocks->topLevelItemCount(), 1);
    // The clock list always holds one row; an empty cell reads back as a single space.
    EXPECT_EQ(ClockListCell(0), " ");
    for (QTreeWidget* list : {clocks, moves}) {
        EXPECT_EQ(list->headerItem()->text(0), "#");
        EXPECT_EQ(list->headerItem()->text(1), "White");
        EXPECT_EQ(list->headerItem()->text(2), "Black");
        EXPECT_EQ(list->columnWidth(0), 25);
        EXPECT_EQ(list->columnWidth(1), 100);
        EXPECT_EQ(list->columnWidth(2), 100);
        EXPECT_FALSE(list->isSortingEnabled());
        EXPECT_EQ(list->header()->defaultAlignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    }
    QPushButton* talk = Find<QPushButton>(board, "Talk");
    ASSERT_NE(talk, nullptr);
    // The Talk button exists from the start but stays hidden until ShowChild shows it.
    EXPECT_FALSE(talk->isVisible());
    EXPECT_TRUE(log->isReadOnly());
}

TEST_F(QtWindow, CheckItemsShowTheirStateAndStillCommand) {
    QAction* two = nullptr;
    for (QAction* a : top->menuBar()->actions()[0]->menu()->actions())
        if (a->text() == "Two") two = a;
    ASSERT_NE(two, nullptr);
    // An item is not checkable until SetMenuItemChecked first touches it.
    EXPECT_FALSE(two->isCheckable());
    SetMenuItemChecked(11, true);
    EXPECT_TRUE(two->isCheckable());
    EXPECT_TRUE(two->isChecked());
    EXPECT_TRUE(MenuItemChecked(11));
    two->trigger();   // the click reaches the program, which sets the state it wants
    EXPECT_EQ(rec.commands, std::vector<int>{11});
    // After the command the program sets the state again itself, and it stays checked.
    SetMenuItemChecked(11, true);
    EXPECT_TRUE(MenuItemChecked(11));
    SetMenuItemChecked(11, false);
    EXPECT_FALSE(two->isChecked());
    // An unknown id reads as unchecked, and setting it changes nothing.
    EXPECT_FALSE(MenuItemChecked(99));   // no such item
    SetMenuItemChecked(99, true);
}

TEST(QtClipboard, TextGoesInAndComesBack) {
    EnsureQtApp();
    SetClipboardText("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    // The text comes back exactly as it was set.
    EXPECT_EQ(ClipboardText(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
}

TEST_F(QtWindow, ResizeReportsTheBoardAreaSize) {
    // The window leaves its maximised state first so that the requested size is kept.
    top->showNormal();
    top->resize(900, 640);
    Settle();
    ASSERT_FALSE(rec.resizes.empty());
    EXPECT_EQ(rec.resizes.back(), std::make_pair(board->width(), board->height()));
    // Only the width is checked against 900; the menu bar takes part of the height.
    EXPECT_EQ(board->width(), 900);
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    EXPECT_EQ(std::make_pair(w, h), rec.resizes.back());
}

TEST_F(QtWindow, ChildrenArePlacedShownAndHidden) {
    struct Case {
        int id;
        QRect rect;
    } cases[] = {
        {CHILD_CLOCKS, QRect(700, 0, 300, 70)}, {CHILD_MOVES, QRect(700, 70, 300, 385)},
        {CHILD_LOG, QRect(700, 455, 300, 245)}, {CHILD_CHAT, QRect(0, 665, 700, 35)},
    };
    // Listed in the same order as cases, so widgets[i] is the widget for cases[i].id; each
    // placement must give exactly that geometry and show the widget.
    QWidget* widgets[] = {clocks, moves, log, chat};
    for (int i = 0; i < 4; ++i) {
        PlaceChild(cases[i].id, cases[i].rect.x(), cases[i].rect.y(), cases[i].rect.width(), cases[i].rect.height());
        EXPECT_EQ(widgets[i]->geometry(), cases[i].rect) << cases[i].id;
        EXPECT_TRUE(widgets[i]->isVisible());
    }
    QPushButton* talk = Find<QPushButton>(board, "Talk");
    ShowChild(CHILD_TALK, true);
    EXPECT_TRUE(talk->isVisible());
    ShowChild(CHILD_TALK, false);
    EXPECT_FALSE(talk->isVisible());
    // A hidden button can still be clicked in code, and its click arrives as command CHILD_TALK.
    talk->click();
    EXPECT_EQ(rec.commands, std::vector<int>{CHILD_TALK});
}

TEST_F(QtWindow, ColoursOfTheChildren) {
    const Rgb bg = MakeRgb(10, 20, 30), fg = MakeRgb(200, 100, 50);
    // The board gets the background as its window colour with auto-fill on; the lists, log and
    // chat get it as base colour, and the lists and chat take the foreground as text colour.
    SetChildColors(bg, fg);
    const QColor qbg(10, 20, 30), qfg(200, 100, 50);
    EXPECT_EQ(board->palette().color(QPalette::Window), qbg);
    EXPECT_TRUE(board->autoFillBackground());
    for (QWidget* list : {static_cast<QWidget*>(clocks), static_cast<QWidget*>(moves)}) {
        EXPECT_EQ(list->palette().color(QPalette::Base), qbg);
        EXPECT_EQ(list->palette().color(QPalette::Text), qfg);
    }
    EXPECT_EQ(log->palette().color(QPalette::Base), qbg);
    EXPECT_EQ(chat->palette().color(QPalette::Base), qbg);
    EXPECT_EQ(chat->palette().color(QPalette::Text), qfg);
}

TEST_F(QtWindow, AcceleratorsGoAheadOfTheChatLine) {
    chat->setFocus();
    SetChatLineText("abc");
    // With the caret at 0, a keystroke reaching the edit could change its text, so "abc" left
    // unchanged shows the accelerator took Ctrl+D.
    chat->setCursorPosition(0);
    QTest::keyClick(chat, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(chat, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(board, Qt::Key_D, Qt::ControlModifier);
    // Ctrl+R is in no table, so no command is recorded for it.
    QTest::keyClick(chat, Qt::Key_R, Qt::ControlModifier);   // not in this table
    // Commands from accelerators arrive through posted calls, so events are processed before
    // checking.
    Settle();
    EXPECT_EQ(rec.commands, (std::vector<int>{206, 201, 206}));
    char text[100];
    GetChatLineText(text, sizeof text);
    EXPECT_STREQ(text, "abc") << "Ctrl+D must not reach the line edit";
}

TEST_F(QtWindow, EnterInTheChatLinePostsCommandOne) {
    SetChatLineText("hello");
    chat->setFocus();
    QTest::keyClick(chat, Qt::Key_Return);
    // The command is posted, so nothing is recorded until events are processed.
    EXPECT_TRUE(rec.commands.empty()) << "posted, not called at once";
    Settle();
    EXPECT_EQ(rec.commands, std::vector<int>{1});
    char text[100];
    GetChatLineText(text, sizeof text);
    // Sending the command leaves the typed text in the line.
    EXPECT_STREQ(text, "hello");
    // The keypad Enter key gives the same command 1.
    QTest::keyClick(chat, Qt::Key_Enter);
    Settle();
    EXPECT_EQ(rec.commands, (std::vector<int>{1, 1}));
}

TEST_F(QtWindow, ChatLineTextAndState) {
    SetChatLineText("e2-e4");
    char small[4];
    // Four bytes take three characters and the terminator: "e2-e4" reads back as "e2-".
    GetChatLineText(small, sizeof small);
    EXPECT_STREQ(small, "e2-");
    SetChatLineText("\xC3\xA9\xC3\xA9");   // two two-byte characters
    // Only three bytes fit, and the second character needs two of them, so reading stops after the
    // first character.
    GetChatLineText(small, sizeof small);
    EXPECT_STREQ(small, "\xC3\xA9") << "no character is cut in half";
    // Disabling the line disables the widget as well.
    EnableChatLine(false);
    EXPECT_FALSE(ChatLineEnabled());
    EXPECT_FALSE(chat->isEnabled());
    EnableChatLine(true);
    EXPECT_TRUE(chat->isEnabled());
}

TEST_F(QtWindow, LetterKeysAreTrackedWhereverTheyGo) {
    EXPECT_FALSE(IsLetterKeyDown('Q'));
    // Letter keys are tracked whether pressed on the board or in the chat line, and a release
    // clears them.
    QTest::keyPress(board, Qt::Key_Q);
    EXPECT_TRUE(IsLetterKeyDown('Q'));
    EXPECT_FALSE(IsLetterKeyDown('K'));
    QTest::keyPress(chat, Qt::Key_K);
    EXPECT_TRUE(IsLetterKeyDown('K'));
    QTest::keyRelease(board, Qt::Key_Q);
    QTest::keyRelease(chat, Qt::Key_K);
    EXPECT_FALSE(IsLetterKeyDown('Q'));
    EXPECT_FALSE(IsLetterKeyDown('K'));
}

TEST_F(QtWindow, MouseButtonsInBoardCoordinates) {
    QTest::mousePress(board, Qt::LeftButton, {}, QPoint(30, 40));
    QTest::mouseRelease(board, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mousePress(board, Qt::RightButton, {}, QPoint(5, 6));
    QTest::mousePress(board, Qt::MiddleButton, {}, QPoint(7, 8));
    // Each record is button, 1 for press or 0 for release, then x and y in board coordinates.
    const std::vector<std::vector<int>> want = {
        {MOUSE_LEFT, 1, 30, 40}, {MOUSE_LEFT, 0, 300, 200}, {MOUSE_RIGHT, 1, 5, 6}, {MOUSE_MIDDLE, 1, 7, 8}};
    // More events may have been recorded; only the first four are compared.
    ASSERT_GE(rec.mouse.size(), want.size());
    std::vector<std::vector<int>> got(rec.mouse.begin(), rec.mouse.begin() + 4);
    EXPECT_EQ(got, want);
}

TEST_F(QtWindow, ListsHoldTheirCells) {
    MoveListInsertRow(0, "1.");
    MoveListSetCell(0, 1, "e2-e4");
    // Row 99 does not exist, so this row is added at the end.
    MoveListInsertRow(99, "2.");   // past the end: appended
    MoveListSetCell(1, 2, "Ng8-f6");
    // Inserting at 0 moves the earlier rows down: "1." with e2-e4 becomes row 1 and "2." with
    // Ng8-f6 becomes row 2.
    MoveListInsertRow(0, "0.");
    // Row 5 and column 3 are out of range; both writes are ignored.
    MoveListSetCell(5, 1, "nowhere");
    MoveListSetCell(0, 3, "nowhere");
    EXPECT_EQ(MoveListRowCount(), 3);
    EXPECT_EQ(MoveListCell(0, 0), "0.");
    EXPECT_EQ(MoveListCell(1, 1), "e2-e4");
    EXPECT_EQ(MoveListCell(2, 0), "2.");
    EXPECT_EQ(MoveListCell(2, 2), "Ng8-f6");
    EXPECT_EQ(MoveListCell(1, 2), "");
    // Reading a row out of range gives an empty string.
    EXPECT_EQ(MoveListCell(9, 0), "");
    EXPECT_EQ(moves->topLevelItem(1)->textAlignment(1) & Qt::AlignHCenter, Qt::AlignHCenter);
    MoveListScrollToBottom();
    MoveListClear();
    EXPECT_EQ(MoveListRowCount(), 0);

    // Clock cells are columns 1 and 2 of the single row; column 3 is ignored and no row is added.
    ClockListSetCell(1, "04:59");
    ClockListSetCell(2, "05:00");
    ClockListSetCell(3, "nowhere");
    EXPECT_EQ(ClockListCell(1), "04:59");
    EXPECT_EQ(clocks->topLevelItem(0)->text(2), "05:00");
    EXPECT_EQ(clocks->topLevelItemCount(), 1);
}

TEST_F(QtWindow, LogLinesKeepTheirColoursAndTheCaretStaysAtTheEnd) {
    const Rgb red = MakeRgb(255, 0, 0), blue = MakeRgb(0, 0, 255);
    LogAppendText("<white> hi\r\n", blue);
    LogAppendText("***<Game>*** Mate!\r\n", red);
    // LogText gives back the text with its \r\n, while the widget holds plain \n line ends.
    EXPECT_EQ(LogText(), "<white> hi\r\n***<Game>*** Mate!\r\n");
    EXPECT_EQ(log->toPlainText(), "<white> hi\n***<Game>*** Mate!\n");
    auto colourAt = [&](const QString& word) {
        QTextCursor c(log->document());
        // One character past the word's start, because a text cursor reports the format of the
        // character just before its position.
        c.setPosition(log->toPlainText().indexOf(word) + 1);
        return c.charFormat().foreground().color();
    };
    EXPECT_EQ(colourAt("hi"), QColor(0, 0, 255));
    EXPECT_EQ(colourAt("Mate"), QColor(255, 0, 0));
    // After each append the caret is left at the end of the log.
    EXPECT_TRUE(log->textCursor().atEnd());

    // from the receive thread too
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Appended from a worker thread, with colour 0.
        LogAppendText("<black> yo\r\n", 0);
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(LogText(), "<white> hi\r\n***<Game>*** Mate!\r\n<black> yo\r\n");
}

TEST_F(QtWindow, WorkerThreadsReachTheWindow) {
    std::atomic<bool> done{false};
    std::string titleSeen;
    std::thread worker([&] {
        // The title set from the worker reads back at once from that same worker, before the
        // window's own title is checked.
        SetMainWindowTitle("Korvax Chess connected to 127.0.0.1:4000");
        titleSeen = MainWindowTitle();
        MoveListInsertRow(0, "1.");
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(titleSeen, "Korvax Chess connected to 127.0.0.1:4000");
    EXPECT_EQ(top->windowTitle(), "Korvax Chess connected to 127.0.0.1:4000");
    EXPECT_EQ(MoveListRowCount(), 1);
}

TEST_F(QtWindow, CloseBoxAndCloseMainWindowAskTheApplication) {
    // CloseMainWindow goes through onClose, whose DestroyMainWindow leaves the window hidden and
    // gone.
    CloseMainWindow();
    EXPECT_EQ(rec.closes, 1);
    EXPECT_FALSE(MainWindowExists());
    EXPECT_FALSE(top->isVisible());
    // nothing touches the children of a closed window
    LogAppendText("late\r\n", 0);
    MoveListInsertRow(0, "1.");
    SetMainWindowTitle("late");
    RepaintMainWindow();
    EXPECT_EQ(MainWindowTitle(), "");

    // A new window can be created after the first was destroyed.
    ASSERT_TRUE(CreateMainWindow(TestSpec()));
    QMainWindow* second = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMainWindow*>(w))
            if (m->isVisible()) second = m;
    ASSERT_NE(second, nullptr);
    // The close box calls onClose too, bringing the count to 2.
    second->close();   // the close box
    EXPECT_EQ(rec.closes, 2);
    EXPECT_FALSE(MainWindowExists());
}

TEST_F(QtWindow, CloseFromAWorkerIsPosted) {
    // From a worker the close is posted; qWaitFor below processes events until onClose has run.
    std::thread worker([] { CloseMainWindow(); });
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([] { return rec.closes == 1; }, 5000));
    EXPECT_FALSE(MainWindowExists());
}

// ------------------------------------------------------------------ painting

TEST_F(QtWindow, RenderedImageHasTheShapesInPlace) {
    // Rectangles are given as left, top, right, bottom with right and bottom left out: the fill
    // from 10 to 20 covers pixels 10 to 19, so (19,19) is red and (20,20) is background.
    paintBody = [] {
        PaintFillRect(10, 10, 20, 20, MakeRgb(255, 0, 0));
        // The frame covers pixels 30 to 39; its edges at 30 and 39 are green, while (35,35) inside
        // and (40,35) outside keep the background.
        PaintFrameRect(30, 30, 40, 40, MakeRgb(0, 255, 0));
        PaintLine(50, 5, 90, 5, MakeRgb(0, 0, 255));
        // The ellipse spans x 60–80 and y 20–40: its centre (70,30) has the fill colour and
        // (59,30) lies outside.
        PaintEllipse(60, 20, 80, 40, MakeRgb(255, 255, 0), MakeRgb(0, 0, 0));
    };
    // The background colour set here is what fills every pixel no shape covers.
    SetChildColors(MakeRgb(1, 2, 3), 0);
    std::vector<Rgb> px;
    ASSERT_TRUE(RenderBoardImage(100, 50, px));
    // 100 × 50 = 5000 pixels, stored row by row, so pixel (x, y) is at y * 100 + x.
    ASSERT_EQ(px.size(), 5000u);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 100 + x]; };
    EXPECT_EQ(std::make_pair(rec.clientW, rec.clientH), std::make_pair(100, 50)) << "the image's size is the client size";
    EXPECT_EQ(at(10, 10), MakeRgb(255, 0, 0));
    EXPECT_EQ(at(19, 19), MakeRgb(255, 0, 0));
    EXPECT_EQ(at(20, 20), MakeRgb(1, 2, 3)) << "right and bottom are exclusive";
    EXPECT_EQ(at(30, 30), MakeRgb(0, 255, 0));
    EXPECT_EQ(at(39, 35), MakeRgb(0, 255, 0));
    EXPECT_EQ(at(35, 39), MakeRgb(0, 255, 0));
    EXPECT_EQ(at(35, 35), MakeRgb(1, 2, 3)) << "a frame is one pixel wide";
    EXPECT_EQ(at(40, 35), MakeRgb(1, 2, 3));
    EXPECT_EQ(at(70, 5), MakeRgb(0, 0, 255));
    EXPECT_EQ(at(70, 30), MakeRgb(255, 255, 0));
    EXPECT_EQ(at(59, 30), MakeRgb(1, 2, 3));

    // outside a paint the painting calls do nothing
    PaintFillRect(0, 0, 10, 10, 0);
    PaintGlyph(0, 0, 10, 10, 'f', 0, 0);
}

class QtGlyphs : public QtWindow {
protected:
    // Runs once for all tests of this suite: the font resource is written to a file named for this
    // process and installed; each test still gets its own window through QtWindow.
    static void SetUpTestSuite() {
        EnsureQtApp();
        std::vector<uint8_t> font;
        ASSERT_TRUE(LoadResource("F_FONT", font));
        FILE* f = fopen(PerProcess("F_GLYPH_TEST").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(font.data(), 1, font.size(), f);
        fclose(f);
        ASSERT_TRUE(InstallFontFile(PerProcess("F_GLYPH_TEST").c_str()));
    }
    static void TearDownTestSuite() {
        // Removes the font, then deletes its file.
        RemoveFontFile(PerProcess("F_GLYPH_TEST").c_str());
        remove(PerProcess("F_GLYPH_TEST").c_str());
    }
};

TEST_F(QtGlyphs, TheFontIsInstalledUnderItsFace) {
    // The installed font's family appears in the font database.
    EXPECT_TRUE(QFontDatabase::families().contains("Devez"));
    SetPiecesFontHeight(60);
    int w = 0, h = 0;
    // At a height of 60 the glyph measures between 60 and 90 tall and over 20 wide; at 30 it must
    // come out shorter.
    PaintMeasureGlyph('f', &w, &h);
    EXPECT_GT(w, 20);
    EXPECT_GE(h, 60);
    EXPECT_LE(h, 90);
    SetPiecesFontHeight(30);
    int w2 = 0, h2 = 0;
    PaintMeasureGlyph('f', &w2, &h2);
    EXPECT_LT(h2, h);
}

TEST_F(QtGlyphs, AGlyphIsFilledAndOutlinedInTheMiddle) {
    SetPiecesFontHeight(80);
    // Blue fills the cell; the glyph is painted over it with a white fill and a black outline.
    paintBody = [] {
        PaintFillRect(0, 0, 100, 100, MakeRgb(0, 0, 255));
        PaintGlyph(0, 0, 100, 100, 'f', MakeRgb(255, 255, 255), MakeRgb(0, 0, 0));
    };
    std::vector<Rgb> px;
    ASSERT_TRUE(RenderBoardImage(100, 100, px));
    int fill = 0, outline = 0;
    // The bounding box of every non-blue pixel, which the checks below expect to be centred near
    // (50, 50).
    int left = 100, right = -1, top = 100, bottom = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const Rgb c = px[static_cast<size_t>(y) * 100 + x];
            if (c == MakeRgb(255, 255, 255)) ++fill;
            if (c == MakeRgb(0, 0, 0)) ++outline;
            if (c != MakeRgb(0, 0, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    // Over 300 fill pixels and 30 outline pixels show both the inside and the outline were drawn.
    EXPECT_GT(fill, 300);
    EXPECT_GT(outline, 30);
    EXPECT_NEAR((left + right) / 2.0, 50, 12);
    EXPECT_NEAR((top + bottom) / 2.0, 50, 15);
}

TEST_F(QtGlyphs, TheDragCursorIsTheGlyph) {
    SetPiecesFontHeight(48);
    SetDragCursor('d');
    const QCursor cursor = board->cursor();
    // The drag cursor is a square bitmap with its hot spot at the centre.
    ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
    const QPixmap pixmap = cursor.pixmap();
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.width(), pixmap.height());
    EXPECT_EQ(cursor.hotSpot(), QPoint(pixmap.width() / 2, pixmap.height() / 2));
    const QImage image = pixmap.toImage();
    int yellow = 0, clear = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0) ++clear;
            else if (c.red() > 240 && c.green() > 240 && c.blue() < 20) ++yellow;
        }
    // Over 50 near-yellow pixels show the drawn glyph, and more than a quarter fully transparent
    // pixels show the space around it.
    EXPECT_GT(yellow, 50);
    EXPECT_GT(clear, image.width() * image.height() / 4);
    // Returns the board to the arrow cursor.
    SetArrowCursor();
    EXPECT_EQ(board->cursor().shape(), Qt::ArrowCursor);
}

TEST(QtPaint, NoImageWithoutAWindow) {
    EnsureQtApp();
    ASSERT_FALSE(MainWindowExists());
    std::vector<Rgb> px;
    // Without a window RenderBoardImage gives false.
    EXPECT_FALSE(RenderBoardImage(10, 10, px));
}

// ------------------------------------------------------------------ resources and sound

TEST(QtResources, ProgramResourcesByName) {
    EnsureQtApp();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(LoadResource("F_FONT", bytes));
    ASSERT_GT(bytes.size(), 1000u);
    // The first four bytes read as one big-endian number, compared with three accepted values.
    const uint32_t tag = (bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
    EXPECT_TRUE(tag == 0x00010000u || tag == 0x74727565u || tag == 0x4F54544Fu) << std::hex << tag;
    ASSERT_TRUE(LoadResource("SND", bytes));
    // Over 44 bytes, with "RIFF" at the start and "WAVE" at offset 8.
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WAVE");
    ASSERT_TRUE(LoadResource("ICON_1", bytes));
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    ASSERT_TRUE(LoadResource("KCHESS.HTM", bytes));
    EXPECT_NE(QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
                  .indexOf("<html", 0, Qt::CaseInsensitive),
              -1);
    EXPECT_FALSE(LoadResource("NOPE", bytes));
    // Neither an unknown name nor a font file's name is a resource name.
    EXPECT_FALSE(LoadResource("Devez.ttf", bytes));
}

TEST(QtResources, FontFilesComeAndGo) {
    EnsureQtApp();
    std::vector<uint8_t> font;
    ASSERT_TRUE(LoadResource("F_FONT", font));
    {
        std::ofstream out(PerProcess("F_TEMP").c_str(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
    }
    // Recorded because the family may already be installed; removing the file must restore exactly
    // this state.
    const bool before = QFontDatabase::families().contains("Devez");
    ASSERT_TRUE(InstallFontFile(PerProcess("F_TEMP").c_str()));
    EXPECT_TRUE(QFontDatabase::families().contains("Devez"));
    RemoveFontFile(PerProcess("F_TEMP").c_str());
    EXPECT_EQ(QFontDatabase::families().contains("Devez"), before);
    remove(PerProcess("F_TEMP").c_str());
    // Installing a file that does not exist gives false.
    EXPECT_FALSE(InstallFontFile("F_MISSING.TTF"));
}

TEST(QtSound, PlayingNeverWaitsNorFails) {
    EnsureQtApp();
    std::vector<uint8_t> wav;
    ASSERT_TRUE(LoadResource("SND", wav));
    {
        std::ofstream out("ko.wav", std::ios::binary);
        out.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    }
    QElapsedTimer clock;
    clock.start();
    // Each call returns without waiting for playback, even from a worker and for a missing file,
    // so all of them take under 2000 ms.
    PlaySoundFile("ko.wav");
    PlaySoundFile("ko.wav");   // cuts the first one
    std::thread worker([] { PlaySoundFile("ko.wav"); });
    worker.join();
    PlaySoundFile("missing.wav");
    EXPECT_LT(clock.elapsed(), 2000);
    // Waits so a sound can start before the next call and before the file is removed.
    QTest::qWait(300);
    PlaySoundFile("ko.wav");
    QTest::qWait(100);
    remove("ko.wav");
}

// ------------------------------------------------------------------ common dialogs

TEST(QtCommonDialogs, ColourDialogStartsFromTheColourAndTheCustomColours) {
    EnsureQtApp();
    Rgb custom[16];
    // Custom colour i is (i*10, 255 - i*10, i): slot 0 is (0, 255, 0) and slot 13 is (130, 125,
    // 13).
    for (int i = 0; i < 16; ++i) custom[i] = MakeRgb(i * 10, 255 - i * 10, i);
    WhenModal<QColorDialog>([&](QColorDialog* d) {
        EXPECT_EQ(d->currentColor(), QColor(130, 190, 190));
        for (int i = 0; i < 16; ++i) EXPECT_EQ(QColorDialog::customColor(i), QColor(i * 10, 255 - i * 10, i)) << i;
        d->setCurrentColor(QColor(1, 2, 3));
        d->accept();
    });
    Rgb chosen = 0;
    // Accepted, so the result is true and chosen holds the colour set in the dialog.
    EXPECT_TRUE(ChooseColor(MakeRgb(130, 190, 190), custom, &chosen));
    EXPECT_EQ(chosen, MakeRgb(1, 2, 3));

    // Each call loads the custom colours from the array again, so slot 0 is back to (0, 255, 0)
    // below.
    QColorDialog::setCustomColor(0, QColor(9, 9, 9));   // the user's own is not kept
    WhenModal<QColorDialog>([](QColorDialog* d) {
        EXPECT_EQ(QColorDialog::customColor(0), QColor(0, 255, 0));
        d->reject();
    });
    chosen = 77;
    EXPECT_FALSE(ChooseColor(MakeRgb(0, 0, 0), custom, &chosen));
    // A rejected dialog gives false and leaves chosen untouched.
    EXPECT_EQ(chosen, 77u);
}

// The help windows that are open now.
std::vector<QTextBrowser*> HelpWindows() {
    // The visible top-level text browsers.
    std::vector<QTextBrowser*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QTextBrowser*>(w))
            if (b->isVisible()) found.push_back(b);
    return found;
}

TEST(QtHelp, WithoutADesktopToOpenItThePageHasAWindowOfItsOwn) {
    EnsureQtApp();
    // nothing on the path can open a page
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    const std::string emptyDir = QDir::current().absoluteFilePath("empty_path_" + QString::number(getpid())).toStdString();
    QDir().mkpath(QString::fromStdString(emptyDir));
    // PATH points at a new empty folder and BROWSER is unset, so no program is found to open the
    // page and the built-in window must show it.
    setenv("PATH", emptyDir.c_str(), 1);
    unsetenv("BROWSER");
    const std::string page = "help_" + std::to_string(getpid()) + ".htm";
    std::ofstream(page) << "<html><head><title>Test help</title></head><body><h1>Hello help</h1></body></html>";

    OpenHelpPage("missing_page.htm");
    // A page that does not exist opens no window.
    EXPECT_TRUE(HelpWindows().empty()) << "no page, no window";
    OpenHelpPage(page.c_str());
    ASSERT_EQ(HelpWindows().size(), 1u);
    QTextBrowser* help = HelpWindows()[0];
    // The window takes its title from the page's title element.
    EXPECT_EQ(help->windowTitle(), "Test help");
    EXPECT_NE(help->toPlainText().indexOf("Hello help"), -1);
    OpenHelpPage(page.c_str());
    EXPECT_EQ(HelpWindows().size(), 1u) << "F1 again shows the same window";

    help->close();
    // Lets the close take effect before the count.
    QTest::qWait(1);
    EXPECT_TRUE(HelpWindows().empty());
    // PATH is put back and the page and the empty folder removed.
    setenv("PATH", oldPath.c_str(), 1);
    remove(page.c_str());
    QDir().rmdir(QString::fromStdString(emptyDir));
}

// Types the name into the dialog, as a user would, and accepts it.
void Choose(QFileDialog* d, const QString& path) {
    // Sets the folder, types the name into the dialog's file-name edit, found by object name, and
    // accepts; if the dialog is still shown it is rejected so the waiting call returns.
    d->setDirectory(QFileInfo(path).absolutePath());
    auto* name = d->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QFileInfo(path).fileName());
    static_cast<QDialog*>(d)->accept();
    if (d->isVisible()) d->reject();
}

TEST(QtCommonDialogs, FileDialogsForChessFiles) {
    EnsureQtApp();
    const QString path = QDir::current().absoluteFilePath("game");
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(d->nameFilters(), QStringList{"Chess Files (*.chess)"});
        EXPECT_FALSE(d->testOption(QFileDialog::DontConfirmOverwrite));
        // No default suffix, so the name "game" comes back without an extension.
        EXPECT_TRUE(d->defaultSuffix().isEmpty());
        Choose(d, path);
    });
    char buffer[4096];
    ASSERT_TRUE(ChooseSaveFile(buffer, sizeof buffer));
    EXPECT_EQ(QString::fromLocal8Bit(buffer), path) << "no extension is added";

    WhenModal<QFileDialog>([&](QFileDialog* d) {
        Choose(d, path);
    });
    char tiny[5];
    // The chosen path is longer than four characters plus the terminator, so the call gives false.
    EXPECT_FALSE(ChooseSaveFile(tiny, sizeof tiny)) << "a path that does not fit is no choice";

    {
        // An open dialog needs an existing file, so one is written first.
        std::ofstream("saved.chess") << "x";
    }
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(d->nameFilters(), QStringList{"Chess Files (*.chess)"});
        Choose(d, QDir::current().absoluteFilePath("saved.chess"));
    });
    ASSERT_TRUE(ChooseOpenFile(buffer, sizeof buffer));
    EXPECT_EQ(QString::fromLocal8Bit(buffer), QDir::current().absoluteFilePath("saved.chess"));
    remove("saved.chess");

    WhenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
    // A rejected dialog gives false.
    EXPECT_FALSE(ChooseOpenFile(buffer, sizeof buffer));
}

TEST(QtCommonDialogs, FileDialogsForPgnFiles) {
    EnsureQtApp();
    {
        std::ofstream("game.pgn") << "*";
    }
    for (bool save : {true, false}) {
        // Saving uses the new name "new"; opening uses the file written above.
        const QString path = QDir::current().absoluteFilePath(save ? "new" : "game.pgn");
        WhenModal<QFileDialog>([&](QFileDialog* d) {
            EXPECT_EQ(d->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            EXPECT_EQ(d->nameFilters(), QStringList{"PGN Files (*.pgn)"});
            EXPECT_FALSE(d->testOption(QFileDialog::DontConfirmOverwrite));
            Choose(d, path);
        });
        char buffer[4096] = {};
        ASSERT_TRUE(save ? ChoosePgnSaveFile(buffer, sizeof buffer) : ChoosePgnOpenFile(buffer, sizeof buffer));
        EXPECT_EQ(QString::fromLocal8Bit(buffer), path) << "the name as typed";
    }
    remove("game.pgn");
}

TEST_F(QtWindow, FontDialogsChangeTheirChildren) {
    QFont big = QApplication::font();
    big.setPointSize(21);
    WhenModal<QFontDialog>([&](QFontDialog* d) {
        d->setCurrentFont(big);
        d->accept();
    });
    // The list font goes to both lists and not to the log.
    ASSERT_TRUE(ChooseListFont());
    EXPECT_EQ(moves->font().pointSize(), 21);
    EXPECT_EQ(clocks->font().pointSize(), 21);
    EXPECT_NE(log->font().pointSize(), 21);

    big.setPointSize(17);
    WhenModal<QFontDialog>([&](QFontDialog* d) {
        d->setCurrentFont(big);
        d->accept();
    });
    // The log font changes only the log; the lists keep 21.
    ASSERT_TRUE(ChooseLogFont());
    EXPECT_EQ(log->font().pointSize(), 17);
    EXPECT_EQ(moves->font().pointSize(), 21);

    WhenModal<QFontDialog>([](QFontDialog* d) { d->reject(); });
    // A rejected dialog gives false and leaves the log's font at 17.
    EXPECT_FALSE(ChooseLogFont());
    EXPECT_EQ(log->font().pointSize(), 17);

    // a chosen pieces font lasts until the next size is set
    SetPiecesFontHeight(20);
    int w = 0, h20 = 0, hChosen = 0, hAfter = 0;
    PaintMeasureGlyph('a', &w, &h20);
    QFont huge = QApplication::font();
    huge.setPixelSize(120);
    WhenModal<QFontDialog>([&](QFontDialog* d) {
        d->setCurrentFont(huge);
        d->accept();
    });
    ASSERT_TRUE(ChoosePiecesFont());
    PaintMeasureGlyph('a', &w, &hChosen);
    // The chosen 120-pixel font makes the glyph over 100 tall until the next SetPiecesFontHeight,
    // which brings back the height measured at 20.
    EXPECT_GT(hChosen, 100);
    SetPiecesFontHeight(20);
    PaintMeasureGlyph('a', &w, &hAfter);
    EXPECT_EQ(hAfter, h20);
}

}  // namespace
