// Questions about a position, answered by brute force with the quiet probes
// of AttemptMove. Every probe puts back what it borrowed from GameState.
#include "rules/rules.h"


namespace {

// Captures moveFrom, moveTo and sideToMove on construction and writes them back on destruction, so
// a function holding one may aim probes freely; the board is not saved, as the quiet forms of
// AttemptMove put back any cells they change.
struct SavedProbe {
    Square from = GameState.moveFrom;
    Square to = GameState.moveTo;
    uint32_t side = GameState.sideToMove;
    ~SavedProbe() {
        GameState.moveFrom = from;
        GameState.moveTo = to;
        GameState.sideToMove = side;
    }
};

// step false is the Reach form, a piece's attack geometry whoever is to move; true is the Step
// form, a full legal-move test for sideToMove that never carries the move out.
bool Probe(Square from, Square to, bool step) {
    GameState.moveFrom = from;
    GameState.moveTo = to;
    return AttemptMove(true, step);
}

}  // namespace

Square FindKing(uint32_t side) {
    const int32_t king = side == WHITE ? W_KING : B_KING;
    // Scans from row 0; with no such king, e.g. after it was taken in giveaway, NO_SQUARE.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (GameState.board[CellIndex(r, c)] == king) return Square{r, c};
    return NO_SQUARE;
}

// Every piece not of `side` is tried in the Reach form, so a defended square of one's own still
// counts as attacked. Row-major order makes `first` the lowest-row attacker: rooks on e8 and a
// knight on d3 hitting e1 give count 2, first d3.
AttackCount CountAttackers(uint32_t side, Square target) {
    AttackCount result;
    if (!OnBoard(target.row, target.col)) return result;
    SavedProbe saved;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const int s = SideAt(r, c);
            if (s == -1 || s == static_cast<int>(side)) continue;
            if (!Probe(Square{r, c}, target, false)) continue;
            if (result.count == 0) result.first = Square{r, c};
            ++result.count;
        }
    return result;
}

int CountKingSteps(uint32_t side) {
    const Square k = FindKing(side);
    if (IsNoSquare(k)) return 0;
    SavedProbe saved;
    // Step refuses a mover who is not sideToMove, so the side is set before probing.
    GameState.sideToMove = side;
    static const int steps[8][2] = {{1, -1}, {1, 0}, {1, 1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}};
    int count = 0;
    for (const auto& d : steps) {
        const Square to{k.row + d[0], k.col + d[1]};
        if (!OnBoard(to.row, to.col)) continue;
        // Each step runs AttemptMove's king-safety test, so squares still attacked are not
        // counted.
        if (Probe(k, to, true)) ++count;
    }
    return count;
}

bool SideHasLegalMove(uint32_t side) {
    // King steps are the cheap common answer; otherwise every own piece is tried against all 64
    // targets.
    if (CountKingSteps(side) > 0) return true;
    SavedProbe saved;
    GameState.sideToMove = side;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            if (SideAt(r, c) != static_cast<int>(side)) continue;
            for (int tr = 0; tr < 8; ++tr)
                for (int tc = 0; tc < 8; ++tc)
                    if (Probe(Square{r, c}, Square{tr, tc}, true)) return true;
        }
    return false;
}

int KingDanger(uint32_t side, bool quick) {
    // Giveaway has no check at all.
    if (GameState.giveaway) return CHECK_NONE;
    const Square k = FindKing(side);
    if (IsNoSquare(k)) return CHECK_NONE;
    const int attackers = CountAttackers(side, k).count;
    if (attackers == 0) return CHECK_NONE;
    // quick hands back the raw attacker count, so callers only test it against 0.
    if (quick) return attackers;
    // Mate is check without any legal reply: king steps, captures,
    // interpositions and en passant all go through the same step probe.
    if (!SideHasLegalMove(side)) return CHECK_MATE;
    return attackers >= 2 ? CHECK_DOUBLE : CHECK_SINGLE;
}

int MoveCheckState(uint32_t sideNowToMove) { return KingDanger(sideNowToMove, false); }

bool SideHasCapture(uint32_t side) {
    // A capture exists when any opponent piece is reached by a piece of `side`; the Reach form
    // ignores en passant.
    const int other = static_cast<int>(OtherSide(side));
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (SideAt(r, c) == other && CountAttackers(OtherSide(side), Square{r, c}).count > 0) return true;
    return false;
}

bool SideHasNoPieces(uint32_t side) {
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (SideAt(r, c) == static_cast<int>(side)) return false;
    return true;
}

// Outside giveaway this is always false.
bool GiveawayOver() { return GameState.giveaway && (SideHasNoPieces(WHITE) || SideHasNoPieces(BLACK)); }
