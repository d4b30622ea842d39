// The program's own main window on the Qt platform: menu, layout, keys,
// edit mode with the mouse, the chat line and a colour command.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/settings.h"
#include "net/connection.h"
#include "net/peer.h"
#include "net/wire.h"
#include "platform/platform.h"
#include "rules/game_state.h"
#include "support/qt_test_helpers.h"
#include "view/board_view.h"
#include "view/message_log.h"

namespace {

// Each message box the hook caught, in order; SetUp clears it, so a count such as boxes.size() ==
// 1 covers the running test only.
std::vector<MessageBoxCall> boxes;

// Each test opens the real main window over freshly reset globals and finds its child widgets by
// type, since the window names none of them.
class AppWindow : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQtApp();
        boxes.clear();
        // No box waits for a user: each is recorded and answered with its own default, so tests
        // can check titles and texts afterwards.
        SetMessageBoxHook([](const MessageBoxCall& call) {
            boxes.push_back(call);
            return call.defaultAnswer;
        });
        // The globals are reset before the window opens, because it reads them while it builds;
        // the settings file is removed so no stored value from an earlier run changes colours or
        // layout.
        ClearGameState();
        ResetBoard();
        EditMode = false;
        BoardView = BoardViewRecord();
        Settings = SettingsRecord();
        Connection.role = ROLE_SERVER;
        Connection.connected = 0;
        remove(SETTINGS_FILE);
        ASSERT_TRUE(OpenMainWindow());
        // The window is found by its title, which for a server without a peer reads
        // "Listening..."; that is why the role and connected flag are set just above.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMainWindow*>(w))
                if (m->isVisible() && m->windowTitle() == "Korvax Chess , Listening...") top = m;
        ASSERT_NE(top, nullptr);
        board = top->centralWidget();
        // findChild returns one match, so this relies on the board area holding a single line edit
        // and a single text edit.
        chat = board->findChild<QLineEdit*>();
        log = board->findChild<QTextEdit*>();
        ASSERT_NE(chat, nullptr);
        ASSERT_NE(log, nullptr);
        // the clock list is the one with its row from the start
        for (QTreeWidget* t : board->findChildren<QTreeWidget*>()) (t->topLevelItemCount() == 1 ? clocks : moves) = t;
        ASSERT_NE(clocks, nullptr);
        ASSERT_NE(moves, nullptr);
    }
    void TearDown() override {
        // Guarded, since a test may have closed the window already, as
        // TheCloseBoxEndsWithoutAQuestion does.
        if (MainWindowExists()) CloseMainWindow();
        SetMessageBoxHook(nullptr);
        remove(SETTINGS_FILE);
        // Lets queued events run out before the next test opens a new window.
        QTest::qWait(1);
    }
    // Gives the board area the client size w x h.
    void ClientSize(int w, int h) {
        // The window opens maximized; showNormal leaves that state so the resize below can take
        // effect.
        top->showNormal();
        // The height difference between top and board is the menu bar and frame above the board
        // area; if top is 730 high over a 700-high board, asking for 800 x 600 resizes to 800 x
        // 630. The width is taken as equal, which the assert checks.
        top->resize(w, h + (top->height() - board->height()));
        QTest::qWait(20);
        ASSERT_EQ(board->size(), QSize(w, h));
    }
    QPoint Centre(const char* square) {
        const BoardGeometryResult g = BoardGeometry(board->width(), board->height());
        int left = 0, topEdge = 0;
        // "e4" gives row '4'-'1' = 3 and column 'e'-'a' = 4; SquareCorner answers for the current
        // orientation. At 800 x 600 the cell is 70 x 71, so the centre is the corner plus (35,
        // 35).
        SquareCorner(g, square[1] - '1', square[0] - 'a', &left, &topEdge);
        return QPoint(left + g.cw / 2, topEdge + g.ch / 2);
    }
    int32_t At(const char* square) { return GameState.board[CellIndex(square[1] - '1', square[0] - 'a')]; }
    // Looks only one level below the menu bar, so an item inside a submenu is not found; nullptr
    // when no text matches.
    QAction* MenuAction(const QString& text) {
        for (QAction* popup : top->menuBar()->actions())
            for (QAction* a : popup->menu()->actions())
                if (a->text() == text) return a;
        return nullptr;
    }

    QMainWindow* top = nullptr;
    QWidget* board = nullptr;
    QLineEdit* chat = nullptr;
    QTextEdit* log = nullptr;
    QTreeWidget* clocks = nullptr;
    QTreeWidget* moves = nullptr;
};

// The menu as the window shows it, in the form of the program's table.
void Flatten(QMenu* menu, int depth, std::vector<std::string>& out) {
    // Depth first, so a submenu's entries follow their item directly at depth + 1, in the same
    // order the program's table lists them.
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            out.push_back(std::to_string(depth) + " -");
        } else {
            out.push_back(std::to_string(depth) + " " + a->text().toStdString());
            if (a->menu()) Flatten(a->menu(), depth + 1, out);
        }
    }
}

TEST_F(AppWindow, TheMenuIsTheTable) {
    std::vector<std::string> shown;
    for (QAction* popup : top->menuBar()->actions()) {
        shown.push_back("0 " + popup->text().toStdString());
        Flatten(popup->menu(), 1, shown);
    }
    int count = 0;
    const MenuItem* items = MainMenuItems(&count);
    std::vector<std::string> table;
    for (int i = 0; i < count; ++i)
        table.push_back(std::to_string(items[i].depth) + " " + (items[i].id == -1 ? "-" : items[i].text));
    EXPECT_EQ(shown, table);
    EXPECT_TRUE(top->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(top->focusWidget(), chat) << "the chat line has the focus";
}

TEST_F(AppWindow, ChildrenAreLaidOutForTheClientSize) {
    ClientSize(1000, 700);
    // At 1000 x 700 the right-hand column is 300 wide from x = 700, split 70 + 385 + 245 = 700
    // high; the chat line takes the bottom 35 pixels of the 700-wide left part.
    EXPECT_EQ(clocks->geometry(), QRect(700, 0, 300, 70));
    EXPECT_EQ(moves->geometry(), QRect(700, 70, 300, 385));
    EXPECT_EQ(log->geometry(), QRect(700, 455, 300, 245));
    EXPECT_EQ(chat->geometry(), QRect(0, 665, 700, 35));
    for (QWidget* w : board->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->inherits("QPushButton")) {
            EXPECT_FALSE(w->isVisible()) << "the Talk button stays hidden";
        }
    int gw = 0, gh = 0;
    // The glyph measured for 'f' must be at least as tall as the pieces font height the layout
    // chose.
    PaintMeasureGlyph('f', &gw, &gh);
    EXPECT_GE(gh, 81);
    EXPECT_EQ(BoardView.piecesFontHeight, 81);

    // Only when KCHESS_SHOT names a file is a picture of the window saved there; nothing checks
    // it.
    if (const char* shot = getenv("KCHESS_SHOT")) top->grab().save(shot);
}

// The three columns keep 25, 100 and 100 pixels where they fit. In a narrower
// right-hand column they shrink in proportion: both clocks and the moves stay
// whole, with no horizontal scroll bar over the clock row.
TEST_F(AppWindow, ListColumnsFitTheRightHandColumn) {
    ClientSize(1000, 700);
    const auto widths = [](QTreeWidget* t) {
        return std::vector<int>{t->columnWidth(0), t->columnWidth(1), t->columnWidth(2)};
    };
    EXPECT_EQ(widths(clocks), std::vector<int>({25, 100, 100}));
    EXPECT_EQ(widths(moves), std::vector<int>({25, 100, 100}));

    // Long texts and 60 rows, so the narrow sizes below must shrink columns and the move list must
    // scroll.
    ClockListSetCell(1, "0:01:40");
    ClockListSetCell(2, "0:01:40");
    for (int i = 0; i < 60; ++i) {
        MoveListInsertRow(i, std::to_string(i + 1).c_str());
        MoveListSetCell(i, 1, "Qd1:d8++");
        MoveListSetCell(i, 2, "Ng8-f6");
    }
    // The 640 x 480 window, and a narrower one still.
    for (const QSize client : {QSize(640, 447), QSize(480, 447)}) {
        SCOPED_TRACE(client.width());
        ClientSize(client.width(), client.height());
        for (QTreeWidget* t : {clocks, moves}) {
            const std::vector<int> w = widths(t);
            const int room = t->viewport()->width();
            EXPECT_LE(w[0] + w[1] + w[2], room);
            // Shrinking in proportion rounds each column down, so up to 2 pixels of the room may
            // stay unused.
            EXPECT_GE(w[0] + w[1] + w[2], room - 2) << "the columns use the room there is";
            // The full widths are 25 and 100, so the second column stays about four times the
            // first.
            EXPECT_NEAR(w[0] * 4, w[1], 4) << "in proportion";
            EXPECT_NEAR(w[1], w[2], 2);
            EXPECT_FALSE(t->horizontalScrollBar()->isVisible());
        }
        EXPECT_TRUE(moves->verticalScrollBar()->isVisible()) << "the long move list scrolls";
        QTreeWidgetItem* row = clocks->topLevelItem(0);
        EXPECT_LE(clocks->visualItemRect(row).bottom(), clocks->viewport()->height() - 1) << "the clock row is whole";
        // At 480 wide only the proportions and scroll bars are checked; the texts need not fit.
        if (client.width() < 640) continue;
        // the longest texts, with the cell's margins
        const QFontMetrics fm(clocks->font());
        for (int c = 1; c <= 2; ++c)
            EXPECT_LT(fm.horizontalAdvance(row->text(c)) + 6, clocks->columnWidth(c)) << "clock " << c << " is whole";
        for (int c = 1; c <= 2; ++c) EXPECT_LT(fm.horizontalAdvance("Qd1:d8++") + 6, moves->columnWidth(c));
        EXPECT_LE(fm.horizontalAdvance("99") + 2, moves->columnWidth(0)) << "two-digit move numbers are whole";
    }
    ClientSize(1000, 700);
    EXPECT_EQ(widths(clocks), std::vector<int>({25, 100, 100})) << "room again: the widths come back";
    if (const char* shot = getenv("KCHESS_SHOT_SMALL")) {
        ClientSize(640, 447);
        top->grab().save(shot);
    }
}

TEST_F(AppWindow, EditModePlacesPiecesWithKeysAndButtons) {
    ClientSize(800, 600);
    MenuAction("Enter Edit Mode")->trigger();
    // Entering edit mode shows exactly one box, titled "Chess".
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Chess");
    EXPECT_TRUE(EditMode);
    EXPECT_FALSE(chat->isEnabled());
    EXPECT_EQ(qobject_cast<QTreeWidget*>(top->focusWidget()), nullptr) << "no cell of the lists is marked";

    MenuAction("Clear board")->trigger();
    EXPECT_EQ(At("e1"), EMPTY);
    // With Q held, the left button places a white queen and the right button a black one; the key
    // is released only after both clicks.
    QTest::keyPress(board, Qt::Key_Q);
    QTest::mouseClick(board, Qt::LeftButton, {}, Centre("e4"));
    QTest::mouseClick(board, Qt::RightButton, {}, Centre("d5"));
    QTest::keyRelease(board, Qt::Key_Q);
    EXPECT_EQ(At("e4"), W_QUEEN);
    EXPECT_EQ(At("d5"), B_QUEEN);

    // K and Q are both held here, and the king wins.
    QTest::keyPress(board, Qt::Key_K);
    QTest::keyPress(board, Qt::Key_Q);
    QTest::mouseClick(board, Qt::LeftButton, {}, Centre("a1"));
    QTest::keyRelease(board, Qt::Key_Q);
    QTest::keyRelease(board, Qt::Key_K);
    EXPECT_EQ(At("a1"), W_KING) << "K is tested before Q";

    // a drag without keys moves the piece, no rules asked
    QTest::mousePress(board, Qt::LeftButton, {}, Centre("e4"));
    QTest::mouseRelease(board, Qt::LeftButton, {}, Centre("h8"));
    EXPECT_EQ(At("e4"), EMPTY);
    EXPECT_EQ(At("h8"), W_QUEEN);

    // The middle button empties a square.
    QTest::mouseClick(board, Qt::MiddleButton, {}, Centre("h8"));
    EXPECT_EQ(At("h8"), EMPTY);

    MenuAction("Reset board")->trigger();
    EXPECT_EQ(At("e1"), W_KING);
    MenuAction("Exit Edit Mode")->trigger();
    EXPECT_FALSE(EditMode);
    EXPECT_TRUE(chat->isEnabled());
    EXPECT_EQ(top->focusWidget(), chat) << "typing goes to the chat line again";
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "You are now out of edit mode!");
}

TEST_F(AppWindow, KeysAndTheChatLineReachTheCommands) {
    // Ctrl+N works while the chat line has the focus; with no peer the new game only writes "Not
    // connected." to the log. qWaitFor keeps events running for up to 3 s while it polls.
    QTest::keyClick(chat, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return LogText().find("Not connected.") != std::string::npos; }, 3000))
        << "Ctrl+N reaches the new game, which needs a peer: " << LogText();

    chat->setFocus();
    QTest::keyClicks(chat, "hello");
    // Return sends the typed line: it appears in the log under the "<white>" prefix and the line
    // edit is emptied.
    QTest::keyClick(chat, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([] { return LogText().find("<white> hello") != std::string::npos; }, 3000))
        << LogText();
    EXPECT_TRUE(chat->text().isEmpty());
}

TEST_F(AppWindow, AColourChoiceIsStoredAndShown) {
    // The handler runs once the colour dialog is open modally; it checks the starting colour and
    // the 16 custom colours the program sets, then accepts a new colour.
    WhenModal<QColorDialog>([](QColorDialog* d) {
        EXPECT_EQ(d->currentColor(), QColor(160, 160, 160));
        const QColor custom[16] = {
            {255, 255, 255}, {0, 0, 0},     {0, 0, 128},   {0, 128, 0},   {255, 0, 0},     {128, 0, 0},
            {128, 0, 128},   {255, 128, 0}, {255, 255, 0}, {0, 255, 0},   {0, 128, 128},   {0, 255, 255},
            {0, 0, 255},     {255, 0, 255}, {128, 128, 128}, {192, 192, 192},
        };
        for (int i = 0; i < 16; ++i) EXPECT_EQ(QColorDialog::customColor(i), custom[i]) << i;
        d->setCurrentColor(QColor(10, 20, 30));
        d->accept();
    });
    // The accepted colour goes to three places: Settings, the "bg" value under "General" in the
    // settings file, and the palettes of the log and the board area.
    MenuAction("Item background")->trigger();
    EXPECT_EQ(Settings.itemBackground, MakeRgb(10, 20, 30));
    uint32_t stored = 0;
    ASSERT_TRUE(ReadSettingValue(SETTINGS_FILE, "General", "bg", &stored));
    EXPECT_EQ(stored, MakeRgb(10, 20, 30));
    EXPECT_EQ(log->palette().color(QPalette::Base), QColor(10, 20, 30));
    EXPECT_EQ(board->palette().color(QPalette::Window), QColor(10, 20, 30));
}

TEST_F(AppWindow, ADragInAGameHidesThePieceThenPlaysTheMove) {
    ClientSize(800, 600);
    std::vector<std::vector<uint8_t>> sent;
    // Bytes bound for the peer are collected here instead of going out, so the move message can be
    // checked.
    SetPeerSink([&](const uint8_t* bytes, size_t size) { sent.emplace_back(bytes, bytes + size); });
    GameState.inGame = 1;
    GameState.ownSide = WHITE;
    GameState.sideToMove = WHITE;

    QTest::mousePress(board, Qt::LeftButton, {}, Centre("e2"));
    EXPECT_EQ(board->cursor().shape(), Qt::BitmapCursor) << "the piece rides on the cursor";
    // while it does, e2 is drawn as an empty light square
    std::vector<Rgb> px;
    ASSERT_TRUE(RenderBoardImage(800, 600, px));
    int left = 0, topEdge = 0;
    // Row 1, column 4 is e2; the loop scans its 70 x 71 cell at 800 x 600.
    SquareCorner(BoardGeometry(800, 600), 1, 4, &left, &topEdge);
    int ink = 0;
    for (int y = topEdge; y < topEdge + 71; ++y)
        for (int x = left; x < left + 70; ++x)
            if (px[static_cast<size_t>(y) * 800 + x] != Settings.whiteBoxColor) ++ink;
    EXPECT_EQ(ink, 0);
    EXPECT_EQ(At("e2"), W_PAWN) << "only its picture is hidden";

    // Releasing on e4 plays the move through the rules: the board changes, black is to move, one
    // MSG_MOVE goes to the peer and the move list shows "e2-e4".
    QTest::mouseRelease(board, Qt::LeftButton, {}, Centre("e4"));
    EXPECT_EQ(board->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(At("e2"), EMPTY);
    EXPECT_EQ(At("e4"), W_PAWN);
    EXPECT_EQ(GameState.sideToMove, BLACK);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], MSG_MOVE);
    EXPECT_EQ(MoveListCell(0, 1), "e2-e4");
    SetPeerSink(nullptr);
}

TEST_F(AppWindow, LogLinesTakeTheirColoursAndTheChatLineGetsTheFocusBack) {
    log->setFocus();
    // The third argument marks a game message: it gets the "***<Game>*** " prefix and is drawn
    // red, while the other lines take the colour of their side.
    AppendLog("<white> hi\r\n", WHITE, false);
    AppendLog("<black> ho\r\n", BLACK, false);
    AppendLog("Not connected.", WHITE, true);
    // Each "\r\n" ends one line, and the game message without a line end still ends on its own
    // line.
    EXPECT_EQ(log->toPlainText().toStdString(), "<white> hi\n<black> ho\n***<Game>*** Not connected.\n");
    const QColor want[] = {QColor(255, 255, 255), QColor(0, 0, 0), QColor(255, 0, 0)};
    QTextBlock block = log->document()->begin();
    for (const QColor& colour : want) {
        ASSERT_TRUE(block.isValid());
        SCOPED_TRACE(block.text().toStdString());
        ASSERT_NE(block.begin(), block.end());
        EXPECT_EQ(block.begin().fragment().charFormat().foreground().color(), colour);
        block = block.next();
    }
    EXPECT_TRUE(log->textCursor().atEnd()) << "the caret stays at the end";
    // The log had the focus before the appends, yet typing goes back to the chat line.
    EXPECT_EQ(top->focusWidget(), chat) << "the chat line has the focus again";
}

TEST_F(AppWindow, TheCloseBoxEndsWithoutAQuestion) {
    GameState.inGame = 1;
    // Closing with a game in progress asks nothing, and no box is shown.
    top->close();
    EXPECT_FALSE(MainWindowExists());
    EXPECT_TRUE(boxes.empty());
    // With the window already gone, the event loop returns 0 without waiting.
    EXPECT_EQ(RunEventLoop(), 0) << "the loop ends at once with code 0";
}

}  // namespace
