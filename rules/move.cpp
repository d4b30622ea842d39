// The move attempt: the user's move with its refusals, and the two quiet
// probes that the check and mate tests are built on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rules/history.h"
#include "rules/rules.h"

namespace {

enum class Form { User, Reach, Step };

int32_t& Cell(int row, int col) { return GameState.board[CellIndex(row, col)]; }
bool IsEmpty(int row, int col) { return SideAt(row, col) == -1; }
bool SameSquare(Square a, Square b) { return a.row == b.row && a.col == b.col; }

// Where a user move reports when its caller wants no report.
MoveReport unreadReport;

// A refusal: the box's words for a user move's report; a probe has none.
bool Refuse(MoveReport* out, const char* title, const char* text) {
    if (!out) return false;
    out->outcome = MOVE_REFUSED;
    out->title = title;
    out->text = text;
    return false;
}

const char* PieceTitle(int32_t code) { return SideOfCode(code) == static_cast<int>(WHITE) ? "White" : "Black"; }

// The peer sets the en passant square, so it is only believed when a pawn of
// the other side really stands behind it, on the rank a two-square advance
// leaves it.
bool IsEnPassantCapture(int32_t pawn, Square from, Square to) {
    const bool white = SideOfCode(pawn) == static_cast<int>(WHITE);
    const Square ep = GameState.enPassant;
    if (!SameSquare(to, ep) || !IsEmpty(to.row, to.col)) return false;
    if (to.row != (white ? 5 : 2)) return false;
    return Cell(from.row, to.col) == (white ? B_PAWN : W_PAWN);
}

struct PawnMove {
    bool allowed = false;
    bool enPassant = false;
    Square passedOver = NO_SQUARE;
};

PawnMove CheckPawn(Form form, int32_t code, Square from, Square to) {
    PawnMove m;
    const bool white = SideOfCode(code) == static_cast<int>(WHITE);
    const int dir = white ? 1 : -1;
    const int startRow = white ? 1 : 6;
    const int dr = to.row - from.row;
    const int dc = to.col - from.col;
    if (form == Form::Reach) {
        // the attack of a pawn: both forward diagonals, whatever stands there
        m.allowed = dr == dir && std::abs(dc) == 1;
        return m;
    }
    if (dc == 0) {
        if (dr == dir && IsEmpty(to.row, to.col)) {
            m.allowed = true;
        } else if (from.row == startRow && dr == 2 * dir && IsEmpty(to.row, to.col) &&
                   IsEmpty(from.row + dir, from.col)) {
            m.allowed = true;
            m.passedOver = Square{from.row + dir, from.col};
        }
        return m;
    }
    if (dr == dir && std::abs(dc) == 1) {
        const int target = SideAt(to.row, to.col);
        if (target != -1 && target != SideOfCode(code)) {
            m.allowed = true;
        } else if (IsEnPassantCapture(code, from, to)) {
            m.allowed = true;
            m.enPassant = true;
        }
    }
    return m;
}

bool SliderGeometry(int kind, int dr, int dc) {
    const bool straight = dr == 0 || dc == 0;
    const bool diagonal = std::abs(dr) == std::abs(dc);
    if (kind == 3) return !straight && diagonal;
    if (kind == 4) return straight;
    return straight || diagonal;
}

// The first occupied square strictly between from and to; false when the path is free.
bool PathBlocked(Square from, Square to) {
    const int sr = (to.row > from.row) - (to.row < from.row);
    const int sc = (to.col > from.col) - (to.col < from.col);
    int r = from.row + sr, c = from.col + sc;
    while (r != to.row || c != to.col) {
        if (!IsEmpty(r, c)) return true;
        r += sr;
        c += sc;
    }
    return false;
}

void CreditBlitz(uint32_t mover) {
    if (!GameState.blitz) return;
    int32_t& clock = mover == WHITE ? GameState.whiteClock : GameState.blackClock;
    // the increment comes from the peer's options: keep the subtraction in range
    int64_t v = static_cast<int64_t>(clock) - static_cast<int64_t>(GameState.incrementSeconds);
    if (v < INT32_MIN) v = INT32_MIN;
    clock = static_cast<int32_t>(v);
}

void FinishTurn(uint32_t mover) {
    GameState.moveFrom = NO_SQUARE;
    GameState.moveTo = NO_SQUARE;
    GameState.sideToMove = OtherSide(mover);
}

// The castling conditions, in the order the player is told about them.
bool CheckCastling(MoveReport* out, uint32_t side, bool queenSide) {
    const int r = side == WHITE ? 0 : 7;
    const char* title = side == WHITE ? "White" : "Black";
    const char* cannot = queenSide ? "You cannot do O-O-O anymore !" : "You cannot do O-O anymore !";
    if (GameState.giveaway) return Refuse(out, title, "O-O or O-O-O is not allowed in Giveaway chess!");
    if (GameState.kingMoved) return Refuse(out, title, cannot);
    if (queenSide ? GameState.rookMovedCol0 : GameState.rookMovedCol7) return Refuse(out, title, cannot);
    // a rook taken on its corner before it ever moved takes the right with it
    const int32_t ownRook = side == WHITE ? W_ROOK : B_ROOK;
    if (Cell(r, queenSide ? 0 : 7) != ownRook) return Refuse(out, title, cannot);
    static const int between[2][3] = {{5, 6, -1}, {1, 2, 3}};
    for (int c : between[queenSide ? 1 : 0])
        if (c >= 0 && !IsEmpty(r, c)) return Refuse(out, title, "Still pieces between King and Root !");
    static const int crossed[2][2] = {{5, 6}, {2, 3}};
    for (int c : crossed[queenSide ? 1 : 0])
        if (CountAttackers(side, Square{r, c}).count > 0)
            return Refuse(out, title,
                          queenSide ? "You cannot O-O-O : Squares are checked !" : "You cannot O-O : Squares are checked !");
    if (KingDanger(side, true) != 0)
        return Refuse(out, title,
                      queenSide ? "You cannot O-O-O : Your king is in danger !" : "You cannot O-O : Your king is in danger !");
    return true;
}

bool CarryOutCastling(MoveReport& r, uint32_t side, bool queenSide) {
    SaveUndoPoint(side);
    const int row = side == WHITE ? 0 : 7;
    const int kingTo = queenSide ? 2 : 6;
    const int rookFrom = queenSide ? 0 : 7;
    const int rookTo = queenSide ? 3 : 5;

    const uint32_t counter = CountMove(side);
    snprintf(r.moveText, sizeof r.moveText, "%u.%s", counter, queenSide ? "O-O-O" : "O-O");

    SetLastMove(row, 4, row, kingTo);

    Cell(row, kingTo) = Cell(row, 4);
    Cell(row, 4) = EMPTY;
    Cell(row, rookTo) = Cell(row, rookFrom);
    Cell(row, rookFrom) = EMPTY;

    CreditBlitz(side);
    FinishTurn(side);
    r.outcome = MOVE_MADE;
    r.side = side;
    r.castle = true;
    r.queenSide = queenSide;
    r.from = Square{row, 4};
    r.to = Square{row, kingTo};
    return true;
}

bool CarryOutMove(MoveReport& r, PromotionChooser choose, uint32_t side, Square from, Square to,
                  const PawnMove& pawn) {
    SaveUndoPoint(side);
    const int32_t code = Cell(from.row, from.col);

    // the victim goes onto the to-square first, so the text shows a capture
    if (pawn.enPassant) {
        Cell(to.row, to.col) = Cell(from.row, to.col);
        Cell(from.row, to.col) = EMPTY;
    }

    const uint32_t counter = CountMove(side);
    char* text = r.moveText;
    const size_t size = sizeof r.moveText;
    WriteMoveText(text, size, counter, from, to);

    Cell(to.row, to.col) = code;
    Cell(from.row, from.col) = EMPTY;

    const int kind = KindOfCode(code);
    if (kind == 6) GameState.kingMoved = 1;
    if (kind == 4 && from.col == 0) GameState.rookMovedCol0 = 1;
    if (kind == 4 && from.col == 7) GameState.rookMovedCol7 = 1;

    const uint32_t game = GameState.gameSerial;
    const int32_t promotion = PromotePawn(side, choose);
    // The server's new game or load arrived while the promotion was being
    // chosen and replaced everything: this move belongs to no game any more,
    // and the peer must never see it.
    if (GameState.gameSerial != game) {
        r.outcome = MOVE_DROPPED;
        return false;
    }
    strncat(text, PromotionLetter(promotion), size - strlen(text) - 1);

    // The peer judges the mark with the en passant square this move creates,
    // so judge it here the same way.
    const Square savedEp = GameState.enPassant;
    GameState.enPassant = pawn.passedOver;
    const int state = KingDanger(OtherSide(side), false);
    GameState.enPassant = savedEp;
    strncat(text, CheckMark(state), size - strlen(text) - 1);

    SetLastMove(from.row, from.col, to.row, to.col);
    CreditBlitz(side);
    FinishTurn(side);
    r.outcome = MOVE_MADE;
    r.side = side;
    r.from = from;
    r.to = to;
    r.passedOver = pawn.passedOver;
    r.promotion = promotion;
    r.checkState = state;
    return true;
}

}  // namespace

bool AttemptMove(bool quiet, bool fullCheck, MoveReport* userReport, PromotionChooser choose) {
    const Form form = !quiet ? Form::User : (fullCheck ? Form::Step : Form::Reach);
    // Only a user move reports; the probes it runs for the king's safety
    // have no report to touch.
    MoveReport* const out = form == Form::User ? (userReport ? userReport : &unreadReport) : nullptr;
    if (out) *out = MoveReport();

    const Square from = GameState.moveFrom;
    const Square to = GameState.moveTo;

    // Squares come from the mouse, a typed line or a probe: anything off the
    // board is no move at all.
    if (!OnBoard(from.row, from.col) || !OnBoard(to.row, to.col)) return false;
    if (form == Form::User) {
        if (!GameState.inGame) {
            out->outcome = MOVE_NOT_IN_GAME;
            return false;
        }
        if (GameState.sideToMove != GameState.ownSide)
            return Refuse(out, "Message", "It is not your Turn - be patient !");
    }
    if (SameSquare(from, to)) return false;
    const int32_t code = Cell(from.row, from.col);
    const int mover = SideOfCode(code);
    if (mover == -1) return false;
    if (form == Form::User && mover != static_cast<int>(GameState.sideToMove))
        return Refuse(out, "Message", "You must move only your pieces !");
    if (form == Form::Step && mover != static_cast<int>(GameState.sideToMove)) return false;

    const uint32_t side = static_cast<uint32_t>(mover);
    const int dr = to.row - from.row;
    const int dc = to.col - from.col;
    const int kind = KindOfCode(code);
    const char* title = PieceTitle(code);
    PawnMove pawn;

    switch (kind) {
    case 1:
        pawn = CheckPawn(form, code, from, to);
        if (!pawn.allowed) return Refuse(out, title, "Invalid Pawn move !");
        break;
    case 2: {
        const int ar = std::abs(dr), ac = std::abs(dc);
        if (!((ar == 1 && ac == 2) || (ar == 2 && ac == 1))) return Refuse(out, title, "Invalid Knight move !");
        break;
    }
    case 3:
        if (!SliderGeometry(kind, dr, dc)) return Refuse(out, title, "Invalid Bishop move !");
        break;
    case 4:
        if (!SliderGeometry(kind, dr, dc)) return Refuse(out, title, "Invalid Root move !");
        break;
    case 5:
        if (!SliderGeometry(kind, dr, dc)) return Refuse(out, title, "Invalid Queen move !");
        break;
    case 6: {
        if (std::abs(dr) <= 1 && std::abs(dc) <= 1) break;
        const int homeRow = side == WHITE ? 0 : 7;
        const bool castlingShape = form != Form::Reach && from.row == homeRow && from.col == 4 &&
                                   to.row == homeRow && (to.col == 6 || to.col == 2);
        if (!castlingShape) return Refuse(out, title, "Invalid King move !");
        const bool queenSide = to.col == 2;
        if (!CheckCastling(out, side, queenSide)) return false;
        if (form != Form::User) return true;
        return CarryOutCastling(*out, side, queenSide);
    }
    default:
        return false;
    }

    const int target = SideAt(to.row, to.col);
    if (target == mover && form != Form::Reach) {
        return Refuse(out, "Message", "Move to a square with same-color piece is not allowed !");
    }
    const bool capture = target != -1 && target != mover;

    if (kind >= 3 && kind <= 5 && PathBlocked(from, to)) {
        const char* text = from.row == to.row   ? "Cannot move (horz block) !"
                           : from.col == to.col ? "Cannot move (vert block) !"
                                                : "Cannot move (dgn block) !";
        return Refuse(out, "Message", text);
    }

    if (form == Form::Reach) return true;

    if (!GameState.giveaway) {
        int32_t saved[BOARD_CELLS];
        memcpy(saved, GameState.board, sizeof saved);
        Cell(to.row, to.col) = code;
        Cell(from.row, from.col) = EMPTY;
        // the pawn taken en passant leaves its square too: it may have been
        // the last piece between the king and a rook on that rank
        if (pawn.enPassant) Cell(from.row, to.col) = EMPTY;
        const int attackers = KingDanger(side, true);
        memcpy(GameState.board, saved, sizeof saved);
        if (attackers != 0) return Refuse(out, "Message", "Your king is in danger !");
    } else if (!capture && SideHasCapture(side)) {
        return Refuse(out, "Message", "Invalid Give-Away move!");
    }

    if (form == Form::Step) return true;
    return CarryOutMove(*out, choose, side, from, to, pawn);
}
