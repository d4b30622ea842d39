// Writes the seed inputs under <folder>/<target>/: a valid example of every
// message kind, a few saved games, settings files and chat lines.
//   fuzz_make_seeds fuzz/corpus
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "net/wire.h"
#include "rules/game_state.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Output folder, set once in main before any Write.
std::string root;

// Both folders are made on every call and a failed mkdir (such as one that already exists) is
// ignored; a file that cannot be opened is skipped without a message, and write errors are not
// checked.
void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
    const std::string dir = root + "/" + target;
    mkdir(root.c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    FILE* f = fopen((dir + "/" + name).c_str(), "wb");
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Goes through ResetBoard, so GameState's board is also reset to the start position.
void StartBoard(int32_t* board) {
    ResetBoard();
    for (int i = 0; i < BOARD_CELLS; ++i) board[i] = GameState.board[i];
}

// Promotion 0 and en passant -1,-1 are the defaults; both clocks are fixed at 12 and 7 in every
// seed move.
Bytes Move(int fr, int fc, int tr, int tc, int promotion = 0, int epr = -1, int epc = -1) {
    MoveMessage m;
    m.fromRow = fr, m.fromCol = fc, m.toRow = tr, m.toCol = tc, m.promotion = promotion;
    m.enPassantRow = epr, m.enPassantCol = epc;
    m.whiteClock = 12, m.blackClock = 7;
    Bytes out;
    EncodeMove(m, out);
    return out;
}

// The position is the start with the pawn at row 1 column 4 moved to row 3 column 4, black to move
// and one white move counted.
Bytes Load(const std::vector<std::string>& rows, uint32_t saver) {
    LoadGameHeader h;
    StartBoard(h.board);
    h.board[CellIndex(1, 4)] = EMPTY;
    h.board[CellIndex(3, 4)] = W_PAWN;
    h.sideToMove = BLACK;
    h.saverColour = saver;
    h.whiteMinutes = 15, h.blackMinutes = 15;
    h.whiteMoveCount = 1;
    h.whiteClock = 20, h.blackClock = 3;
    // The declared block size matches the rows appended below, so Load({}) declares 0 and one row
    // declares MOVE_LIST_ROW_SIZE.
    h.moveListBytes = static_cast<uint32_t>(rows.size() * MOVE_LIST_ROW_SIZE);
    Bytes out;
    EncodeLoadGameHeader(h, out);
    for (const std::string& r : rows) {
        Bytes row(MOVE_LIST_ROW_SIZE, 0);
        // Each row splits at '|' into three fields, each cut to MOVE_LIST_FIELD_SIZE and copied to
        // byte 10*f; "1|e2-e4|" gives "1", "e2-e4" and "" at offsets 0, 10 and 20, and once no '|'
        // is left start moves to the end so later fields are empty.
        for (size_t f = 0, start = 0; f < 3; ++f) {
            const size_t bar = r.find('|', start);
            const std::string field = r.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            std::copy(field.begin(), field.begin() + std::min(field.size(), MOVE_LIST_FIELD_SIZE), row.begin() + 10 * f);
            start = bar == std::string::npos ? r.size() : bar + 1;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The flag byte goes first, as the fuzz_receive target reads it, followed by the messages in
// order.
Bytes Cat(std::initializer_list<Bytes> parts, uint8_t flags) {
    Bytes out{flags};
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    root = argc > 1 ? argv[1] : "fuzz/corpus";
    // The fresh client state is in place before StartBoard and the encoders run.
    FuzzFreshProgram(0);
    Bytes chat, resign, drawOffer, drawYes, takeBackRequest, takeBackYes, castle, addSeconds;
    EncodeChat("hello there", chat);
    EncodeHeaderOnly(MSG_RESIGN, resign);
    EncodeHeaderOnly(MSG_DRAW_OFFER, drawOffer);
    EncodeAnswer(MSG_DRAW_ANSWER, true, drawYes);
    EncodeHeaderOnly(MSG_TAKE_BACK_REQUEST, takeBackRequest);
    EncodeAnswer(MSG_TAKE_BACK_ANSWER, true, takeBackYes);
    CastleMessage c;
    c.whiteClock = 30;
    EncodeCastle(c, castle);
    AddSecondsMessage a;
    a.whiteClock = -60;
    a.blackClock = 5;
    EncodeAddSeconds(a, addSeconds);
    Bytes newGames[3];
    const uint8_t kinds[3] = {MSG_NEW_GAME_40_MOVES, MSG_NEW_GAME_BLITZ, MSG_NEW_GAME_NO_TIME};
    for (int i = 0; i < 3; ++i) {
        NewGameMessage n;
        n.type = kinds[i];
        // i&1 gives server colours 0, 1, 0 for the three kinds; only the no-time game is a
        // giveaway.
        n.serverColour = static_cast<uint32_t>(i & 1);
        n.whiteMinutes = 5, n.blackMinutes = 7, n.incrementSeconds = 2;
        n.giveaway = i == 2;
        StartBoard(n.board);
        EncodeNewGame(n, newGames[i]);
    }
    const Bytes load = Load({"1|e2-e4|"}, WHITE);

    // Client seeds are in a game with own side black; server seeds are in a game, answer yes to
    // boxes and tick the clock after each message.
    const uint8_t client = FUZZ_IN_GAME | FUZZ_OWN_BLACK;
    const uint8_t server = FUZZ_SERVER | FUZZ_IN_GAME | FUZZ_ANSWER_YES | FUZZ_TICK;
    const std::string r = "fuzz_receive";
    Write(r, "chat", Cat({chat}, client));
    Write(r, "resign", Cat({resign}, server));
    Write(r, "new_game_40_moves", Cat({newGames[0]}, 0));
    Write(r, "new_game_blitz", Cat({newGames[1]}, FUZZ_TICK));
    Write(r, "new_game_no_time", Cat({newGames[2]}, FUZZ_SERVER));
    // The two-square pawn step from row 1 to row 3 in column 4, naming row 2 column 4 as the
    // passed-over square.
    Write(r, "move", Cat({Move(1, 4, 3, 4, 0, 2, 4)}, client));
    Write(r, "castle", Cat({castle}, server));
    Write(r, "load_game", Cat({load}, FUZZ_SERVER | FUZZ_IN_GAME));
    Write(r, "add_seconds", Cat({addSeconds}, client | FUZZ_BLITZ | FUZZ_TICK));
    Write(r, "draw_offer", Cat({drawOffer}, server));
    Write(r, "draw_answer", Cat({drawYes}, client));
    // A move comes before the request in the same stream.
    Write(r, "take_back_request", Cat({Move(1, 4, 3, 4, 0, 2, 4), takeBackRequest}, client | FUZZ_ANSWER_YES));
    Write(r, "take_back_answer", Cat({Move(1, 4, 3, 4), takeBackYes}, server));
    // The blitz new-game message followed by ten moves, alternating white and black from row pairs
    // 1/3 and 6/4.
    Write(r, "short_game",
          Cat({newGames[1], Move(1, 4, 3, 4, 0, 2, 4), Move(6, 3, 4, 3, 0, 5, 3), Move(3, 4, 4, 3),
               Move(6, 2, 4, 2, 0, 5, 2), Move(4, 3, 5, 2), Move(7, 1, 5, 2), Move(0, 6, 2, 5), Move(6, 4, 5, 4),
               Move(0, 5, 3, 2), Move(7, 5, 4, 2)},
              FUZZ_IN_GAME | FUZZ_BLITZ | FUZZ_TICK));
    // Two moves to row 7 from the loaded position, with the promotion codes W_QUEEN and B_KNIGHT.
    Write(r, "promotion", Cat({load, Move(3, 4, 7, 4, W_QUEEN), Move(3, 4, 7, 3, B_KNIGHT)}, client));

    const std::string s = "fuzz_saved_game";
    Write(s, "header_only", Load({}, BLACK));
    Write(s, "one_row", load);
    Write(s, "three_rows", Load({"1|e2-e4|e7-e5", "2|Ng1-f3|Nb8-c6", "3|Bf1-c4|"}, BLACK));
    Bytes odd = Load({"1|e2-e4|e7-e5"}, WHITE);
    // Overwrites the block size at offset 368, the offset fuzz_receive reads it from, with 45.
    // Fifteen 'x' bytes are appended, so the declared size no longer matches the single row that
    // follows.
    PutU32(odd.data(), 368, 45);
    odd.resize(odd.size() + 15, 'x');
    Write(s, "part_row", odd);

    const std::string t = "fuzz_settings";
    Write(t, "all_keys",
          Text("[General]\r\nawc=15132390\r\nabc=262148\r\nwc=12500610\r\nbc=14949440\r\nwwc=16777215\r\n"
               "bbc=0\r\nbg=10526880\r\nfg=0\r\n"));
    // Covers a comment line, another section, a blank line, a spaced section name, an upper-case
    // key, a quoted value, a negative, an empty and a partly numeric value, and a key under a
    // later section.
    Write(t, "mixed", Text("; colours\n[Other]\nwc=1\n\n[ general ]\n  WC = \"255\"\nbc=-1\nbg=\nfg=12abc\n[x]\nabc=3"));
    // A UTF-8 byte order mark, no final line end, and the largest 32-bit unsigned value.
    Write(t, "bom_no_end", Text("\xEF\xBB\xBF[General]\nawc=4294967295"));

    // Chat-line seeds are the flag byte followed by typed text: plain moves, a move with trailing
    // text, a black move, the king's castling squares, chat, letters off the board and edit mode.
    const std::string l = "fuzz_chat_line";
    Write(l, "move", Cat({Text("e2-e4")}, FUZZ_IN_GAME));
    Write(l, "move_with_text", Cat({Text("g1-f3 and then?")}, FUZZ_IN_GAME));
    Write(l, "black_move", Cat({Text("e7-e5")}, FUZZ_IN_GAME | FUZZ_OWN_BLACK | FUZZ_BLACK_TO_MOVE));
    Write(l, "castle", Cat({Text("e1-g1")}, FUZZ_IN_GAME));
    Write(l, "chat", Cat({Text("good luck, have fun")}, FUZZ_IN_GAME));
    Write(l, "not_a_square", Cat({Text("i9-a0")}, FUZZ_IN_GAME));
    Write(l, "edit_mode", Cat({Text("d2-d4")}, FUZZ_IN_GAME | FUZZ_EDIT_MODE));
    return 0;
}
