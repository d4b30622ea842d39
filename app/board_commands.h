// The position commands of the "Chessboard" menu: FEN to and from the
// clipboard, and the coordinates at the board's edge.
#pragma once

constexpr int CMD_EXPORT_PGN = 400;
constexpr int CMD_IMPORT_PGN = 401;
constexpr int CMD_COPY_FEN = 402;
constexpr int CMD_PASTE_FEN = 403;
constexpr int CMD_SHOW_COORDINATES = 404;

void CopyPositionFen();
// Edit mode only: the board, side to move, castling flags and en passant
// square from the clipboard's FEN; a bad FEN changes nothing.
void PastePositionFen();
void ToggleCoordinates();
