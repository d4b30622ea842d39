// Standard algebraic notation and PGN games, replayed with the move probes of
// this program's rules on a borrowed GameState.
#include "rules/pgn.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "rules/rules.h"

namespace {

constexpr size_t MAX_PLIES = 19998;   // the move list holds at most 10000 rows

// At reads the piece code on a square of a ChessPosition, and Same compares two squares by row and
// column.
int32_t At(const ChessPosition& p, Square s) { return p.board[CellIndex(s.row, s.col)]; }
bool Same(Square a, Square b) { return a.row == b.row && a.col == b.col; }

// GameState holds the position for the probes while this lives; everything
// is put back afterwards.
class BorrowedState {
public:
    // The whole GameState is saved first, then overlaid with the position. Its single set of
    // castling flags is filled from the side to move's rights, since castle[side][0] is the column
    // 7 side and castle[side][1] is the column 0 side, as AfterMove also treats them.
    explicit BorrowedState(const ChessPosition& p) : saved_(GameState) {
        std::memcpy(GameState.board, p.board, sizeof p.board);
        const uint32_t side = p.sideToMove;
        GameState.sideToMove = side;
        GameState.enPassant = p.enPassant;
        GameState.giveaway = 0;
        GameState.kingMoved = !p.castle[side][0] && !p.castle[side][1];
        GameState.rookMovedCol7 = !p.castle[side][0];
        GameState.rookMovedCol0 = !p.castle[side][1];
    }
    // Because the destructor puts GameState back, every return path out of Generate and
    // CheckStateOf leaves it as before. Copying is deleted so the saved state is put back exactly
    // once.
    ~BorrowedState() { GameState = saved_; }
    BorrowedState(const BorrowedState&) = delete;
    BorrowedState& operator=(const BorrowedState&) = delete;

private:
    GameStateRecord saved_;
};

// In a legal move, the king on column 4 moving two columns can only be castling, as in e1 to g1.
bool IsCastling(const ChessPosition& p, const PlyMove& m) {
    return KindOfCode(At(p, m.from)) == 6 && m.from.col == 4 && std::abs(m.to.col - m.from.col) == 2;
}

// In a legal move, a pawn changing column onto an empty square can only be an en passant capture.
bool IsEnPassant(const ChessPosition& p, const PlyMove& m) {
    return KindOfCode(At(p, m.from)) == 1 && m.from.col != m.to.col && At(p, m.to) == EMPTY;
}

// Legal moves, optionally only those onto one square.
std::vector<PlyMove> Generate(const ChessPosition& p, Square onlyTo) {
    // Each piece of the side to move is tried against every square, or only against onlyTo when
    // one is given. Each pair is written to GameState.moveFrom and moveTo and offered to
    // AttemptMove, and a pair it refuses is dropped. So a full call makes at most 64 by 64 probes,
    // and GameState is put back when borrow goes out of scope.
    std::vector<PlyMove> moves;
    BorrowedState borrow(p);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const int32_t code = p.board[CellIndex(r, c)];
            if (SideOfCode(code) != static_cast<int>(p.sideToMove)) continue;
            for (int tr = 0; tr < 8; ++tr)
                for (int tc = 0; tc < 8; ++tc) {
                    if (!IsNoSquare(onlyTo) && (onlyTo.row != tr || onlyTo.col != tc)) continue;
                    GameState.moveFrom = Square{r, c};
                    GameState.moveTo = Square{tr, tc};
                    if (!AttemptMove(true, true)) continue;
                    // A pawn reaching row 0 or 7 becomes four moves, with codes base plus kind in
                    // queen, rook, bishop, knight order. For example, a black queen gets 7 + 5 =
                    // 12.
                    if (KindOfCode(code) == 1 && (tr == 0 || tr == 7)) {
                        const int32_t base = p.sideToMove == WHITE ? 0 : 7;
                        for (int32_t kind : {5, 4, 3, 2}) moves.push_back({Square{r, c}, Square{tr, tc}, base + kind});
                    } else {
                        moves.push_back({Square{r, c}, Square{tr, tc}, 0});
                    }
                }
        }
    return moves;
}

// Row 0, column 0 gives "a1".
std::string SquareText(Square s) {
    char name[3];
    SquareName(name, s.row, s.col);
    return name;
}

// Pawns, empty squares and kinds outside 0 to 6 all give an empty letter, which is why SAN pawn
// moves start with a square or a file.
const char* SanLetter(int kind) {
    static const char* const letters[7] = {"", "", "N", "B", "R", "Q", "K"};
    return kind >= 0 && kind <= 6 ? letters[kind] : "";
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::vector<PlyMove> LegalMoves(const ChessPosition& position) { return Generate(position, NO_SQUARE); }

// Whether the move captures, and the castling and en passant tests, are all judged on the position
// before any square is changed.
ChessPosition AfterMove(const ChessPosition& position, const PlyMove& m) {
    ChessPosition p = position;
    const int32_t code = At(p, m.from);
    const int kind = KindOfCode(code);
    const uint32_t side = p.sideToMove;
    const bool capture = At(p, m.to) != EMPTY || IsEnPassant(position, m);
    // The pawn taken en passant stands on the mover's row and the target's column. For example, e5
    // to d6 empties d5.
    if (IsEnPassant(position, m)) p.board[CellIndex(m.from.row, m.to.col)] = EMPTY;
    if (IsCastling(position, m)) {
        const bool queenSide = m.to.col == 2;
        const int r = m.from.row;
        // Queen side castling moves the column 0 rook to column 3, and king side castling moves
        // the column 7 rook to column 5.
        p.board[CellIndex(r, queenSide ? 3 : 5)] = p.board[CellIndex(r, queenSide ? 0 : 7)];
        p.board[CellIndex(r, queenSide ? 0 : 7)] = EMPTY;
    }
    p.board[CellIndex(m.to.row, m.to.col)] = m.promotion ? m.promotion : code;
    p.board[CellIndex(m.from.row, m.from.col)] = EMPTY;

    // A king move ends both rights of its side. The loop below clears the right of any corner a
    // move leaves or reaches, so a captured rook also ends it.
    if (kind == 6) p.castle[side][0] = p.castle[side][1] = false;
    // a rook leaving its corner, or anything arriving there, ends that right
    for (Square s : {m.from, m.to})
        for (uint32_t owner : {WHITE, BLACK})
            if (s.row == (owner == WHITE ? 0 : 7)) {
                if (s.col == 7) p.castle[owner][0] = false;
                if (s.col == 0) p.castle[owner][1] = false;
            }

    p.enPassant = NO_SQUARE;
    // Only a two-row pawn push sets the en passant square, on the row between. For example, e2 to
    // e4 gives e3 (row 2).
    if (kind == 1 && std::abs(m.to.row - m.from.row) == 2) p.enPassant = Square{(m.from.row + m.to.row) / 2, m.from.col};
    // The halfmove clock goes back to 0 on any pawn move or capture, and counts up otherwise. The
    // fullmove number grows after Black's move.
    p.halfmoveClock = (kind == 1 || capture) ? 0 : p.halfmoveClock + 1;
    if (side == BLACK) ++p.fullmoveNumber;
    p.sideToMove = OtherSide(side);
    return p;
}

// This asks KingDanger about the side to move while the position is on loan. The result is
// compared with CHECK_NONE and CHECK_MATE by the move texts.
int CheckStateOf(const ChessPosition& position) {
    BorrowedState borrow(position);
    return KingDanger(position.sideToMove, false);
}

std::string MoveToSan(const ChessPosition& p, const PlyMove& m) {
    std::string san;
    const int kind = KindOfCode(At(p, m.from));
    if (IsCastling(p, m)) {
        san = m.to.col == 2 ? "O-O-O" : "O-O";
    } else {
        const bool capture = At(p, m.to) != EMPTY || IsEnPassant(p, m);
        if (kind == 1) {
            // A capturing pawn is named by its file, as in "exd5".
            if (capture) san += static_cast<char>('a' + m.from.col);
        } else {
            san += SanLetter(kind);
            // Rivals are other pieces of the same kind that can also reach m.to. The file is added
            // when there is any rival and either none shares the file or one shares the rank; the
            // rank is added when one shares the file. Knights on b1 and f3 going to d2 give
            // "Nbd2", and rooks on a1 and a5 going to a3 give "R1a3".
            bool rival = false, sameFile = false, sameRank = false;
            for (const PlyMove& o : Generate(p, m.to)) {
                if (Same(o.from, m.from) || KindOfCode(At(p, o.from)) != kind) continue;
                rival = true;
                sameFile = sameFile || o.from.col == m.from.col;
                sameRank = sameRank || o.from.row == m.from.row;
            }
            if (rival && (!sameFile || sameRank)) san += static_cast<char>('a' + m.from.col);
            if (rival && sameFile) san += static_cast<char>('1' + m.from.row);
        }
        if (capture) san += 'x';
        san += SquareText(m.to);
        if (m.promotion) san += std::string("=") + SanLetter(KindOfCode(m.promotion));
    }
    // The mark comes from the position after the move: '#' for mate, and '+' for any other check,
    // double check included.
    const int state = CheckStateOf(AfterMove(p, m));
    if (state == CHECK_MATE) san += '#';
    else if (state != CHECK_NONE) san += '+';
    return san;
}

// This is the program's own format: piece letter, from square, ':' for a capture or '-', to
// square, then PromotionLetter (which writes K for a knight) and CheckMark (which writes "++" for
// a double check). Examples are "Ng1-f3" and "e7:d8Q+".
std::string ProgramMoveText(const ChessPosition& p, const PlyMove& m) {
    if (IsCastling(p, m)) return m.to.col == 2 ? "O-O-O" : "O-O";
    std::string text = SanLetter(KindOfCode(At(p, m.from)));
    text += SquareText(m.from);
    text += (At(p, m.to) != EMPTY || IsEnPassant(p, m)) ? ":" : "-";
    text += SquareText(m.to);
    text += PromotionLetter(m.promotion);
    text += CheckMark(CheckStateOf(AfterMove(p, m)));
    return text;
}

bool ParseProgramMoveText(const ChessPosition& p, const std::string& text, PlyMove& move) {
    std::string t = text;
    while (!t.empty() && (t.back() == '+' || t.back() == '#')) t.pop_back();
    const int homeRow = p.sideToMove == WHITE ? 0 : 7;
    Square from, to;
    char promotion = 0;
    if (t == "O-O" || t == "O-O-O") {
        from = Square{homeRow, 4};
        to = Square{homeRow, t == "O-O" ? 6 : 2};
    } else {
        // A leading piece letter is only stepped over and not checked against the board. The move
        // is matched by its squares alone.
        size_t i = (!t.empty() && strchr("NBRQK", t[0]) != nullptr) ? 1 : 0;
        // At least five characters must follow the piece letter, so the square parser below never
        // reads past the end.
        if (t.size() < i + 5) return false;
        auto square = [&](size_t at, Square& s) {
            if (t[at] < 'a' || t[at] > 'h' || t[at + 1] < '1' || t[at + 1] > '8') return false;
            s = Square{t[at + 1] - '1', t[at] - 'a'};
            return true;
        };
        if (!square(i, from) || (t[i + 2] != '-' && t[i + 2] != ':') || !square(i + 3, to)) return false;
        if (t.size() == i + 6) promotion = t[i + 5];
        else if (t.size() != i + 5) return false;
    }
    for (const PlyMove& m : Generate(p, to)) {
        if (!Same(m.from, from)) continue;
        // A promotion move matches only when the letter written equals its PromotionLetter. A move
        // with no promotion matches only when no letter was written.
        if (m.promotion != 0 && PromotionLetter(m.promotion)[0] != promotion) continue;
        if (m.promotion == 0 && promotion != 0) continue;
        move = m;
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ reading PGN

namespace {

// Reader walks text with pos as its cursor and fills game as it goes. game.final is the position
// reached so far, and every error label is taken from it.
struct Reader {
    const std::string& text;
    size_t pos = 0;
    PgnImport& game;
    bool movesSeen = false;

    bool AtEnd() const { return pos >= text.size(); }
    char Peek() const { return text[pos]; }

    std::string MoveLabel() const {
        const ChessPosition& p = game.final;
        // For example, this gives "12." when White is to move and "12..." when Black is.
        return std::to_string(p.fullmoveNumber) + (p.sideToMove == WHITE ? "." : "...");
    }

    // Fail always returns false, so callers can write return Fail(...).
    bool Fail(const std::string& why) {
        game.ok = false;
        game.error = "Cannot import the PGN game : " + why + " !";
        return false;
    }

    void SkipLine() {
        while (!AtEnd() && Peek() != '\n') ++pos;
    }

    // [Name "value"] with \" and \\ inside the value.
    bool ReadTag() {
        // pos stands on '['. A value may not cross a line break, and a backslash takes the next
        // character as it is, so "A \"B\"" gives A "B".
        ++pos;
        std::string name;
        while (!AtEnd() && std::isspace(static_cast<unsigned char>(Peek()))) ++pos;
        while (!AtEnd() && (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_')) name += text[pos++];
        while (!AtEnd() && std::isspace(static_cast<unsigned char>(Peek()))) ++pos;
        if (name.empty() || AtEnd() || Peek() != '"') return Fail("a tag before the moves is not well formed");
        ++pos;
        std::string value;
        for (;;) {
            if (AtEnd() || Peek() == '\n') return Fail("the tag " + name + " is not closed");
            const char c = text[pos++];
            if (c == '"') break;
            if (c == '\\' && !AtEnd()) value += text[pos++];
            else value += c;
        }
        while (!AtEnd() && std::isspace(static_cast<unsigned char>(Peek())) && Peek() != '\n') ++pos;
        if (AtEnd() || Peek() != ']') return Fail("the tag " + name + " is not closed");
        ++pos;
        game.tags.emplace_back(name, value);
        return true;
    }

    bool SkipComment() {
        // Comments do not nest: the first '}' ends one.
        const size_t close = text.find('}', pos);
        if (close == std::string::npos) return Fail("the comment at move " + MoveLabel() + " is not closed");
        pos = close + 1;
        return true;
    }

    // A variation, with the variations, comments and lines inside it.
    bool SkipVariation() {
        const std::string label = MoveLabel();
        // pos stands on '(', so depth reaches 1 at once and the scan returns at the matching ')'.
        // Brackets inside comments and ';' lines are not counted. An open '{' inside also ends
        // with the same error.
        int depth = 0;
        while (!AtEnd()) {
            const char c = text[pos++];
            if (c == '(') ++depth;
            else if (c == ')' && --depth == 0) return true;
            else if (c == '{') {
                const size_t close = text.find('}', pos);
                if (close == std::string::npos) break;
                pos = close + 1;
            } else if (c == ';') SkipLine();
        }
        return Fail("the variation at move " + label + " is not closed");
    }

    bool StartFromTags() {
        game.start = InitialPosition();
        // Tag names are compared without case. When several FEN tags are present, each is parsed
        // in turn and the last one wins.
        for (const auto& [name, value] : game.tags) {
            if (Lower(name) != "fen") continue;
            std::string why;
            if (!ParseFen(value, game.start, why)) return Fail("its FEN tag is wrong : " + why);
        }
        game.final = game.start;
        return true;
    }

    // One SAN token against the legal moves of the position.
    bool PlaySan(const std::string& token) {
        // the box names the move; a runaway token is cut short
        const std::string label = MoveLabel() + " " + (token.size() > 20 ? token.substr(0, 20) + "..." : token);
        // MAX_PLIES caps how many moves are replayed.
        if (game.moves.size() >= MAX_PLIES) return Fail("the game is too long at move " + label);
        std::string san = token;
        while (!san.empty() && strchr("+#!?", san.back()) != nullptr) san.pop_back();
        const ChessPosition& p = game.final;
        PlyMove chosen;
        int found = 0;
        // Both letter O and zero castling forms are read. Three characters means king side, which
        // targets column 6.
        if (san == "O-O" || san == "0-0" || san == "O-O-O" || san == "0-0-0") {
            const int row = p.sideToMove == WHITE ? 0 : 7;
            const Square to{row, san.size() == 3 ? 6 : 2};
            for (const PlyMove& m : Generate(p, to))
                if (m.from.row == row && m.from.col == 4 && KindOfCode(At(p, m.from)) == 6) {
                    chosen = m;
                    ++found;
                }
        } else {
            // [piece][file][rank][x]square[=promotion]
            size_t i = 0;
            int kind = 1;
            // The position in " PNBRQK" gives the kind, N = 2 to K = 6, which matches SanLetter.
            // Without a letter the token is a pawn move (kind 1).
            if (i < san.size() && strchr("NBRQK", san[i]) != nullptr) kind = static_cast<int>(strchr(" PNBRQK", san[i++]) - " PNBRQK");
            int promotionKind = 0;
            size_t end = san.size();
            // Only a pawn token can end in a promotion letter, and '=' is optional, so "e8=Q" and
            // "e8Q" read alike.
            if (end >= 2 && strchr("NBRQ", san[end - 1]) != nullptr && kind == 1) {
                promotionKind = static_cast<int>(strchr(" PNBRQK", san[end - 1]) - " PNBRQK");
                end -= san[end - 2] == '=' ? 2 : 1;
            }
            if (end < i + 2) return Fail("move " + label + " cannot be read");
            const char file = san[end - 2], rank = san[end - 1];
            if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return Fail("move " + label + " cannot be read");
            const Square to{rank - '1', file - 'a'};
            int fromFile = -1, fromRank = -1;
            size_t j = i;
            // Between the piece letter and the target, only an optional file, an optional rank and
            // an optional 'x' may stand. "Nbd7" leaves fromFile = 1, and "exd6" leaves fromFile =
            // 4.
            if (j < end - 2 && san[j] >= 'a' && san[j] <= 'h') fromFile = san[j++] - 'a';
            if (j < end - 2 && san[j] >= '1' && san[j] <= '8') fromRank = san[j++] - '1';
            if (j < end - 2 && san[j] == 'x') ++j;
            if (j != end - 2) return Fail("move " + label + " cannot be read");
            for (const PlyMove& m : Generate(p, to)) {
                if (KindOfCode(At(p, m.from)) != kind) continue;
                if (fromFile >= 0 && m.from.col != fromFile) continue;
                if (fromRank >= 0 && m.from.row != fromRank) continue;
                if (KindOfCode(m.promotion) != promotionKind) continue;
                if (kind == 1 && fromFile < 0 && m.from.col != m.to.col) continue;   // "d5" is never a capture
                if (kind == 6 && std::abs(m.to.col - m.from.col) == 2) continue;      // castling is written O-O
                chosen = m;
                ++found;
            }
        }
        // Zero matches means the move is not legal, and more than one means the written text is
        // too short to pick a move.
        if (found == 0) return Fail("move " + label + " is not legal");
        if (found > 1) return Fail("move " + label + " is ambiguous");
        // p refers to game.final, so the program text must be built before game.final moves on to
        // the next position.
        game.programTexts.push_back(ProgramMoveText(p, chosen));
        game.moves.push_back(chosen);
        game.final = AfterMove(p, chosen);
        return true;
    }

    bool Run() {
        // A UTF-8 byte order mark at the start is stepped over.
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
        const size_t first = pos;
        bool started = false;   // moves may begin: the tags are behind
        bool anything = false;
        while (!AtEnd()) {
            const char c = Peek();
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos;
                continue;
            }
            // A '%' at the start of a line is an escape line and is skipped whole.
            if (c == '%' && (pos == first || text[pos - 1] == '\n')) {
                SkipLine();
                continue;
            }
            if (c == '[') {
                // Once moves have begun, a '[' starts the next game, so only the first game is
                // read.
                if (started) break;   // the next game's tags
                if (!ReadTag()) return false;
                anything = true;
                continue;
            }
            // The start position is set from the tags at the first token that is not a tag. Every
            // tag has been read by then.
            if (!started) {
                if (!StartFromTags()) return false;
                started = true;
            }
            anything = true;
            if (c == '{') {
                if (!SkipComment()) return false;
            } else if (c == ';') {
                SkipLine();
            } else if (c == '(') {
                if (!SkipVariation()) return false;
            } else if (c == ')') {
                return Fail("a variation closes at move " + MoveLabel() + " that was never opened");
            } else if (c == '$') {
                ++pos;
                while (!AtEnd() && std::isdigit(static_cast<unsigned char>(Peek()))) ++pos;
            } else {
                std::string token;
                // Tokens end at whitespace or at any of {}();[$, so "e4{" stops before the
                // comment.
                while (!AtEnd() && !std::isspace(static_cast<unsigned char>(Peek())) && strchr("{}();[$", Peek()) == nullptr)
                    token += text[pos++];
                if (token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*") break;
                if (token == "e.p.") continue;   // an old en passant mark after the move
                size_t digits = 0;
                while (digits < token.size() && std::isdigit(static_cast<unsigned char>(token[digits]))) ++digits;
                // A move number joined to its move, such as "12.e4" or "12...Nf6", is cut down to
                // the move.
                if (digits > 0 && digits < token.size() && token[digits] == '.') {
                    while (digits < token.size() && token[digits] == '.') ++digits;
                    token.erase(0, digits);
                } else if (digits == token.size()) {
                    continue;   // a bare move number
                }
                if (token.empty()) continue;
                if (!PlaySan(token)) return false;
            }
        }
        if (!anything) return Fail("the file holds no game");
        // A game with tags but no moves still gets its start and final positions from the tags.
        if (!started && !StartFromTags()) return false;
        game.ok = true;
        return true;
    }
};

}  // namespace

// The result of Run is not needed here, because game.ok and game.error already hold it.
PgnImport ImportPgn(const std::string& text) {
    PgnImport game;
    Reader reader{text, 0, game};
    reader.Run();
    return game;
}

// ------------------------------------------------------------------ writing PGN

namespace {

// Quotes and backslashes get a backslash, and line breaks become spaces, so each tag stays on one
// line.
std::string Escaped(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n' || c == '\r') c = ' ';
        out += c;
    }
    return out;
}

}  // namespace

std::string WritePgn(const ChessPosition& start, const std::vector<PlyMove>& moves, const PgnTags& tags) {
    std::string out;
    auto tag = [&](const char* name, const std::string& value) {
        out += std::string("[") + name + " \"" + Escaped(value) + "\"]\n";
    };
    tag("Event", "Casual game");
    tag("Site", "?");
    tag("Date", tags.date);
    tag("Round", "-");
    tag("White", tags.white);
    tag("Black", tags.black);
    tag("Result", tags.result);
    const std::string fen = WriteFen(start);
    // SetUp and FEN are written only when the start's FEN text differs from that of the initial
    // position.
    if (fen != WriteFen(InitialPosition())) {
        tag("SetUp", "1");
        tag("FEN", fen);
    }
    out += '\n';

    std::string line;
    auto put = [&](const std::string& token) {
        // A token that would carry the line past 80 characters sends the line out first. A single
        // token is never split.
        if (!line.empty() && line.size() + 1 + token.size() > 80) {
            out += line + '\n';
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += token;
    };
    ChessPosition p = start;
    for (size_t i = 0; i < moves.size(); ++i) {
        // White's moves carry "N.". A Black move gets "N..." only when the game starts with it.
        if (p.sideToMove == WHITE) put(std::to_string(p.fullmoveNumber) + ".");
        else if (i == 0) put(std::to_string(p.fullmoveNumber) + "...");
        put(MoveToSan(p, moves[i]));
        p = AfterMove(p, moves[i]);
    }
    put(tags.result);
    out += line + "\n";
    return out;
}

// ------------------------------------------------------------------ game record

namespace {
// This state lives beside the move list. Each setter puts the result back to "*".
bool startKnown = false;
ChessPosition gameStart;
const char* gameResult = "*";
}  // namespace

void RecordGameStart() {
    gameStart = PositionFromGame();
    // a game begins with both sides' rights whatever this PC's flags said
    gameStart.fullmoveNumber = 1;
    gameStart.halfmoveClock = 0;
    startKnown = true;
    gameResult = "*";
}

void SetGameStart(const ChessPosition& start) {
    gameStart = start;
    startKnown = true;
    gameResult = "*";
}

void ForgetGameStart() {
    startKnown = false;
    gameResult = "*";
}

bool GameStartKnown(ChessPosition* start) {
    // start may be null. It is written only when a start is known.
    if (startKnown && start) *start = gameStart;
    return startKnown;
}

// The pointer itself is kept, so the string passed must stay alive while GameResult can be asked.
// Null becomes "*".
void SetGameResult(const char* result) { gameResult = result ? result : "*"; }
const char* GameResult() { return gameResult; }
