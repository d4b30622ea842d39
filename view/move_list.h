// The move list beside the board: rows of "#", the white move and the black move.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using MoveListRowTexts = std::vector<std::array<std::string, 3>>;

// columnSelector MOVE_COLUMN_WHITE or MOVE_COLUMN_BLACK; the number before
// the point in `text` picks the row.
void AddMoveToList(int columnSelector, const char* text);
MoveListRowTexts MoveListRows();
void ShowMoveListRows(const MoveListRowTexts& rows);
// The rules' undo point for a move about to be applied, with the list as it
// stands.
void SaveUndoPointWithList(uint32_t mover);
// Take-back: the board and counters of the undo point, the list rows it
// kept, and a repaint; false when there is no undo point.
bool TakeBackLastMove();
