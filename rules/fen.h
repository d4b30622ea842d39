// Positions as FEN text: reading, writing, and the position record that the
// PGN replay works on.
#pragma once

#include <cstdint>
#include <string>

#include "rules/game_state.h"

struct ChessPosition {
    int32_t board[BOARD_CELLS] = {};   // the GameState layout; the spare row and column stay 0
    uint32_t sideToMove = WHITE;
    bool castle[2][2] = {};            // [side][0 king side, 1 queen side]
    Square enPassant;                  // the square passed over, or none
    uint32_t halfmoveClock = 0;
    uint32_t fullmoveNumber = 1;
};

ChessPosition InitialPosition();
// False with a short English reason when the text is no usable position.
bool ParseFen(const std::string& text, ChessPosition& position, std::string& error);
std::string WriteFen(const ChessPosition& position);

// The running game's position. This PC only knows its own castling flags;
// the other side's rights are read from its king and rooks on their squares.
ChessPosition PositionFromGame();
// The pasted position onto the board: the 64 squares, side to move, the own
// side's castling flags and the en passant square.
void SetGameFromPosition(const ChessPosition& position);

bool SamePlacement(const ChessPosition& a, const ChessPosition& b);
