#include "support/test_support.h"

#include <cctype>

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
