/*
 * Runs a randomized check that two copies of the networked chess program stay in agreement. The
 * controller forks a server PC and a client PC. Each one runs the real program over the fake
 * platform. The two PCs swap game messages over a loopback socket, and each takes commands from
 * the controller over its own socket pair. At each step the controller picks either a user action
 * or the taking in of one pending message. It reads back a Status, the types of the messages sent
 * and a note. From these it keeps a per-PC inbox of the message types still in flight. Whenever
 * both inboxes are empty and neither board was edited, it compares dumps of the two PCs. Session
 * seeds come from SplitMix, so a failing session can be replayed from its seed alone.
 */
#include "sim/two_pc_sim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "net/connection.h"
#include "net/new_game.h"
#include "net/peer.h"
#include "net/receive.h"
#include "net/wire.h"
#include "platform/fake/fake_platform.h"
#include "rules/game_state.h"
#include "rules/history.h"
#include "rules/rules.h"
#include "support/fresh_program.h"
#include "support/loopback_peer.h"
#include "support/test_support.h"
#include "view/board_view.h"
#include "view/clocks.h"

namespace {

// ------------------------------------------------------------------ the side channel

enum CommandKind : int32_t {
    // Zero, and the default of Command::kind, so a default-built Command ends the PC; Stop relies
    // on this.
    CMD_QUIT,
    // Handled in RunPc rather than RunStep: the reply carries a Dump text, with no messages sent
    // and none taken in.
    CMD_DUMP,
    CMD_TAKE_IN,   // the next message from the other PC reaches the UI thread
    CMD_MOVE,
    CMD_NEW_GAME,
    CMD_EDIT,
    CMD_EXIT_EDIT,
    CMD_SAVE,
    CMD_LOAD,
    CMD_TAKE_BACK,
    CMD_DRAW,
    CMD_RESIGN,
    CMD_ADD_SECONDS,
    CMD_CHAT,
    CMD_ROTATE,
    CMD_CLOCK,   // seconds pass on the clock timer
};

// Sent as raw bytes between forked processes of the same binary, so both ends share one layout;
// the meaning of a[] depends on kind.
struct Command {
    int32_t kind = CMD_QUIT;
    uint32_t rnd = 0;       // the PC's own random picks (which move, which squares)
    uint32_t answers = 0;   // yes/no boxes of this step: bit i answers the i-th (1 yes)
    int32_t nested = 0;     // messages taken in while the first box or dialog of the step is open
    // Per-kind arguments: the move layout is given below, the new game layout in
    // AnswerNewGameDialog; save and load use a file index (negative cancels the file box); add
    // seconds and clock use a count.
    int32_t a[8] = {};
    // Filled from the controller's inbox. TakeInOne indexes it by applied % 8 to learn whether the
    // message about to be pumped starts a game.
    uint8_t takeIn[8] = {};   // the types of the messages this step takes in, in order
};

// Move command: a[0] mode, a[1] path, a[2] promotion choice (-1 closes the
// dialog), a[3] the messages of `nested` arrive during the drag, not in a box.
enum MoveMode { MOVE_LEGAL, MOVE_ANY_SQUARES, MOVE_OWN_PIECE_ANYWHERE, MOVE_CASTLING };

// Written raw and followed by sentLength type bytes, then textLength text bytes; Send reads the
// three parts in that order.
struct Status {
    int32_t ok = 1;
    int32_t applied = 0;   // messages taken in during the step
    // receiving is 1 for a client or once the server's receive thread has started; the controller
    // takes in for the server only when it is set.
    int32_t inGame = 0, editMode = 0, sideToMove = 0, ownSide = 0, receiving = 0;
    uint32_t sentLength = 0;   // type bytes of the messages sent during the step
    uint32_t textLength = 0;   // what the user saw and did, or the dump
};

// The side channel is a socket: a PC that died must not take the controller with it.
bool WriteAllBytes(int fd, const void* data, size_t n) {
    // send may write only part of the buffer, so the loop advances. MSG_NOSIGNAL turns a closed
    // peer into a failed call instead of SIGPIPE. A zero return also counts as failure, so the
    // loop cannot spin.
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// timeoutMs < 0 waits for ever.
bool ReadAllBytes(int fd, void* data, size_t n, int timeoutMs) {
    // Each read is preceded by a poll when a timeout is given, so a hung PC makes this return
    // false instead of blocking; timeout, end of file and errors all give false.
    char* p = static_cast<char*>(data);
    while (n > 0) {
        if (timeoutMs >= 0) {
            pollfd pfd{fd, POLLIN, 0};
            const int r = poll(&pfd, 1, timeoutMs);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
        }
        const ssize_t got = read(fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

// Adds a fixed increment to state and mixes the result; it seeds each session and drives every
// Rng.
uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed) {}
    // Keeps the upper 32 bits of each 64-bit output.
    uint32_t Next() { return static_cast<uint32_t>(SplitMix(state) >> 32); }
    // Yields 0..n-1 by modulo, and 0 when n is zero or negative; Below(8) gives a row or column.
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    // True for 30 of the 100 values of Below(100) when percent is 30; Chance(0) is never true and
    // Chance(100) always is.
    bool Chance(int percent) { return Below(100) < percent; }
};

// Any square that OnBoard rejects prints as "-".
std::string SquareText(Square s) {
    if (!OnBoard(s.row, s.col)) return "-";
    char t[3];
    SquareName(t, s.row, s.col);
    return t;
}

// The board array is nine cells wide. Cells whose index has i % 9 == 8, or i / 9 == 8, lie outside
// the 8x8 part that BoardFen covers. Their nonzero values are appended so that both dumps compare
// them; for example, i = 17 is row 1, column 8.
std::string BoardText() {
    std::string out = BoardFen();
    // the spare row and column travel with the board too
    for (int i = 0; i < BOARD_CELLS; ++i)
        if ((i % 9 == 8 || i / 9 == 8) && GameState.board[i] != 0)
            out += " [" + std::to_string(i) + "]=" + std::to_string(GameState.board[i]);
    return out;
}

// ------------------------------------------------------------------ one PC (a child process)

struct PcProcess {
    // This process's end of the side channel to the controller.
    int control = -1;
    std::string filePrefix;
    Command command;
    std::string sent;   // type bytes sent during the current step
    std::string note;   // what the user saw during the current step
    // Messages pumped during the step. The controller pops this many from the front of its inbox
    // for this PC.
    int applied = 0;
    // Messages still to take in at the first modal of the step; TakeInWhileModal zeroes it, so
    // later modals take in none.
    int nested = 0;
    // Index of the bit in command.answers that the next yes/no box uses.
    int answerIndex = 0;
    // Only ever set, never cleared, so every reply after a failure reports ok = 0.
    bool failed = false;
    // The en passant square is kept by the PC to move (what the peer's last
    // move passed over); the other PC knows it as what its own last move passed over.
    Square ownPassedOver = NO_SQUARE;
};

// The box and dialog hooks and the peer sink get no context argument, so they reach the step state
// through this one global of the child process.
PcProcess pc;

// Appends to the step's note, with "; " between entries.
void Note(const std::string& text) {
    if (!pc.note.empty()) pc.note += "; ";
    pc.note += text;
}

// Cuts text at the first CR or LF, so multi-line box texts and log lines stay on one note entry.
std::string FirstLine(const std::string& text) {
    const size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

// A new game in any of the three time modes, or a loaded game.
bool StartsGame(uint8_t type) {
    return type == MSG_NEW_GAME_40_MOVES || type == MSG_NEW_GAME_BLITZ || type == MSG_NEW_GAME_NO_TIME ||
           type == MSG_LOAD_GAME;
}

// Clears ownPassedOver before a game start is pumped, as the peer sink does for game starts this
// PC sends. It assumes messages reach the UI thread in inbox order. FakePumpOne gets 10 seconds to
// run exactly one event; anything else marks the step failed.
bool TakeInOne() {
    if (StartsGame(pc.command.takeIn[pc.applied % 8])) pc.ownPassedOver = NO_SQUARE;
    if (FakePumpOne(10000) != 1) {
        pc.failed = true;
        Note("FAILED: a message in flight never reached the UI thread");
        return false;
    }
    ++pc.applied;
    return true;
}

// A modal box or dialog runs its own event loop: messages from the peer are
// taken in while it is open.
void TakeInWhileModal() {
    // Runs only once per step, because nested is zeroed first. It stops early at the first message
    // that fails to arrive.
    int n = pc.nested;
    pc.nested = 0;
    if (n > 0) Note("(" + std::to_string(n) + " taken in meanwhile)");
    while (n-- > 0 && TakeInOne()) {
    }
}

// Each yes/no box uses the next bit of answers. For example, answers = 0b10 gives No to the first
// box and Yes to the second. Other boxes get OK and use no bit. Messages may be taken in first, as
// if they arrived while the box was open.
int AnswerBox(const MessageBoxCall& call) {
    Note("box \"" + FirstLine(call.text) + "\"");
    TakeInWhileModal();
    if (call.buttons != BOX_YES_NO) return ANSWER_OK;
    const bool yes = (pc.command.answers >> (pc.answerIndex++ % 32)) & 1u;
    Note(yes ? "Yes" : "No");
    return yes ? ANSWER_YES : ANSWER_NO;
}

// Sets the dialog through control ids. a[0] and a[1] each pick one of two controls, a[2] picks one
// of three, a[3]..a[5] fill three text fields and a nonzero a[6] sends one more command. The note
// states the same choices in words before command 1 is sent last.
void AnswerNewGameDialog(DialogContext* dlg) {
    const int32_t* a = pc.command.a;
    if (a[1] == 2) {
        Note("new game dialog cancelled");
        DialogSend(dlg, DLG_CANCEL, 2);
        return;
    }
    DialogSend(dlg, DLG_COMMAND, a[0] == 0 ? 201 : 202);
    DialogSend(dlg, DLG_COMMAND, a[1] == 1 ? 402 : 401);
    DialogSend(dlg, DLG_COMMAND, a[2] == 0 ? 303 : a[2] == 1 ? 301 : 302);
    DialogSetText(dlg, 101, std::to_string(a[3]).c_str());
    DialogSetText(dlg, 501, std::to_string(a[4]).c_str());
    DialogSetText(dlg, 102, std::to_string(a[5]).c_str());
    if (a[6]) DialogSend(dlg, DLG_COMMAND, 103);
    // Indexed by a[2] % 3, in the same order as the control picks above: a[2] = 0 is "no time".
    static const char* const times[] = {"no time", "40 moves", "blitz"};
    Note(std::string("new game: server ") + (a[0] == 0 ? "white" : "black") +
         (a[1] == 1 ? ", current board " + BoardText() : ", new board") + ", " + times[a[2] % 3] +
         (a[6] ? ", giveaway" : ""));
    DialogSend(dlg, DLG_COMMAND, 1);
}

// A negative choice, or an empty list, cancels the dialog. Otherwise the choice wraps around the
// list: choice 10 with four entries selects entry 2.
void AnswerPromotionDialog(DialogContext* dlg) {
    const int choice = pc.command.a[2];
    const std::vector<std::string> items = FakeDialogListItems(dlg, 901);
    if (choice < 0 || items.empty()) {
        Note("promotion dialog closed");
        DialogSend(dlg, DLG_CANCEL, 2);
        return;
    }
    const int index = choice % static_cast<int>(items.size());
    DialogListSelect(dlg, 901, index);
    Note("promotion: " + items[static_cast<size_t>(index)]);
    DialogSend(dlg, DLG_COMMAND, 1);
}

// Messages are taken in before the dialog is answered. Dialogs other than the two known templates
// are cancelled.
void AnswerDialog(const DialogTemplate& tmpl, DialogContext* dlg) {
    TakeInWhileModal();
    if (strcmp(tmpl.name, "DIALOG_1") == 0) {
        AnswerNewGameDialog(dlg);
    } else if (strcmp(tmpl.name, "DIALOG_2") == 0) {
        AnswerPromotionDialog(dlg);
    } else {
        DialogSend(dlg, DLG_CANCEL, 2);
    }
}

// Adds half a cell to the corner reported by the current geometry, so the point lies inside the
// square however the board is laid out now.
void SquareCentre(Square s, int* x, int* y) {
    const BoardGeometryResult g = CurrentBoardGeometry();
    int left = 0, top = 0;
    SquareCorner(g, s.row, s.col, &left, &top);
    *x = left + g.cw / 2;
    *y = top + g.ch / 2;
}

// Only the left button is released again; any other button sends just a press.
void Click(int button, Square s) {
    int x = 0, y = 0;
    SquareCentre(s, &x, &y);
    FakeMouse(button, true, x, y);
    if (button == MOUSE_LEFT) FakeMouse(button, false, x, y);
}

// takeInMeanwhile: messages from the peer are taken in while the piece is in the air.
void Drag(Square from, Square to, bool takeInMeanwhile = false) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    SquareCentre(from, &x1, &y1);
    SquareCentre(to, &x2, &y2);
    FakeMouse(MOUSE_LEFT, true, x1, y1);
    if (takeInMeanwhile) TakeInWhileModal();
    FakeMouse(MOUSE_LEFT, false, x2, y2);
}

struct Candidate {
    Square from, to;
    int weight;
};

// Every move the own side may make here, whoever is to move; the rare kinds
// (castling, promotion, en passant) weigh more so that games reach them.
std::vector<Candidate> OwnLegalMoves() {
    // Tries every target square for every own piece through AttemptMove, with sideToMove set to
    // the own side so moves can be listed during the peer's turn. moveFrom, moveTo and sideToMove
    // are restored afterwards.
    const Square savedFrom = GameState.moveFrom, savedTo = GameState.moveTo;
    const uint32_t savedSide = GameState.sideToMove;
    GameState.sideToMove = GameState.ownSide;
    std::vector<Candidate> moves;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            if (SideAt(r, c) != static_cast<int>(GameState.ownSide)) continue;
            const int kind = KindOfCode(GameState.board[CellIndex(r, c)]);
            for (int tr = 0; tr < 8; ++tr)
                for (int tc = 0; tc < 8; ++tc) {
                    GameState.moveFrom = Square{r, c};
                    GameState.moveTo = Square{tr, tc};
                    if (!AttemptMove(true, true)) continue;
                    // The checks run in order and later ones override earlier ones. A kind-1
                    // capture off the end rows weighs 3. A kind-1 move onto row 0 or 7 weighs 40
                    // even if it captures. So does a kind-6 move across more than one column, or a
                    // kind-1 diagonal step onto an empty square.
                    int weight = kind == 1 ? 4 : 1;   // pawns forward, towards promotions
                    if (SideAt(tr, tc) != -1) weight = 3;
                    if (kind == 1 && (tr == 0 || tr == 7)) weight = 40;
                    if (kind == 6 && (tc - c > 1 || c - tc > 1)) weight = 40;
                    if (kind == 1 && tc != c && SideAt(tr, tc) == -1) weight = 40;
                    moves.push_back({Square{r, c}, Square{tr, tc}, weight});
                }
        }
    GameState.moveFrom = savedFrom;
    GameState.moveTo = savedTo;
    GameState.sideToMove = savedSide;
    return moves;
}

// Any of the 64 squares, own or not.
Square RandomSquare(Rng& rng) { return Square{rng.Below(8), rng.Below(8)}; }

// Falls back to any square when the own side has no pieces on the board.
Square RandomOwnPiece(Rng& rng) {
    std::vector<Square> own;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (SideAt(r, c) == static_cast<int>(GameState.ownSide)) own.push_back(Square{r, c});
    if (own.empty()) return RandomSquare(rng);
    return own[static_cast<size_t>(rng.Below(static_cast<int>(own.size())))];
}

// Legal mode picks by weight: with weights 4, 3 and 40 (total 47), pick 5 skips the first (5 - 4 =
// 1) and takes the second since 1 < 3. Own piece anywhere mode, and legal mode without candidates,
// reach the fallback below. Castling mode moves from column 4 of the home row to column 6 or 2. A
// typed move is written into the chat line and sent with command 1; otherwise it is dragged.
void DoMove(Rng& rng) {
    const int32_t* a = pc.command.a;
    Square from = NO_SQUARE, to = NO_SQUARE;
    std::string how;
    if (a[0] == MOVE_LEGAL) {
        const std::vector<Candidate> moves = OwnLegalMoves();
        int total = 0;
        for (const Candidate& m : moves) total += m.weight;
        if (total > 0) {
            int pick = rng.Below(total);
            for (const Candidate& m : moves) {
                if (pick < m.weight) {
                    from = m.from;
                    to = m.to;
                    break;
                }
                pick -= m.weight;
            }
            how = "legal";
        }
    } else if (a[0] == MOVE_CASTLING) {
        const int row = GameState.ownSide == WHITE ? 0 : 7;
        from = Square{row, 4};
        to = Square{row, rng.Chance(50) ? 6 : 2};
        how = "castling";
    } else if (a[0] == MOVE_ANY_SQUARES) {
        from = RandomSquare(rng);
        to = RandomSquare(rng);
        how = "any squares";
    }
    if (IsNoSquare(from)) {
        from = RandomOwnPiece(rng);
        to = RandomSquare(rng);
        how = "own piece anywhere";
    }
    const bool typed = a[1] == 1;
    Note(std::string(typed ? "types " : "drags ") + SquareText(from) + "-" + SquareText(to) + " (" + how + ")");
    if (typed) {
        const std::string line = SquareText(from) + "-" + SquareText(to);
        SetChatLineText(line.c_str());
        MainWindowCommand(1);
    } else {
        Drag(from, to, a[3] != 0);
    }
}

// A position set up with the mouse in edit mode, for a game from "Current loaded".
void DoEdit(Rng& rng) {
    // Stops if edit mode is not on after command 221. base picks the start: 0..6 (70%) sends
    // command 224 and builds a sparse position, 7..8 sends command 223, and 9 sends neither. Both
    // 7..9 cases then make one to five random changes.
    MainWindowCommand(221);
    if (!EditMode) return;
    const int base = rng.Below(10);
    if (base < 7) {
        MainWindowCommand(224);
    } else if (base < 9) {
        MainWindowCommand(223);
    }
    // Holds the piece key down while clicking: the left button places a white piece, the right a
    // black one.
    auto place = [](char key, bool white, Square s) {
        FakeSetKeyDown(key, true);
        Click(white ? MOUSE_LEFT : MOUSE_RIGHT, s);
        FakeSetKeyDown(key, false);
    };
    if (base < 7) {
        // a sparse position: kings (often at home), rooks in corners, pawns near promotion
        if (!rng.Chance(3)) place('K', true, rng.Chance(50) ? Square{0, 4} : RandomSquare(rng));
        if (!rng.Chance(3)) place('K', false, rng.Chance(50) ? Square{7, 4} : RandomSquare(rng));
        // Corners 0 and 1 get white rooks on row 0, columns 0 and 7; corners 2 and 3 get black
        // rooks on row 7.
        for (int corner = 0; corner < 4; ++corner)
            if (rng.Chance(45)) place('R', corner < 2, Square{corner < 2 ? 0 : 7, corner % 2 ? 7 : 0});
        const int pawns = rng.Below(6);
        for (int i = 0; i < pawns; ++i) {
            const bool white = rng.Chance(50);
            // Rows 1..6 at first. 40% of pawns are moved to row 6 (white) or row 1 (black), and
            // then 4% to row 7 or row 0.
            int row = 1 + rng.Below(6);
            if (rng.Chance(40)) row = white ? 6 : 1;
            if (rng.Chance(4)) row = white ? 7 : 0;   // already on the far rank
            place('P', white, Square{row, rng.Below(8)});
        }
        static const char others[] = "QRBN";
        const int extra = rng.Below(4);
        for (int i = 0; i < extra; ++i) place(others[rng.Below(4)], rng.Chance(50), RandomSquare(rng));
    } else {
        // One to five changes, each a middle click, a drag or a keyed placement on random squares.
        const int changes = 1 + rng.Below(5);
        for (int i = 0; i < changes; ++i) {
            const int what = rng.Below(3);
            if (what == 0) {
                Click(MOUSE_MIDDLE, RandomSquare(rng));
            } else if (what == 1) {
                Drag(RandomSquare(rng), RandomSquare(rng));
            } else {
                static const char keys[] = "KQRBNP";
                place(keys[rng.Below(6)], rng.Chance(50), RandomSquare(rng));
            }
        }
    }
    Note("edited " + BoardText());
    // Command 222 is the one an Exit Edit step sends. 15% of edits stay in edit mode.
    if (rng.Chance(85)) MainWindowCommand(222);
}

// Move-like and empty texts are included; they go through the same chat line and command 1 as a
// typed move.
void DoChat(Rng& rng) {
    static const char* const lines[] = {"hello", "e2-e4", "good move", "a7-a8", "e1-g1", "h2-h1", "", "zz-zz"};
    const char* line = lines[rng.Below(8)];
    Note(std::string("chat line \"") + line + "\"");
    SetChatLineText(line);
    MainWindowCommand(1);
}

// Both PCs print the same en passant square for one position. The side to move shows
// GameState.enPassant, and the other side shows what its own last sent move passed over. Then come
// the move counts, the last-move marker and every row of the move list.
std::string Dump() {
    std::ostringstream o;
    o << "board " << BoardText() << "\n";
    const Square enPassant = GameState.sideToMove == GameState.ownSide ? GameState.enPassant : pc.ownPassedOver;
    o << "to move " << (GameState.sideToMove == WHITE ? "white" : "black") << ", en passant " << SquareText(enPassant) << ", moves " << GameState.whiteMoveCount << "/" << GameState.blackMoveCount
      << (GameState.giveaway ? ", giveaway" : "") << "\n";
    const int32_t* m = GameState.lastMove;
    o << "last-move marker " << m[0] << "," << m[1] << " to " << m[2] << "," << m[3] << "\n";
    for (int r = 0; r < MoveListRowCount(); ++r)
        o << MoveListCell(r, 0) << ". " << MoveListCell(r, 1) << " " << MoveListCell(r, 2) << "\n";
    return o.str();
}

// Status goes first, then the sent type bytes, then the text. A broken side channel ends the PC
// with exit code 3.
void Reply(const std::string& text) {
    Status s;
    s.ok = pc.failed ? 0 : 1;
    s.applied = pc.applied;
    s.inGame = GameState.inGame;
    s.editMode = EditMode ? 1 : 0;
    s.sideToMove = static_cast<int32_t>(GameState.sideToMove);
    s.ownSide = static_cast<int32_t>(GameState.ownSide);
    // Equal to (receiveThreadStarted || role is client) ? 1 : 0.
    s.receiving = receiveThreadStarted || Connection.role == ROLE_CLIENT ? 1 : 0;
    s.sentLength = static_cast<uint32_t>(pc.sent.size());
    s.textLength = static_cast<uint32_t>(text.size());
    if (!WriteAllBytes(pc.control, &s, sizeof s) || !WriteAllBytes(pc.control, pc.sent.data(), pc.sent.size()) ||
        !WriteAllBytes(pc.control, text.data(), text.size()))
        _exit(3);
}

// Clears all per-step state. It seeds a fresh Rng from c.rnd, so the PC's own picks depend only on
// the command. After the action it handles the server's receive-thread start, collects the step's
// game log lines and replies.
void RunStep(const Command& c) {
    pc.command = c;
    pc.sent.clear();
    pc.note.clear();
    pc.applied = 0;
    pc.nested = c.nested;
    pc.answerIndex = 0;
    Rng rng(c.rnd);
    const bool receivingBefore = receiveThreadStarted;
    const size_t logBefore = FakeLogLines().size();
    switch (c.kind) {
    case CMD_TAKE_IN: TakeInOne(); break;
    case CMD_MOVE: DoMove(rng); break;
    case CMD_NEW_GAME: MainWindowCommand(201); break;
    case CMD_EDIT: DoEdit(rng); break;
    case CMD_EXIT_EDIT: MainWindowCommand(222); break;
    case CMD_SAVE:
    case CMD_LOAD: {
        // Built the same way as the controller's FileName, so the controller can doctor and delete
        // the same files. A negative index queues a cancelled file box.
        const std::string name = pc.filePrefix + std::to_string(c.a[0]) + ".chess";
        FakeQueueFileName(c.a[0] >= 0, name);
        Note(std::string(c.kind == CMD_SAVE ? "save " : "load ") + (c.a[0] >= 0 ? name : "cancelled"));
        MainWindowCommand(c.kind == CMD_SAVE ? 202 : 203);
        break;
    }
    case CMD_TAKE_BACK: MainWindowCommand(237); break;
    case CMD_DRAW: MainWindowCommand(206); break;
    case CMD_RESIGN: MainWindowCommand(204); break;
    // a[0] from 0 to 5 selects commands 301 to 306.
    case CMD_ADD_SECONDS: MainWindowCommand(301 + c.a[0] % 6); break;
    case CMD_CHAT: DoChat(rng); break;
    case CMD_ROTATE: MainWindowCommand(205); break;
    case CMD_CLOCK:
        Note(std::to_string(c.a[0]) + " s");
        // Fires the clock timer once per second asked for, and stops early if the timer id drops
        // to zero.
        for (int i = 0; i < c.a[0] && clockTimerId != 0; ++i) FakeFireTimer(clockTimerId);
        break;
    default: break;
    }
    // The server's receive thread starts with its first game and first sets the title.
    if (!receivingBefore && receiveThreadStarted && Connection.role == ROLE_SERVER && FakePumpOne(10000) != 1) {
        pc.failed = true;
        Note("FAILED: the receive thread did not start");
    }
    FakeClearPaintOps();
    // the game messages of the log tell what happened to the game
    const std::string prefix = "***<Game>*** ";
    // Only lines logged during this step, and only those with the game prefix, reach the note.
    for (size_t i = logBefore; i < FakeLogLines().size(); ++i) {
        const std::string& line = FakeLogLines()[i].text;
        if (line.rfind(prefix, 0) == 0) Note("log \"" + FirstLine(line.substr(prefix.size())) + "\"");
    }
    Reply(pc.note);
}

// The child's main loop, and it never returns. It exits with 0 on quit or a closed side channel, 3
// when a reply fails and 4 when the client's first event never arrives. The peer sink records the
// first byte of each outgoing message. It tracks the square a sent move passed over and forwards
// the bytes on the game socket.
[[noreturn]] void RunPc(bool server, int gameSocket, uint16_t peerPort, int control, const std::string& filePrefix) {
    pc.control = control;
    pc.filePrefix = filePrefix;
    FreshProgramRecords();
    SetPeerSink([](const uint8_t* bytes, size_t size) {
        if (size == 0) return;
        pc.sent.push_back(static_cast<char>(bytes[0]));
        if (bytes[0] == MSG_MOVE && size >= MOVE_SIZE) {
            const MoveMessage m = DecodeMove(bytes);
            pc.ownPassedOver = Square{m.enPassantRow, m.enPassantCol};
        } else if (bytes[0] == MSG_CASTLE || StartsGame(bytes[0])) {
            pc.ownPassedOver = NO_SQUARE;
        }
        SendAll(Connection.peerSocket, bytes, size, 0);
    });
    // The connection is set up as already made, on loopback with the given port, so no connect
    // happens.
    Connection.role = server ? ROLE_SERVER : ROLE_CLIENT;
    Connection.connected = 1;
    Connection.peerSocket = gameSocket;
    Connection.peerAddress = htonl(INADDR_LOOPBACK);
    Connection.peerPort = peerPort;
    ResetBoard();
    OpenMainWindow();
    SetMessageBoxHook(AnswerBox);
    SetDialogHook(AnswerDialog);
    // The client starts its receive thread at once and pumps its first event. The server does so
    // in RunStep when its first game starts.
    if (!server) {
        StartReceiveThread();
        if (FakePumpOne(10000) != 1) _exit(4);
    }
    for (;;) {
        Command c;
        // Blocks without timeout; when the controller closes its end, the read fails and the PC
        // exits with 0.
        if (!ReadAllBytes(control, &c, sizeof c, -1)) _exit(0);
        if (c.kind == CMD_QUIT) _exit(0);
        if (c.kind == CMD_DUMP) {
            pc.sent.clear();
            pc.applied = 0;
            Reply(Dump());
            continue;
        }
        RunStep(c);
    }
}

// ------------------------------------------------------------------ the controller

constexpr int SERVER = 0;
constexpr int CLIENT = 1;
// A side may act only while the other side's inbox holds fewer than six messages.
constexpr size_t MAX_IN_FLIGHT = 6;   // keeps the socket buffers far from full

// The controller's record of one PC, with the status of its last reply.
struct PcHandle {
    pid_t pid = -1;
    int control = -1;
    Status status;
    // Pushed by Send from the other PC's sent types. Popped from the front by the applied count of
    // this PC's replies.
    std::deque<uint8_t> inbox;   // messages sent to this PC and not yet taken in
    // While set, CheckQuiet skips the comparison, since an edited board differs from the peer's
    // until a new game.
    bool edited = false;         // its board was edited since it last began a game
    // Set when its step text contains CROSSED_MOVE_LOGGED; a disagreement is excused only when
    // both PCs have it set.
    bool warnedCrossing = false; // it logged a crossed move since it last began a game
};

// Logged by the server and by the client when a client move crossed the
// server's new game or load and may have been taken into it.
constexpr const char* CROSSED_MOVE_LOGGED = "may have crossed the new game or load";

// The files a session saves: "<prefix><index>.chess", the prefix naming the session.
std::string FilePrefix(uint64_t seed) {
    char prefix[64];
    snprintf(prefix, sizeof prefix, "sim-%016llx-", static_cast<unsigned long long>(seed));
    return prefix;
}
std::string FileName(uint64_t seed, int index) { return FilePrefix(seed) + std::to_string(index) + ".chess"; }

// All three new game types share one name.
const char* MessageName(uint8_t type) {
    switch (type) {
    case MSG_CHAT: return "chat";
    case MSG_RESIGN: return "resign";
    case MSG_NEW_GAME_40_MOVES: case MSG_NEW_GAME_BLITZ: case MSG_NEW_GAME_NO_TIME: return "new game";
    case MSG_MOVE: return "move";
    case MSG_CASTLE: return "castle";
    case MSG_LOAD_GAME: return "load";
    case MSG_ADD_SECONDS: return "add seconds";
    case MSG_DRAW_OFFER: return "draw offer";
    case MSG_DRAW_ANSWER: return "draw answer";
    case MSG_TAKE_BACK_ANSWER: return "take-back answer";
    case MSG_TAKE_BACK_REQUEST: return "take-back request";
    default: return "?";
    }
}

// The types of the messages a step may take in, oldest first.
void FillTakeIn(Command& c, const std::deque<uint8_t>& inbox) {
    // Copies at most the eight oldest types; the rest stay zero.
    for (size_t i = 0; i < 8 && i < inbox.size(); ++i) c.takeIn[i] = inbox[i];
}

// One server/client pair for one seed. Run starts the PCs, asks for the first game, runs the steps
// and then drains the inboxes. The destructor stops the PCs and deletes the saved files.
class Session {
public:
    Session(const TwoPcSimOptions& options, uint64_t seed, long* games)
        : options_(options), rng_(seed), seed_(seed), games_(games) {}
    ~Session() { Stop(); }

    bool Run(int steps, bool listActions, TwoPcSimResult* totals, std::string* report);

private:
    bool Start();
    void Stop();
    bool Send(int side, const Command& c, std::string* text);
    bool TakeIn(int side);
    bool UserAction(int side);
    bool CheckQuiet();
    bool Fail(const std::string& why);
    bool Lost(int side);   // the PC crashed or hangs
    std::string DoctorFile(int index);

    // Held by reference, so the options must outlive the Session.
    const TwoPcSimOptions& options_;
    // Every controller choice and every seed sent to a PC draws from this one stream.
    Rng rng_;
    uint64_t seed_;
    // The caller's game counter, raised each time the server sends a game start.
    long* games_;
    PcHandle pcs_[2];
    std::vector<std::string> actions_;
    std::string failure_;
    // Number of save indices handed out. Stop deletes files 0 to savedFiles_ - 1.
    int savedFiles_ = 0;
    long quietChecks_ = 0;
    // Quiet points whose disagreement was excused by crossing warnings on both PCs.
    long excused_ = 0;
};

// For each side it makes a side channel and forks. The child keeps only its own channel end and
// its own loopback end. It also closes the channels of PCs forked before it, so those channels are
// held by the controller alone. The controller closes the child's end, and after both forks both
// loopback ends.
bool Session::Start() {
    LoopbackLink link;
    if (!OpenLoopbackLink(link)) return Fail("no loopback connection");
    for (int side = 0; side < 2; ++side) {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return Fail("no side channel");
        const pid_t pid = fork();
        if (pid < 0) return Fail("fork failed");
        if (pid == 0) {
            close(pair[0]);
            for (int other = 0; other < side; ++other) close(pcs_[other].control);
            const int mine = side == SERVER ? link.peer : link.local;
            close(side == SERVER ? link.local : link.peer);
            RunPc(side == SERVER, mine, side == SERVER ? link.localPort : link.peerPort, pair[1], FilePrefix(seed_));
        }
        close(pair[1]);
        pcs_[side].pid = pid;
        pcs_[side].control = pair[0];
    }
    CloseLoopbackLink(link);
    return true;
}

// Sends the default Command (quit) and waits about 200 ms for the PC to exit. After that it sends
// SIGKILL and waits without limit, so no child outlives the session. Then it deletes every saved
// file of the session.
void Session::Stop() {
    for (PcHandle& p : pcs_) {
        if (p.pid <= 0) {
            if (p.control >= 0) close(p.control);
            p.control = -1;
            continue;
        }
        Command quit;
        WriteAllBytes(p.control, &quit, sizeof quit);
        close(p.control);
        p.control = -1;
        int status = 0;
        // a PC that hangs is ended; it cannot be trusted to quit
        for (int i = 0; i < 200 && waitpid(p.pid, &status, WNOHANG) == 0; ++i) usleep(1000);
        if (waitpid(p.pid, &status, WNOHANG) == 0) {
            kill(p.pid, SIGKILL);
            waitpid(p.pid, &status, 0);
        }
        p.pid = -1;
    }
    for (int i = 0; i < savedFiles_; ++i) unlink(FileName(seed_, i).c_str());
}

// Keeps only the first reason. It always returns false, so callers can return its result directly.
bool Session::Fail(const std::string& why) {
    if (failure_.empty()) failure_ = why;
    return false;
}

const char* SideName(int side) { return side == SERVER ? "server" : "client"; }

// Waits about 100 ms for the PC to exit, to tell a crash (signal or exit code) from a hang.
bool Session::Lost(int side) {
    PcHandle& p = pcs_[side];
    std::string how = "hung";
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(p.pid, &status, WNOHANG) == p.pid) {
            how = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                      : "ended with code " + std::to_string(WEXITSTATUS(status));
            p.pid = -1;
            break;
        }
        usleep(1000);
    }
    return Fail(std::string("the ") + SideName(side) + " PC stopped answering: " + how);
}

// Each read has a 30 s limit. The PC's inbox is popped by the applied count, oldest first, and
// each sent type goes onto the other PC's inbox. A client taking in, or a server sending, a game
// start clears that PC's edited and crossing flags. A reply with ok = 0 fails only after this
// bookkeeping.
bool Session::Send(int side, const Command& c, std::string* text) {
    PcHandle& p = pcs_[side];
    Status s;
    if (!WriteAllBytes(p.control, &c, sizeof c) || !ReadAllBytes(p.control, &s, sizeof s, 30000)) return Lost(side);
    std::string sent(s.sentLength, '\0');
    text->assign(s.textLength, '\0');
    if (!ReadAllBytes(p.control, sent.data(), sent.size(), 30000) ||
        !ReadAllBytes(p.control, text->data(), text->size(), 30000))
        return Lost(side);
    p.status = s;
    for (int i = 0; i < s.applied; ++i) {
        if (p.inbox.empty()) return Fail("more messages taken in than were sent");
        if (side == CLIENT && StartsGame(p.inbox.front())) p.edited = p.warnedCrossing = false;
        p.inbox.pop_front();
    }
    std::string sentNames;
    for (char t : sent) {
        const uint8_t type = static_cast<uint8_t>(t);
        pcs_[1 - side].inbox.push_back(type);
        if (side == SERVER && StartsGame(type)) {
            p.edited = p.warnedCrossing = false;
            ++*games_;
        }
        sentNames += std::string(sentNames.empty() ? "" : ", ") + MessageName(type);
    }
    if (text->find(CROSSED_MOVE_LOGGED) != std::string::npos) p.warnedCrossing = true;
    if (!sentNames.empty()) *text += " => sends " + sentNames;
    if (!s.ok) return Fail(std::string("the ") + SideName(side) + " PC failed: " + *text);
    return true;
}

// A saved game changed by hand, within what a load accepts: pieces anywhere
// (also pawns on the end ranks), the other side to move, any castling flags
// and move counts.
std::string Session::DoctorFile(int index) {
    const std::string name = FileName(seed_, index);
    FILE* f = fopen(name.c_str(), "r+b");
    if (!f) return "no such file";
    std::vector<uint8_t> header(LOAD_GAME_SIZE);
    const bool read = fread(header.data(), 1, header.size(), f) == header.size();
    std::string what;
    if (read) {
        const int cells = 1 + rng_.Below(6);
        for (int i = 0; i < cells; ++i) {
            const int row = rng_.Below(8), col = rng_.Below(8);
            const int32_t code = rng_.Chance(40) ? (rng_.Chance(50) ? W_PAWN : B_PAWN) : rng_.Below(14);
            PutI32(header.data(), 5 + 4 * static_cast<size_t>(CellIndex(row, col)), code);
        }
        what = std::to_string(cells) + " cells";
        if (rng_.Chance(30)) {
            // 1 - x turns 0 into 1 and 1 into 0.
            PutU32(header.data(), 329, 1 - GetU32(header.data(), 329));
            what += ", side to move";
        }
        if (rng_.Chance(40)) {
            for (size_t offset : {361u, 362u, 363u}) PutU8(header.data(), offset, rng_.Chance(50) ? 1 : 0);
            what += ", castling flags";
        }
        if (rng_.Chance(15)) {
            PutU32(header.data(), 345, rng_.Next() % 200);
            PutU32(header.data(), 349, rng_.Next() % 200);
            what += ", move counts";
        }
        fseek(f, 0, SEEK_SET);
        fwrite(header.data(), 1, header.size(), f);
    }
    fclose(f);
    return what;
}

// The inbox must not be empty, since its front is read here. The type is read before Send pops it.
bool Session::TakeIn(int side) {
    Command c;
    c.kind = CMD_TAKE_IN;
    c.answers = rng_.Next();
    FillTakeIn(c, pcs_[side].inbox);
    const uint8_t type = pcs_[side].inbox.front();
    std::string text;
    const bool ok = Send(side, c, &text);
    actions_.push_back(std::string(SideName(side)) + " takes in " + MessageName(type) + (text.empty() ? "" : ": ") +
                       text);
    return ok;
}

// Weights depend on the last status. For example, a server in a game, not editing, with its own
// side to move gets move 600, new game 12, save 15, load 15, take back 30, draw 6, resign 4, add
// seconds 8, chat 8, rotate 5 and clock 10. That totals 713, so it moves 600 times in 713.
bool Session::UserAction(int side) {
    const PcHandle& p = pcs_[side];
    const Status& s = p.status;
    const bool server = side == SERVER;
    Command c;
    c.rnd = rng_.Next();
    c.answers = rng_.Next();
    // The first box or dialog of the action may stay open while messages arrive.
    if (!p.inbox.empty() && s.receiving && rng_.Chance(30))
        c.nested = 1 + rng_.Below(static_cast<int>(p.inbox.size()));
    FillTakeIn(c, p.inbox);

    struct Choice {
        int kind;
        int weight;
    };
    const bool inGame = s.inGame != 0;
    const bool edit = s.editMode != 0;
    std::vector<Choice> choices = {
        {CMD_MOVE, edit ? 0 : !inGame ? 20 : s.sideToMove == s.ownSide ? 600 : 60},
        {CMD_NEW_GAME, server ? (inGame ? 12 : 120) : 3},
        {CMD_EDIT, inGame ? 0 : server ? 80 : 20},
        {CMD_EXIT_EDIT, edit ? (inGame ? 400 : 60) : 0},
        {CMD_SAVE, 15},
        {CMD_LOAD, server ? 15 : 3},
        {CMD_TAKE_BACK, 30},
        {CMD_DRAW, 6},
        {CMD_RESIGN, 4},
        {CMD_ADD_SECONDS, 8},
        {CMD_CHAT, edit ? 0 : 8},
        {CMD_ROTATE, 5},
        {CMD_CLOCK, 10},
    };
    int total = 0;
    for (const Choice& ch : choices) total += ch.weight;
    int pick = rng_.Below(total);
    for (const Choice& ch : choices) {
        if (pick < ch.weight) {
            c.kind = ch.kind;
            break;
        }
        pick -= ch.weight;
    }

    std::string what;
    switch (c.kind) {
    case CMD_MOVE: {
        const int mode = rng_.Below(100);
        // Legal 80%, own piece anywhere 8%, castling 6%, any squares 6%.
        c.a[0] = mode < 80 ? MOVE_LEGAL : mode < 88 ? MOVE_OWN_PIECE_ANYWHERE : mode < 94 ? MOVE_CASTLING : MOVE_ANY_SQUARES;
        c.a[1] = rng_.Below(2);
        // Values from -1 to 10.
        c.a[2] = rng_.Below(12) - 1;   // -1 closes the promotion dialog; the rest pick an entry
        c.a[3] = rng_.Chance(40) ? 1 : 0;   // with the mouse: messages arrive during the drag
        what = "move";
        break;
    }
    case CMD_NEW_GAME:
        c.a[0] = rng_.Below(2);
        // 12% cancel the dialog (2). Of the rest, 45% pick 1, which the note reports as using the
        // current board.
        c.a[1] = rng_.Chance(12) ? 2 : rng_.Chance(45) ? 1 : 0;
        c.a[2] = rng_.Below(3);
        // 30% of the time the value is tiny (0..2), otherwise 0..29.
        c.a[3] = rng_.Below(rng_.Chance(30) ? 3 : 30);
        c.a[4] = rng_.Below(rng_.Chance(30) ? 3 : 30);
        c.a[5] = rng_.Below(10);
        c.a[6] = rng_.Chance(20) ? 1 : 0;
        what = "New game";
        break;
    case CMD_EDIT: what = "edit mode"; break;
    case CMD_EXIT_EDIT: what = "Exit Edit Mode"; break;
    case CMD_SAVE:
        // 10% cancel the file box. Otherwise the next index is taken and counted, whether or not
        // the save then succeeds.
        c.a[0] = rng_.Chance(10) ? -1 : savedFiles_++;
        what = "Save Game";
        break;
    case CMD_LOAD:
        // Cancelled when nothing was saved yet, and otherwise 10% of the time. Only the server
        // loads doctored files, 30% of the time.
        c.a[0] = savedFiles_ == 0 || rng_.Chance(10) ? -1 : rng_.Below(savedFiles_);
        what = "Load Game";
        if (c.a[0] >= 0 && server && rng_.Chance(30)) what += " of a doctored file (" + DoctorFile(c.a[0]) + ")";
        break;
    case CMD_TAKE_BACK: what = "Take back request"; break;
    case CMD_DRAW: what = "Offer draw"; break;
    case CMD_RESIGN: what = "Resign"; break;
    case CMD_ADD_SECONDS:
        c.a[0] = rng_.Below(6);
        // The label counts 10 seconds per step of a[0], from 10 to 60.
        what = "Add Seconds " + std::to_string(10 * (c.a[0] + 1));
        break;
    case CMD_CHAT: what = "chat"; break;
    case CMD_ROTATE: what = "Rotate"; break;
    case CMD_CLOCK:
        // Usually 1..20 seconds, and 1..200 in 20% of the steps.
        c.a[0] = 1 + rng_.Below(rng_.Chance(20) ? 200 : 20);
        what = "clock";
        break;
    default: break;
    }
    std::string text;
    const bool ok = Send(side, c, &text);
    // after the step's messages: a game start taken in meanwhile came before the edits
    if (c.kind == CMD_EDIT) pcs_[side].edited = true;
    actions_.push_back(std::string(SideName(side)) + " " + what + (text.empty() ? "" : ": ") + text);
    return ok;
}

// Compares only at quiet points: both inboxes empty and neither board edited. The PCs agree when
// their dumps are identical and they play different sides. When both logged a crossed move, the
// mismatch is counted as excused. Otherwise both dumps go into the failure text.
bool Session::CheckQuiet() {
    if (!pcs_[SERVER].inbox.empty() || !pcs_[CLIENT].inbox.empty()) return true;
    if (pcs_[SERVER].edited || pcs_[CLIENT].edited) return true;
    Command dump;
    dump.kind = CMD_DUMP;
    std::string views[2];
    for (int side = 0; side < 2; ++side)
        if (!Send(side, dump, &views[side])) return false;
    ++quietChecks_;
    if (views[SERVER] == views[CLIENT] && pcs_[SERVER].status.ownSide != pcs_[CLIENT].status.ownSide) return true;
    if (pcs_[SERVER].warnedCrossing && pcs_[CLIENT].warnedCrossing) {
        ++excused_;
        return true;
    }
    return Fail("the two PCs disagree at a quiet point\n--- server (plays " +
                std::string(pcs_[SERVER].status.ownSide == WHITE ? "white" : "black") + ")\n" + views[SERVER] +
                "--- client (plays " + std::string(pcs_[CLIENT].status.ownSide == WHITE ? "white" : "black") + ")\n" +
                views[CLIENT]);
}

// The first game always uses the new board (a[1] = 0), with at least 5 in a[3] and a[4]. In each
// step, taking in weighs 3 and acting weighs 2. For example, with weights 3, 0, 2, 2, pick 4
// passes event 0 (4 - 3 = 1), then event 1 (weight 0), and lands on the server acting.
bool Session::Run(int steps, bool listActions, TwoPcSimResult* totals, std::string* report) {
    bool ok = Start();
    if (ok) {
        // The server's player is asked for the first game as soon as the client is in.
        Command first;
        first.kind = CMD_NEW_GAME;
        first.a[2] = rng_.Below(3);
        first.a[3] = 5 + rng_.Below(20);
        first.a[4] = 5 + rng_.Below(20);
        first.a[5] = rng_.Below(5);
        first.a[6] = rng_.Chance(15) ? 1 : 0;
        first.a[0] = rng_.Below(2);
        std::string text;
        ok = Send(SERVER, first, &text);
        actions_.push_back("server New game: " + text);
    }
    for (int step = 0; ok && step < steps; ++step) {
        ++totals->steps;
        // The total weight is never zero. A server that may not act means the client's inbox holds
        // six or more, and then the client can take in.
        const bool canTakeIn[2] = {!pcs_[SERVER].inbox.empty() && pcs_[SERVER].status.receiving != 0,
                                   !pcs_[CLIENT].inbox.empty()};
        const bool canAct[2] = {pcs_[CLIENT].inbox.size() < MAX_IN_FLIGHT, pcs_[SERVER].inbox.size() < MAX_IN_FLIGHT};
        const int weights[4] = {canTakeIn[SERVER] ? 3 : 0, canTakeIn[CLIENT] ? 3 : 0, canAct[SERVER] ? 2 : 0,
                                canAct[CLIENT] ? 2 : 0};
        int pick = rng_.Below(weights[0] + weights[1] + weights[2] + weights[3]);
        int event = 0;
        while (pick >= weights[event]) pick -= weights[event++];
        ok = event < 2 ? TakeIn(event) : UserAction(event - 2);
        ok = ok && CheckQuiet();
    }
    // Everything in flight arrives in the end.
    for (int guard = 0; ok && guard < 100 && (!pcs_[SERVER].inbox.empty() || !pcs_[CLIENT].inbox.empty()); ++guard) {
        const int side = pcs_[SERVER].inbox.empty() ? CLIENT : pcs_[CLIENT].inbox.empty() ? SERVER : rng_.Below(2);
        ok = TakeIn(side) && CheckQuiet();
    }
    totals->quietChecks += quietChecks_;
    totals->excused += excused_;
    // A report is built only for a failure or when actions are listed.
    if (ok && !listActions) return true;
    std::ostringstream o;
    o << "Session seed 0x" << std::hex << seed_ << std::dec << ": " << (ok ? "no disagreement" : failure_)
      << "\nActions:\n";
    for (size_t i = 0; i < actions_.size(); ++i) o << "  " << i + 1 << ". " << actions_[i] << "\n";
    *report = o.str();
    return ok;
}

}  // namespace

// Runs sessions until enough games have started, or exactly one session when onlySession is set.
// The session seeds come from SplitMix over options.seed, so a run is repeatable. The first
// failing session ends the run, with its report and a replay command. Progress is printed at most
// every 30 seconds.
TwoPcSimResult RunTwoPcSimulation(const TwoPcSimOptions& options) {
    TwoPcSimResult result;
    uint64_t seedState = options.seed;
    const auto started = std::chrono::steady_clock::now();
    auto lastReport = started;
    while (options.onlySession != 0 ? result.sessions == 0 : result.games < options.games) {
        const uint64_t sessionSeed = options.onlySession != 0 ? options.onlySession : SplitMix(seedState);
        Session session(options, sessionSeed, &result.games);
        ++result.sessions;
        std::string report;
        const bool listActions = options.onlySession != 0 || options.listActions;
        if (!session.Run(options.stepsPerSession, listActions, &result, &report)) {
            result.ok = false;
            std::ostringstream o;
            o << "Disagreement in session " << result.sessions << " of the run with seed " << options.seed << "\n"
              << report << "Repeat it with: two_pc_sim --session 0x" << std::hex << sessionSeed << "\n";
            result.report = o.str();
            return result;
        }
        result.report += report;
        const auto now = std::chrono::steady_clock::now();
        if (options.progress && now - lastReport > std::chrono::seconds(30)) {
            lastReport = now;
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - started).count();
            *options.progress << result.games << " games in " << result.sessions << " sessions, " << seconds
                              << " s" << std::endl;
        }
    }
    return result;
}
