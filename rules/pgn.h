// PGN: standard algebraic notation, reading the first game of a PGN text and
// replaying it with this program's rules, and writing a game as PGN.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rules/fen.h"

struct PlyMove {
    Square from;
    Square to;
    int32_t promotion = 0;   // the new piece's code, 0 when none
};

// Every legal move of the side to move.
std::vector<PlyMove> LegalMoves(const ChessPosition& position);
// The position after a legal move: castling rook, en passant victim,
// promotion, castling rights, en passant square and counters.
ChessPosition AfterMove(const ChessPosition& position, const PlyMove& move);
// The check state (CheckState) of the side to move, as the move list marks it.
int CheckStateOf(const ChessPosition& position);

// "Nbd7", "exd6", "e8=N+", "O-O-O", "Qh4#".
std::string MoveToSan(const ChessPosition& position, const PlyMove& move);
// This program's own move text without its number: "e2-e4", "e7:d8Q+", "O-O".
std::string ProgramMoveText(const ChessPosition& position, const PlyMove& move);
// Reads a move of the move list back; false when it is no legal move here.
bool ParseProgramMoveText(const ChessPosition& position, const std::string& text, PlyMove& move);

struct PgnImport {
    bool ok = false;
    std::string error;   // what the box says when !ok
    ChessPosition start;
    ChessPosition final;
    std::vector<PlyMove> moves;
    std::vector<std::string> programTexts;   // one per move, as ProgramMoveText
    std::vector<std::pair<std::string, std::string>> tags;
};
// The first game of the text, its main line replayed from the FEN tag or
// the initial position. Comments, NAGs and variations are skipped.
PgnImport ImportPgn(const std::string& text);

struct PgnTags {
    std::string date = "????.??.??";
    std::string white = "White";
    std::string black = "Black";
    std::string result = "*";
};
// Export format: the seven tag roster, SetUp and FEN for another start, SAN
// move text in lines of at most 80 characters, the result at the end.
std::string WritePgn(const ChessPosition& start, const std::vector<PlyMove>& moves, const PgnTags& tags);

// The game record beside the move list: where the game began and how it ended.
void RecordGameStart();                          // from GameState, as a game begins
void SetGameStart(const ChessPosition& start);   // an imported game
void ForgetGameStart();                          // a loaded game: the start is not known
bool GameStartKnown(ChessPosition* start);
void SetGameResult(const char* result);          // "1-0", "0-1", "1/2-1/2"; "*" while open
const char* GameResult();
