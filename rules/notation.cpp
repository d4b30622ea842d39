// Move texts. Both PCs build the same text from the same board, so no text
// ever travels over the connection.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rules/rules.h"

void SquareName(char* buffer, int row, int col) {
    buffer[0] = static_cast<char>('a' + col);
    buffer[1] = static_cast<char>('1' + row);
    buffer[2] = 0;
}

void PieceLetter(char* buffer, int row, int col) {
    static const char letters[7] = {0, 0, 'N', 'B', 'R', 'Q', 'K'};
    const int kind = KindOfCode(GameState.board[CellIndex(row, col)]);
    if (kind < 2) return;   // pawn or empty: the buffer keeps what it had
    buffer[0] = letters[kind];
    buffer[1] = 0;
}

const char* CheckMark(int checkState) {
    switch (checkState) {
    case CHECK_SINGLE: return "+";
    case CHECK_DOUBLE: return "++";
    case CHECK_MATE: return "#";
    default: return "";
    }
}

const char* PromotionLetter(int32_t code) {
    switch (KindOfCode(code)) {
    case 2: return "K";   // a knight: the letter N is not used for promotions
    case 3: return "B";
    case 4: return "R";
    case 5: return "Q";
    default: return "";
    }
}

void WriteMoveText(char* buffer, size_t size, uint32_t number, Square from, Square to) {
    if (size == 0) return;
    char letter[2] = {};
    PieceLetter(letter, from.row, from.col);
    char fromName[3], toName[3];
    SquareName(fromName, from.row, from.col);
    SquareName(toName, to.row, to.col);
    const char* separator = SideAt(to.row, to.col) == -1 ? "-" : ":";
    snprintf(buffer, size, "%u.%s%s%s%s", number, letter, fromName, separator, toName);
}
