// FEN: six fields, placement from rank 8 down, files a to h.
#include "rules/fen.h"

#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

#include "rules/rules.h"

namespace {

// Index equals piece code: a space for EMPTY at 0 and for NO_PIECE_7 at 7, white letters at 1..6,
// black at 8..13.
const char pieceLetters[] = " PNBRQK pnbrqk";

int32_t CodeOfLetter(char c) {
    const char* p = strchr(pieceLetters, c);
    // The NUL terminator, a space and letters missing from the table all come back EMPTY, which
    // ParseFen reports as an unknown letter; e.g. 'n' is at index 9, B_KNIGHT.
    if (c == ' ' || c == 0 || p == nullptr || c == pieceLetters[7]) return EMPTY;
    return static_cast<int32_t>(p - pieceLetters);
}

int32_t At(const ChessPosition& p, int row, int col) { return p.board[CellIndex(row, col)]; }

bool HasCastlingPieces(const ChessPosition& p, uint32_t side, int wing) {
    // Only the placement is checked: king on column 4 of its home row, rook on column 7 for wing 0
    // or column 0 for wing 1.
    const int row = side == WHITE ? 0 : 7;
    const int32_t king = side == WHITE ? W_KING : B_KING;
    const int32_t rook = side == WHITE ? W_ROOK : B_ROOK;
    return At(p, row, 4) == king && At(p, row, wing == 0 ? 7 : 0) == rook;
}

bool ReadNumber(const std::string& field, uint32_t& value) {
    // At most six digits, so the value fits in 32 bits; a sign, an empty field or any other
    // character fails, leaving value partly written.
    if (field.empty() || field.size() > 6) return false;
    value = 0;
    for (char c : field) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return true;
}

// Any side that is not to move but stands in check makes no position.
bool SideNotToMoveInCheck(const ChessPosition& p) {
    // GameState is borrowed whole: the board is loaded and giveaway switched off so KingDanger
    // does not answer no check; the saved copy then puts everything back.
    const GameStateRecord saved = GameState;
    std::memcpy(GameState.board, p.board, sizeof p.board);
    GameState.giveaway = 0;
    const bool inCheck = KingDanger(OtherSide(p.sideToMove), true) != 0;
    GameState = saved;
    return inCheck;
}

}  // namespace

ChessPosition InitialPosition() {
    ChessPosition p;
    std::string error;
    // The fixed start text always parses, so the error is ignored.
    ParseFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", p, error);
    return p;
}

bool ParseFen(const std::string& text, ChessPosition& position, std::string& error) {
    std::istringstream in(text);
    std::vector<std::string> fields;
    // Fields are split on any whitespace; fields 3 to 6 may be missing and then keep the defaults
    // of ChessPosition.
    for (std::string f; in >> f;) fields.push_back(f);
    if (fields.empty()) {
        error = "There is no FEN text.";
        return false;
    }
    if (fields.size() < 2 || fields.size() > 6) {
        error = "A FEN has a placement, the side to move and up to four more fields.";
        return false;
    }
    ChessPosition p;
    int row = 7, col = 0, kings[2] = {0, 0};
    for (char c : fields[0]) {
        if (c == '/') {
            // A '/' is valid only after exactly 8 squares and while a lower rank remains.
            if (col != 8 || row == 0) {
                error = "Rank " + std::to_string(row + 1) + " does not hold 8 squares.";
                return false;
            }
            --row;
            col = 0;
        } else if (c >= '1' && c <= '9') {
            col += c - '0';
            // The break leaves col above 8, so the test after the loop reports the overfull rank;
            // e.g. "9" gives col 9. A '0' is not a digit here and fails as a piece letter.
            if (col > 8) break;
        } else {
            const int32_t code = CodeOfLetter(c);
            if (code == EMPTY) {
                error = std::string("Unknown piece letter '") + c + "'.";
                return false;
            }
            if (col >= 8) {
                // A piece after the eighth square forces the same overfull report.
                col = 9;
                break;
            }
            if (KindOfCode(code) == 1 && (row == 0 || row == 7)) {
                error = "A pawn stands on the first or last rank.";
                return false;
            }
            if (KindOfCode(code) == 6) ++kings[SideOfCode(code)];
            p.board[CellIndex(row, col++)] = code;
        }
    }
    // The placement must end exactly at rank 1 after 8 squares; "8/8" stops on row 6 and is
    // refused.
    if (col != 8 || row != 0) {
        error = col > 8 ? "Rank " + std::to_string(row + 1) + " holds more than 8 squares."
                        : "The placement needs 8 ranks of 8 squares.";
        return false;
    }
    if (kings[0] != 1 || kings[1] != 1) {
        error = "Each side needs exactly one king.";
        return false;
    }
    if (fields[1] != "w" && fields[1] != "b") {
        error = "The side to move must be w or b.";
        return false;
    }
    p.sideToMove = fields[1] == "w" ? WHITE : BLACK;

    const std::string castling = fields.size() > 2 ? fields[2] : "-";
    if (castling != "-") {
        // Repeated letters such as "KK" pass and just set the same right twice.
        if (castling.find_first_not_of("KQkq") != std::string::npos) {
            error = "The castling field may hold only K, Q, k, q or -.";
            return false;
        }
        for (char c : castling) {
            const uint32_t side = std::isupper(static_cast<unsigned char>(c)) ? WHITE : BLACK;
            const int wing = (c == 'K' || c == 'k') ? 0 : 1;
            if (!HasCastlingPieces(p, side, wing)) {
                error = std::string("Castling right ") + c + " needs the king and the rook on their squares.";
                return false;
            }
            p.castle[side][wing] = true;
        }
    }

    const std::string ep = fields.size() > 3 ? fields[3] : "-";
    if (ep != "-") {
        const int epRow = p.sideToMove == WHITE ? 5 : 2;
        // White to move needs the square on row 5 (rank 6), black on row 2 (rank 3); e.g. "e6"
        // with white to move gives row 5, column 4.
        const bool named = ep.size() == 2 && ep[0] >= 'a' && ep[0] <= 'h' && ep[1] == '1' + epRow;
        // Column 0 only keeps the board reads in range; an unnamed square is refused by the test
        // below.
        const int col = named ? ep[0] - 'a' : 0;
        const int pawnRow = p.sideToMove == WHITE ? 4 : 3;
        const int32_t pawn = p.sideToMove == WHITE ? B_PAWN : W_PAWN;
        // The black pawn must stand on e5 and e6 must be empty for "e6" to follow a double step.
        if (!named || At(p, pawnRow, col) != pawn || At(p, epRow, col) != EMPTY) {
            error = "The en passant square " + ep + " does not follow a pawn's double step.";
            return false;
        }
        p.enPassant = Square{epRow, col};
    }
    if ((fields.size() > 4 && !ReadNumber(fields[4], p.halfmoveClock)) ||
        (fields.size() > 5 && (!ReadNumber(fields[5], p.fullmoveNumber) || p.fullmoveNumber == 0))) {
        error = "The move counters must be numbers.";
        return false;
    }
    // Run last, on the complete position, since it needs the side to move.
    if (SideNotToMoveInCheck(p)) {
        error = "The side that is not to move is in check.";
        return false;
    }
    // The caller's position changes only on success.
    position = p;
    return true;
}

std::string WriteFen(const ChessPosition& p) {
    std::string out;
    for (int row = 7; row >= 0; --row) {
        int empty = 0;
        for (int col = 0; col < 8; ++col) {
            const int32_t code = At(p, row, col);
            // Codes 0, 7 and anything outside 0..13 are written as empty squares.
            if (SideOfCode(code) == -1 || code < 0 || code > B_KING) {
                ++empty;
                continue;
            }
            // A run never exceeds 8, so one digit suffices; a lone king on e1 gives "4K3".
            if (empty) out += static_cast<char>('0' + empty);
            empty = 0;
            out += pieceLetters[code];
        }
        if (empty) out += static_cast<char>('0' + empty);
        if (row) out += '/';
    }
    out += p.sideToMove == WHITE ? " w " : " b ";
    std::string castling;
    if (p.castle[WHITE][0]) castling += 'K';
    if (p.castle[WHITE][1]) castling += 'Q';
    if (p.castle[BLACK][0]) castling += 'k';
    if (p.castle[BLACK][1]) castling += 'q';
    out += castling.empty() ? "-" : castling;
    out += ' ';
    // NO_SQUARE is off the board and so writes '-'; row 5 column 4 writes "e6".
    if (OnBoard(p.enPassant.row, p.enPassant.col)) {
        out += static_cast<char>('a' + p.enPassant.col);
        out += static_cast<char>('1' + p.enPassant.row);
    } else {
        out += '-';
    }
    out += ' ' + std::to_string(p.halfmoveClock) + ' ' + std::to_string(p.fullmoveNumber);
    return out;
}

ChessPosition PositionFromGame() {
    ChessPosition p;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            const int32_t code = GameState.board[CellIndex(row, col)];
            // Unknown codes become EMPTY so WriteFen and SamePlacement see a clean board.
            p.board[CellIndex(row, col)] = SideOfCode(code) == -1 || code > B_KING ? EMPTY : code;
        }
    p.sideToMove = GameState.sideToMove == BLACK ? BLACK : WHITE;
    for (uint32_t side : {WHITE, BLACK})
        for (int wing = 0; wing < 2; ++wing) {
            bool right = HasCastlingPieces(p, side, wing);
            // The other side's rights rest on placement alone; the own side also needs its king
            // and that rook never to have moved.
            if (side == GameState.ownSide)
                right = right && !GameState.kingMoved && !(wing == 0 ? GameState.rookMovedCol7 : GameState.rookMovedCol0);
            p.castle[side][wing] = right;
        }
    const Square ep = GameState.enPassant;
    const int epRow = p.sideToMove == WHITE ? 5 : 2;
    const int32_t pawn = p.sideToMove == WHITE ? B_PAWN : W_PAWN;
    // The en passant square is kept only when a pawn that just double-stepped stands beyond it.
    if (ep.row == epRow && ep.col >= 0 && ep.col < 8 && At(p, ep.row, ep.col) == EMPTY &&
        At(p, p.sideToMove == WHITE ? 4 : 3, ep.col) == pawn)
        p.enPassant = ep;
    const uint32_t moved = GameState.whiteMoveCount;
    // After 1.e4 whiteMoveCount is 1 with black to move, giving 1; after 1...e5 white is to move,
    // giving 2. The halfmove clock stays 0.
    p.fullmoveNumber = p.sideToMove == WHITE ? moved + 1 : (moved == 0 ? 1 : moved);
    return p;
}

void SetGameFromPosition(const ChessPosition& p) {
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) GameState.board[CellIndex(row, col)] = At(p, row, col);
    GameState.sideToMove = p.sideToMove;
    const uint32_t own = GameState.ownSide == BLACK ? BLACK : WHITE;
    // The king counts as moved only when both own rights are gone; white with only K leaves
    // rookMovedCol0 set and the other two flags clear.
    GameState.kingMoved = !p.castle[own][0] && !p.castle[own][1];
    GameState.rookMovedCol7 = !p.castle[own][0];
    GameState.rookMovedCol0 = !p.castle[own][1];
    GameState.enPassant = p.enPassant;
}

bool SamePlacement(const ChessPosition& a, const ChessPosition& b) {
    // All 81 cells are compared, including the spare ones, which are 0 in every ChessPosition.
    return std::memcmp(a.board, b.board, sizeof a.board) == 0;
}
