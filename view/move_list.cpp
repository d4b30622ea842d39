// The move list widget: the rows a move adds, and the rows a take-back puts back.
#include "view/move_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "rules/history.h"
#include "rules/rules.h"

void AddMoveToList(int columnSelector, const char* text) {
    int column;
    if (columnSelector == MOVE_COLUMN_WHITE) column = 1;
    else if (columnSelector == MOVE_COLUMN_BLACK) column = 2;
    else return;
    if (!text) return;
    const char* dot = strchr(text, '.');
    if (!dot) return;
    // The number before the point picks the row; a move past the last row
    // opens a new one, numbered by its position.
    char digits[16] = {};
    const size_t len = static_cast<size_t>(dot - text);
    // This rejects an empty number and one of 16 or more digits, so the copy always leaves a
    // terminating zero in digits.
    if (len == 0 || len >= sizeof digits) return;
    memcpy(digits, text, len);
    for (size_t i = 0; i < len; ++i)
        if (digits[i] < '0' || digits[i] > '9') return;
    const unsigned long n = strtoul(digits, nullptr, 10);
    // "0." is dropped because it would select row -1.
    if (n == 0) return;

    const int count = MoveListRowCount();
    int row;
    // A number past the last row appends one row labelled count+1, not n: with 3 rows, "7.Nf3"
    // inserts row index 3 labelled "4" and writes "Nf3" into it.
    if (n > static_cast<unsigned long>(count)) {
        char number[16];
        snprintf(number, sizeof number, "%u", static_cast<unsigned>(count + 1));
        MoveListInsertRow(count, number);
        row = count;
    } else {
        row = static_cast<int>(n) - 1;
    }
    MoveListSetCell(row, column, dot + 1);
    MoveListScrollToBottom();
}

MoveListRowTexts MoveListRows() {
    // The max keeps a negative count from the widget from turning into a huge vector size.
    MoveListRowTexts rows(static_cast<size_t>(std::max(0, MoveListRowCount())));
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 3; ++c) rows[r][static_cast<size_t>(c)] = MoveListCell(static_cast<int>(r), c);
    return rows;
}

void ShowMoveListRows(const MoveListRowTexts& rows) {
    MoveListClear();
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        MoveListInsertRow(static_cast<int>(r), row[0].c_str());
        MoveListSetCell(static_cast<int>(r), 1, row[1].c_str());
        MoveListSetCell(static_cast<int>(r), 2, row[2].c_str());
    }
    MoveListScrollToBottom();
}

// The snapshot goes into LastMoveUndo after SaveUndoPoint, so it should be taken before the move's
// own row is added.
void SaveUndoPointWithList(uint32_t mover) {
    SaveUndoPoint(mover);
    LastMoveUndo.moveList = MoveListRows();
}

bool TakeBackLastMove() {
    if (!UndoLastMove()) return false;
    // The rows are put back only once UndoLastMove has succeeded, so a failed take-back leaves the
    // list untouched.
    ShowMoveListRows(LastMoveUndo.moveList);
    RepaintMainWindow();
    return true;
}
