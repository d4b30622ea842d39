// The user-move cases both the rules suite and the suite of the player's own
// moves go through: every refusal with its box, the move texts, castlings.
#pragma once

#include <cstdint>
#include <ostream>

#include "rules/game_state.h"
#include "support/rules_fixture.h"

namespace move_cases {

// Bits for Refusal::setup, combined with |. SetUpRefusal tests each one, and PEER_TURN hands the
// move to the other side.
enum Setup : unsigned {
    NONE = 0,
    GIVEAWAY = 1,
    KING_MOVED = 2,
    ROOK0_MOVED = 4,
    ROOK7_MOVED = 8,
    PEER_TURN = 16,
};

// One refused user move. The fen holds only the board field. own is both the player's side and,
// unless PEER_TURN, the side to move. title and text are the box the refusal must show. enPassant
// is a square name or null.
struct Refusal {
    const char* name;
    const char* fen;
    uint32_t own;
    const char* from;
    const char* to;
    const char* title;
    const char* text;
    unsigned setup = NONE;
    const char* enPassant = nullptr;
};
// A printer found by argument lookup, so a parameterized case is reported by its name alone.
inline void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

// The board field of the usual start position; pieces stand between king and rooks, so castling
// from it is refused.
inline const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
// Kings and rooks on their home squares with nothing between, so all four castlings are open
// unless flags or attacks close them.
inline const char* const CASTLE = "r3k2r/8/8/8/8/8/8/R3K2R";

// The expected title is the mover's side name for piece-rule and castling refusals, and "Message"
// for the rest. Pairs of cases show which check comes first. PeerTurnPeerPiece moves the peer's
// pawn on the peer's turn and still gets the turn box, while OtherSidesPiece, the same move on the
// player's own turn, gets the owner box. GiveawayEnPassantIsNoCapture expects the knight's capture
// on h3 to be required, so the en passant capture does not count as one.
inline const Refusal refusals[] = {
    // turn and owner
    {"PeerTurnOwnPiece", START, WHITE, "e2", "e4", "Message", "It is not your Turn - be patient !", PEER_TURN},
    {"PeerTurnPeerPiece", START, WHITE, "e7", "e5", "Message", "It is not your Turn - be patient !", PEER_TURN},
    {"PeerTurnSameSquare", START, WHITE, "e2", "e2", "Message", "It is not your Turn - be patient !", PEER_TURN},
    {"OtherSidesPiece", START, WHITE, "e7", "e5", "Message", "You must move only your pieces !"},
    // piece rules
    {"PawnThreeSquares", START, WHITE, "e2", "e5", "White", "Invalid Pawn move !"},
    {"PawnJumpsAPiece", "rnbqkbnr/pppppppp/8/8/8/4n3/PPPPPPPP/RNBQKBNR", WHITE, "e2", "e4", "White",
     "Invalid Pawn move !"},
    {"PawnCapturesStraight", "4k3/8/8/4p3/4P3/8/8/4K3", WHITE, "e4", "e5", "White", "Invalid Pawn move !"},
    {"PawnDiagonalOntoEmpty", "4k3/8/8/8/4P3/8/8/4K3", WHITE, "e4", "d5", "White", "Invalid Pawn move !"},
    {"PawnTwoSquaresOffItsRank", "4k3/8/8/8/8/4P3/8/4K3", WHITE, "e3", "e5", "White", "Invalid Pawn move !"},
    {"BlackPawnBackwards", "4k3/4p3/8/8/8/8/8/4K3", BLACK, "e7", "e8", "Black", "Invalid Pawn move !"},
    {"EnPassantSquareNoPawnPassed", "4k3/8/8/8/3pP3/8/8/4K3", WHITE, "e4", "d5", "White", "Invalid Pawn move !",
     NONE, "d5"},
    {"KnightStraight", START, WHITE, "g1", "g3", "White", "Invalid Knight move !"},
    {"BishopStraight", "4k3/8/8/8/8/8/8/2B1K3", WHITE, "c1", "c3", "White", "Invalid Bishop move !"},
    {"RookDiagonal", "4k3/8/8/8/8/8/8/R3K3", WHITE, "a1", "b2", "White", "Invalid Root move !"},
    {"QueenKnightJump", "4k3/8/8/8/8/8/8/3QK3", WHITE, "d1", "e3", "White", "Invalid Queen move !"},
    {"KingTwoSquares", "4k3/8/8/8/8/8/8/4K3", WHITE, "e1", "e3", "White", "Invalid King move !"},
    {"BlackKingTwoSquares", "4k3/8/8/8/8/8/8/4K3", BLACK, "e8", "c6", "Black", "Invalid King move !"},
    // castling, in the order of its conditions
    {"CastleInGiveaway", CASTLE, WHITE, "e1", "g1", "White", "O-O or O-O-O is not allowed in Giveaway chess!",
     GIVEAWAY},
    {"ShortAfterKingMoved", CASTLE, WHITE, "e1", "g1", "White", "You cannot do O-O anymore !", KING_MOVED},
    {"LongAfterKingMoved", CASTLE, WHITE, "e1", "c1", "White", "You cannot do O-O-O anymore !", KING_MOVED},
    {"ShortAfterRookMoved", CASTLE, WHITE, "e1", "g1", "White", "You cannot do O-O anymore !", ROOK7_MOVED},
    {"LongAfterRookMoved", CASTLE, WHITE, "e1", "c1", "White", "You cannot do O-O-O anymore !", ROOK0_MOVED},
    {"ShortWithoutRook", "r3k2r/8/8/8/8/8/8/R3K3", WHITE, "e1", "g1", "White", "You cannot do O-O anymore !"},
    {"LongWithEnemyRookOnCorner", "4k2r/8/8/8/8/8/8/r3K2R", WHITE, "e1", "c1", "White",
     "You cannot do O-O-O anymore !"},
    {"ShortPiecesBetween", START, WHITE, "e1", "g1", "White", "Still pieces between King and Root !"},
    {"LongKnightOnB1", "r3k2r/8/8/8/8/8/8/RN2K2R", WHITE, "e1", "c1", "White", "Still pieces between King and Root !"},
    {"ShortF1AttackedByRook", "r3kr2/8/8/8/8/8/8/R3K2R", WHITE, "e1", "g1", "White",
     "You cannot O-O : Squares are checked !"},
    {"ShortG1AttackedOnlyByPawn", "r3k2r/8/8/8/8/8/7p/R3K2R", WHITE, "e1", "g1", "White",
     "You cannot O-O : Squares are checked !"},
    {"ShortF1AttackedOnlyByPawn", "r3k2r/8/8/8/8/8/4p3/R3K2R", WHITE, "e1", "g1", "White",
     "You cannot O-O : Squares are checked !"},
    {"LongD1AttackedByRook", "r2rk3/8/8/8/8/8/8/R3K2R", WHITE, "e1", "c1", "White",
     "You cannot O-O-O : Squares are checked !"},
    {"LongC1AttackedOnlyByPawn", "r3k2r/8/8/8/8/8/1p6/R3K2R", WHITE, "e1", "c1", "White",
     "You cannot O-O-O : Squares are checked !"},
    {"BlackShortF8Attacked", "r3k2r/8/8/8/8/8/8/4KR2", BLACK, "e8", "g8", "Black",
     "You cannot O-O : Squares are checked !"},
    {"ShortOutOfCheck", "4k3/4r3/8/8/8/8/8/R3K2R", WHITE, "e1", "g1", "White",
     "You cannot O-O : Your king is in danger !"},
    {"LongOutOfCheck", "4k3/4r3/8/8/8/8/8/R3K2R", WHITE, "e1", "c1", "White",
     "You cannot O-O-O : Your king is in danger !"},
    // target and path
    {"OwnPieceOnTarget", START, WHITE, "g1", "e2", "Message", "Move to a square with same-color piece is not allowed !"},
    {"RookBlockedOnRank", "4k3/8/8/8/8/8/8/R1N1K3", WHITE, "a1", "d1", "Message", "Cannot move (horz block) !"},
    {"RookBlockedOnFile", START, WHITE, "a1", "a3", "Message", "Cannot move (vert block) !"},
    {"BishopBlocked", START, WHITE, "c1", "e3", "Message", "Cannot move (dgn block) !"},
    // the own king
    {"PinnedKnight", "4r1k1/8/8/8/8/8/4N3/4K3", WHITE, "e2", "c3", "Message", "Your king is in danger !"},
    {"CheckIgnored", "4k3/8/8/8/8/8/3P4/r3K3", WHITE, "d2", "d3", "Message", "Your king is in danger !"},
    {"KingAlongTheCheckingLine", "4k3/8/8/8/8/8/8/r3K3", WHITE, "e1", "f1", "Message", "Your king is in danger !"},
    {"KingNextToKing", "8/8/8/8/8/3k4/8/4K3", WHITE, "e1", "e2", "Message", "Your king is in danger !"},
    {"KingOntoSquareAPawnAttacks", "4k3/8/8/8/8/3p4/8/4K3", WHITE, "e1", "e2", "Message", "Your king is in danger !"},
    {"KingTakesPawnProtectedPiece", "4k3/8/8/8/8/3p4/4n3/4K3", WHITE, "e1", "e2", "Message",
     "Your king is in danger !"},
    {"EnPassantUncoversRank", "8/8/8/KPp4r/8/8/8/7k", WHITE, "b5", "c6", "Message", "Your king is in danger !", NONE,
     "c6"},
    // Giveaway
    {"GiveawayCaptureMissed", "4k3/8/8/3p4/4P3/8/8/4K3", WHITE, "e4", "e5", "Message", "Invalid Give-Away move!",
     GIVEAWAY},
    {"GiveawayEnPassantIsNoCapture", "4k3/8/8/3pP3/8/7p/8/6N1", WHITE, "e5", "d6", "Message",
     "Invalid Give-Away move!", GIVEAWAY, "d6"},
};

// A legal user move and the list text it must produce. The after field is the whole board field
// once the move is done.
struct TextCase {
    const char* name;
    const char* fen;
    uint32_t side;
    unsigned number;       // the move's number: the mover's count before it is number - 1
    const char* from;
    const char* to;
    const char* text;      // as the list shows it: "<number>.<move>"
    const char* after;     // the board afterwards
    const char* enPassant = nullptr;
    const char* pick = nullptr;      // promotion entry; none: the dialog is cancelled
    // The named cell holds code 7 before the move.
    const char* sevenAt = nullptr;   // a cell holding code 7
};
inline void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Piece letter and from square, then ":" for a capture (en passant included) or "-" otherwise.
// After that come the promotion letter, then "+", "++" for double check or "#" for mate. Castling
// is written "O-O" or "O-O-O". For example, CaptureWithCheck, bishop c4 takes f7 as move 12 and
// checks e8, gives "12.Bc4:f7+". PromotionCaptureCheck has no pick, so its dialog is cancelled and
// the board afterwards shows a queen on d8. OntoCodeSeven expects the same text and board as a
// plain move to an empty e4.
inline const TextCase texts[] = {
    {"PawnAdvance", START, WHITE, 1, "e2", "e4", "1.e2-e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"},
    {"KnightThirdMove", START, WHITE, 3, "g1", "f3", "3.Ng1-f3", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R"},
    {"WhiteEnPassant", "4k3/8/8/3pP3/8/8/8/4K3", WHITE, 1, "e5", "d6", "1.e5:d6", "4k3/8/3P4/8/8/8/8/4K3", "d6"},
    {"BlackEnPassant", "4k3/8/8/8/3pP3/8/8/4K3", BLACK, 7, "d4", "e3", "7.d4:e3", "4k3/8/8/8/8/4p3/8/4K3", "e3"},
    {"CaptureWithCheck", "4k3/5p2/8/8/2B5/8/8/4K3", WHITE, 12, "c4", "f7", "12.Bc4:f7+", "4k3/5B2/8/8/8/8/8/4K3"},
    {"PromotionCaptureCheck", "3r3k/4P3/8/8/8/8/8/4K3", WHITE, 30, "e7", "d8", "30.e7:d8Q+", "3Q3k/8/8/8/8/8/8/4K3"},
    {"KnightPromotion", "7k/4P3/8/8/8/8/8/4K3", WHITE, 1, "e7", "e8", "1.e7-e8K", "4N2k/8/8/8/8/8/8/4K3", nullptr,
     "Knight"},
    {"BlackRookPromotion", "4k3/8/8/8/8/8/p7/4K3", BLACK, 2, "a2", "a1", "2.a2-a1R+", "4k3/8/8/8/8/8/8/r3K3", nullptr,
     "Root"},
    {"PawnAlreadyOnFarRank", "P7/8/4k3/8/8/8/8/4K3", WHITE, 1, "e1", "d1", "1.Ke1-d1Q", "Q7/8/4k3/8/8/8/8/3K4"},
    {"ShortCastlingWithCheck", "5k2/8/8/8/8/8/8/4K2R", WHITE, 1, "e1", "g1", "1.O-O", "5k2/8/8/8/8/8/8/5RK1"},
    {"BlackLongCastlingWithCheck", "r3k3/8/8/8/8/8/8/3K4", BLACK, 4, "e8", "c8", "4.O-O-O", "2kr4/8/8/8/8/8/8/3K4"},
    {"OntoCodeSeven", "4k3/8/8/8/8/8/4P3/4K3", WHITE, 1, "e2", "e4", "1.e2-e4", "4k3/8/8/8/4P3/8/8/4K3", nullptr,
     nullptr, "e4"},
    {"DoubleCheck", "4k3/8/8/8/4N3/8/8/4R1K1", WHITE, 1, "e4", "f6", "1.Ne4-f6++", "4k3/8/5N2/8/8/8/8/4R1K1"},
    {"Mate", "6k1/5ppp/8/8/8/8/8/R5K1", WHITE, 1, "a1", "a8", "1.Ra1-a8#", "R5k1/5ppp/8/8/8/8/8/6K1"},
    // the only answer to this check is the en passant capture the move allows
    {"CheckOnlyEnPassantAnswers", "3R4/8/8/2N1k3/4p3/8/3P4/K4R2", WHITE, 1, "d2", "d4", "1.d2-d4+",
     "3R4/8/8/2N1k3/3Pp3/8/8/K4R2"},
};

// last holds the king's from and to as row, column pairs counted from zero, so {0, 4, 0, 6} is e1
// to g1. queenSide is 1 for the long castling.
struct CastleCase {
    const char* name;
    const char* fen;
    uint32_t side;
    const char* to;
    const char* after;
    int32_t last[4];
    uint32_t queenSide;
};
inline void PrintTo(const CastleCase& c, std::ostream* os) { *os << c.name; }

// The rook lands beside the king on its inner side: f-file for short, d-file for long. The last
// case shows the pawn on a2 attacking b1 does not stop a long castling, since only the rook
// crosses b1.
inline const CastleCase castles[] = {
    {"WhiteShort", CASTLE, WHITE, "g1", "r3k2r/8/8/8/8/8/8/R4RK1", {0, 4, 0, 6}, 0},
    {"WhiteLong", CASTLE, WHITE, "c1", "r3k2r/8/8/8/8/8/8/2KR3R", {0, 4, 0, 2}, 1},
    {"BlackShort", CASTLE, BLACK, "g8", "r4rk1/8/8/8/8/8/8/R3K2R", {7, 4, 7, 6}, 0},
    {"BlackLong", CASTLE, BLACK, "c8", "2kr3r/8/8/8/8/8/8/R3K2R", {7, 4, 7, 2}, 1},
    // the rook's path square may be attacked; only the king's squares count
    {"LongWithB1AttackedByPawn", "r3k2r/8/8/8/8/8/p7/R3K2R", WHITE, "c1", "r3k2r/8/8/8/8/8/p7/2KR3R", {0, 4, 0, 2}, 1},
};

// The position and flags of a refusal case, with its move in moveFrom and moveTo.
inline void SetUpRefusal(const Refusal& r) {
    // The board comes first, and then the flags that decide which rule check is reached.
    SetBoardFromFen(r.fen);
    GameState.inGame = 1;
    GameState.sideToMove = r.own;
    GameState.ownSide = r.own;
    // Each flag is assigned whether or not its bit is set, so a clear bit writes 0 rather than
    // keeping what the field held before.
    GameState.giveaway = (r.setup & GIVEAWAY) ? 1 : 0;
    GameState.kingMoved = (r.setup & KING_MOVED) ? 1 : 0;
    GameState.rookMovedCol0 = (r.setup & ROOK0_MOVED) ? 1 : 0;
    GameState.rookMovedCol7 = (r.setup & ROOK7_MOVED) ? 1 : 0;
    if (r.setup & PEER_TURN) GameState.sideToMove = OtherSide(r.own);
    // The en passant square is written only when the case names one.
    if (r.enPassant) GameState.enPassant = Sq(r.enPassant);
    // The move goes last into moveFrom and moveTo, which the caller then plays as the user's move.
    GameState.moveFrom = Sq(r.from);
    GameState.moveTo = Sq(r.to);
}

}  // namespace move_cases
