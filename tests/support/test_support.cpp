/*
 * Converts between a FEN piece field and GameState.board in both directions, so tests can set up a
 * position and compare boards as text.
 */
#include "support/test_support.h"

#include <cctype>

// Clears every cell first, then reads rank 8 down to rank 1. A digit skips that many files, and a
// letter gives codes 1 to 6, plus 7 when lowercase. Reading stops at the first space. Squares past
// rank 1 or file h are dropped.
void SetBoardFromFen(const std::string& placement) {
    for (int i = 0; i < BOARD_CELLS; ++i) GameState.board[i] = 0;
    int row = 7, col = 0;
    for (char c : placement) {
        if (c == ' ') break;
        if (c == '/') {
            --row;
            col = 0;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            col += c - '0';
            continue;
        }
        int code = 0;
        switch (std::tolower(static_cast<unsigned char>(c))) {
        case 'p': code = 1; break;
        case 'n': code = 2; break;
        case 'b': code = 3; break;
        case 'r': code = 4; break;
        case 'q': code = 5; break;
        case 'k': code = 6; break;
        }
        if (std::islower(static_cast<unsigned char>(c))) code += 7;
        if (row >= 0 && col < 8) GameState.board[CellIndex(row, col)] = code;
        ++col;
    }
}

// Runs of empty cells are written as one digit before the next piece or at the end of the rank.
// For example, an empty rank gives "8", and no '/' follows rank 1.
std::string BoardFen() {
    static const char letters[] = "?PNBRQK?pnbrqk";
    std::string out;
    for (int r = 7; r >= 0; --r) {
        int empty = 0;
        for (int c = 0; c < 8; ++c) {
            const int32_t code = GameState.board[CellIndex(r, c)];
            if (code == 0) {
                ++empty;
                continue;
            }
            if (empty) out += static_cast<char>('0' + empty);
            empty = 0;
            out += (code > 0 && code < 14) ? letters[code] : '!';
        }
        if (empty) out += static_cast<char>('0' + empty);
        if (r) out += '/';
    }
    return out;
}
