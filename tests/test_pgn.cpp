// Standard algebraic notation, reading PGN games with this program's rules,
// and writing them back.
#include <cstdlib>
#include <string>
#include <vector>

#include "rules/fen.h"
#include "rules/pgn.h"
#include "support/rules_fixture.h"

namespace {

// Records a test failure carrying the parser's error text, and the test continues with whatever
// position it returns.
ChessPosition Fen(const std::string& text) {
    ChessPosition p;
    std::string error;
    EXPECT_TRUE(ParseFen(text, p, error)) << text << ": " << error;
    return p;
}

// The placement field of a FEN, the text before its first space.
std::string Placement(const ChessPosition& p) { return WriteFen(p).substr(0, WriteFen(p).find(' ')); }

// The legal move from one square to another (with a promotion letter).
PlyMove Find(const ChessPosition& p, const char* from, const char* to, int promotionKind = 0) {
    // Returns the legal move matching both squares and the promotion kind. Kind 0 is a move
    // without promotion; the table below uses 5 for queen, 4 rook, 3 bishop and 2 knight. If
    // nothing matches, it adds a non-fatal failure and returns a default move.
    for (const PlyMove& m : LegalMoves(p))
        if (m.from.row == Sq(from).row && m.from.col == Sq(from).col && m.to.row == Sq(to).row &&
            m.to.col == Sq(to).col && KindOfCode(m.promotion) == promotionKind)
            return m;
    ADD_FAILURE() << from << "-" << to << " is not legal in " << WriteFen(p);
    return {};
}

// Turns newlines into spaces so searches can match across the export's wrapped lines. For example,
// a result at the end of the text becomes "1-0 ".
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

using Pgn = RulesFixture;

TEST_F(Pgn, SanOfEveryKindOfMoveAndBackAgain) {
    // The game started on an empty board is snapshotted so the end of the test can show the
    // per-position probes never touch it.
    StartGame("8/8/8/8/8/8/8/8", BLACK);
    const std::string before = Snapshot();
    // The program's own move text differs from SAN in these ways. Captures use ':'. Promotions
    // append the letter without '=', and knight promotion is written 'K'. Castling never carries a
    // check mark, even where SAN writes O-O+. Disambiguation examples: in Qa1b2, another queen
    // shares the a-file and one shares rank 1. In Nc3, the e2 knight is pinned by the e8 rook, so
    // no file is needed.
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        int promotion;
        const char* san;
        const char* programText;
    } cases[] = {
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2", "e4", 0, "e4", "e2-e4"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1", "d2", 0, "Kd2", "Ke1-d2"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1", "d2", 0, "Nbd2", "Nb1-d2"},   // by file
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1", "a3", 0, "R1a3", "Ra1-a3"},      // by rank
        {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "a1", "b2", 0, "Qa1b2", "Qa1-b2"},   // by both
        {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "c1", "b2", 0, "Qcb2", "Qc1-b2"},
        {"4r2k/8/8/8/N7/8/4N3/4K3 w - - 0 1", "a4", "c3", 0, "Nc3", "Na4-c3"},     // the other knight is pinned
        {"4k3/5p2/8/8/2B5/8/8/4K3 w - - 0 1", "c4", "f7", 0, "Bxf7+", "Bc4:f7+"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", 0, "exd5", "e4:d5"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5", "d6", 0, "exd6", "e5:d6"},     // en passant
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7", "e8", 5, "e8=Q+", "e7-e8Q+"},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7", "e8", 2, "e8=N", "e7-e8K"},
        {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7", "d8", 4, "exd8=R+", "e7:d8R+"},
        {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2", "a1", 3, "a1=B", "a2-a1B"},
        {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "d8", "h4", 0, "Qh4#", "Qd8-h4#"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "g1", 0, "O-O", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "c1", 0, "O-O-O", "O-O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "c8", 0, "O-O-O", "O-O-O"},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1", "g1", 0, "O-O+", "O-O"},        // the list marks no castling check
        {"r3k3/8/8/8/8/8/8/4R1K1 b q - 0 1", "e8", "d8", 0, "Kd8", "Ke8-d8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.san);
        const ChessPosition p = Fen(c.fen);
        const PlyMove m = Find(p, c.from, c.to, c.promotion);
        EXPECT_EQ(MoveToSan(p, m), c.san);
        EXPECT_EQ(ProgramMoveText(p, m), c.programText);
        PlyMove back;
        ASSERT_TRUE(ParseProgramMoveText(p, c.programText, back));
        EXPECT_EQ(MoveToSan(p, back), c.san);

        // The same move is imported through PGN from a FEN tag, with "*" as the result, and must
        // reach the position AfterMove gives.
        const PgnImport game = ImportPgn(std::string("[FEN \"") + c.fen + "\"]\n" + c.san + " *");
        ASSERT_TRUE(game.ok) << game.error;
        ASSERT_EQ(game.moves.size(), 1u);
        EXPECT_EQ(WriteFen(game.final), WriteFen(AfterMove(p, m)));
    }
    // the program's own rules stand behind the moves: no castling through an attacked square
    for (const char* fen : {"4kr2/8/8/8/8/8/8/4K2R w K - 0 1", "r3k3/8/8/8/8/8/8/4R1K1 b q - 0 1"})
        for (const PlyMove& m : LegalMoves(Fen(fen))) EXPECT_FALSE(m.from.col == 4 && std::abs(m.to.col - 4) == 2) << fen;
    EXPECT_EQ(Snapshot(), before);   // the probes leave the running game alone
}

// A game text with the placement after its last move and that move's program text.
struct PublishedGame {
    const char* name;
    const char* pgn;
    const char* finalPlacement;
    const char* lastProgramText;
};

const PublishedGame publishedGames[] = {
    {"Morphy - Duke of Brunswick and Count Isouard, Paris 1858",
     "[Event \"Paris\"]\n[Site \"Paris FRA\"]\n[Date \"1858.??.??\"]\n[Round \"?\"]\n"
     "[White \"Paul Morphy\"]\n[Black \"Duke Karl / Count Isouard\"]\n[Result \"1-0\"]\n\n"
     "1.e4 e5 2.Nf3 d6 3.d4 Bg4 {This is a weak move already.} 4.dxe5 Bxf3 5.Qxf3 dxe5\n"
     "6.Bc4 Nf6 7.Qb3 Qe7 8.Nc3 c6 9.Bg5 b5 10.Nxb5 cxb5 11.Bxb5+ Nbd7 12.O-O-O Rd8\n"
     "13.Rxd7 Rxd7 14.Rd1 Qe6 15.Bxd7+ Nxd7 16.Qb8+ Nxb8 17.Rd8# 1-0\n",
     "1n1Rkb1r/p4ppp/4q3/4p1B1/4P3/8/PPP2PPP/2K5", "Rd1-d8#"},
    {"Legall de Kermeur - Saint Brie, Paris 1750",
     "[Event \"Paris\"]\n[White \"Legall de Kermeur\"]\n[Black \"Saint Brie\"]\n[Result \"1-0\"]\n\n"
     "1. e4 e5 2. Nf3 d6 3. Bc4 Bg4 4. Nc3 g6 $2 5. Nxe5! Bxd1?? (5... dxe5 6. Qxg4) 6. Bxf7+ Ke7 7. Nd5# 1-0\n",
     "rn1q1bnr/ppp1kB1p/3p2p1/3NN3/4P3/8/PPPP1PPP/R1BbK2R", "Nc3-d5#"},
    {"Reti - Tartakower, Vienna 1910",
     "[Event \"Vienna\"]\n[White \"Richard Reti\"]\n[Black \"Savielly Tartakower\"]\n[Result \"1-0\"]\n\n"
     "1.e4 c6 2.d4 d5 3.Nc3 dxe4 4.Nxe4 Nf6 5.Qd3 e5 6.dxe5 Qa5+ 7.Bd2 Qxe5 8.O-O-O\n"
     "Nxe4 9.Qd8+ Kxd8 10.Bg5+ ; the double check\nKc7 11.Bd8# 1-0\n",
     "rnbB1b1r/ppk2ppp/2p5/4q3/4n3/8/PPP2PPP/2KR1BNR", "Bg5-d8#"},
};

// Each game must import to checkmate, then export with result 1-0 and import again to the same
// final FEN and the same program texts.
TEST_F(Pgn, PublishedGamesReplayToTheirFinalPositionsAndExportTheSameMoves) {
    for (const PublishedGame& g : publishedGames) {
        SCOPED_TRACE(g.name);
        const PgnImport game = ImportPgn(g.pgn);
        ASSERT_TRUE(game.ok) << game.error;
        EXPECT_EQ(Placement(game.final), g.finalPlacement);
        EXPECT_EQ(game.programTexts.back(), g.lastProgramText);
        EXPECT_EQ(CheckStateOf(game.final), CHECK_MATE);

        PgnTags tags;
        tags.result = "1-0";
        const std::string written = WritePgn(game.start, game.moves, tags);
        const PgnImport again = ImportPgn(written);
        ASSERT_TRUE(again.ok) << again.error;
        EXPECT_EQ(WriteFen(again.final), WriteFen(game.final));
        EXPECT_EQ(again.programTexts, game.programTexts);
        // the same move text as published, with the layout of the export format
        const std::string sans = OneLine(written.substr(written.find("\n\n") + 2));
        EXPECT_NE(sans.find("1. e4 "), std::string::npos);
        EXPECT_NE(sans.find("# 1-0 "), std::string::npos);
        // Each line is measured up to its newline, excluding the '\n'. Text after the last newline
        // is not checked.
        for (size_t start = 0, end; (end = written.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(end - start, 80u);
    }
    const PgnImport reti = ImportPgn(publishedGames[2].pgn);
    // the discovered double check is marked as the move list marks it
    EXPECT_EQ(reti.programTexts[18], "Bd2-g5++");
    EXPECT_NE(OneLine(WritePgn(reti.start, reti.moves, {})).find("10. Bg5+ Kc7 11. Bd8# *"), std::string::npos);
}

// Starting from a FEN adds SetUp and FEN tags and fills the default Event, Site, Round and player
// names. Black to move makes the first number "12...". Rad1 needs its file because the f1 rook,
// after O-O, can also reach d1.
TEST_F(Pgn, ExportFromAnotherStartCarriesSetUpAndFen) {
    const ChessPosition start = Fen("r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R b KQkq - 4 12");
    std::vector<PlyMove> moves;
    ChessPosition p = start;
    for (auto [from, to] : {std::pair{"e8", "c8"}, {"e1", "g1"}, {"d7", "d2"}, {"a1", "d1"}}) {
        moves.push_back(Find(p, from, to));
        p = AfterMove(p, moves.back());
    }
    PgnTags tags;
    tags.date = "2026.12.12";
    tags.result = "1/2-1/2";
    const std::string text = WritePgn(start, moves, tags);
    EXPECT_EQ(text,
              "[Event \"Casual game\"]\n[Site \"?\"]\n[Date \"2026.12.12\"]\n[Round \"-\"]\n[White \"White\"]\n"
              "[Black \"Black\"]\n[Result \"1/2-1/2\"]\n[SetUp \"1\"]\n"
              "[FEN \"r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R b KQkq - 4 12\"]\n\n"
              "12... O-O-O 13. O-O Qxd2 14. Rad1 1/2-1/2\n");
    const PgnImport back = ImportPgn(text);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(WriteFen(back.final), WriteFen(p));
    // Halfmove clock: 4, then 5 and 6 after the castlings, 0 after the capture Qxd2, and 1 after
    // Rad1. Full moves: 12, then 13 after Black's O-O-O, then 14 after Qxd2. Both sides have
    // castled, so the castling field is "-".
    EXPECT_EQ(WriteFen(back.final), "2kr3r/ppp2ppp/8/8/8/8/PPPq1PPP/3R1RK1 b - - 1 14");
}

// Each error is wrapped as "Cannot import the PGN game : " + text + " !". Black's moves are named
// with "...". Ng5 is ambiguous because the knights on e4 and f3 both reach g5. exd6 fails because
// Black's d5 double step came a move earlier. An unreadable token is cut to its first 20
// characters plus "...".
TEST_F(Pgn, BadFilesNameTheMoveAndTheText) {
    struct Case {
        const char* pgn;
        const char* box;
    } cases[] = {
        {"", "the file holds no game"},
        {"  \n\n", "the file holds no game"},
        {"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6 Kd7 5. Bxb7 *", "move 4... Kd7 is not legal"},
        {"1. e4 e5 2. Ke3 *", "move 2. Ke3 is not legal"},
        {"1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# Nxe4 *", "move 4... Nxe4 is not legal"},
        {"1. Nc3 a6 2. Ne4 a5 3. Nf3 h6 4. Ng5 *", "move 4. Ng5 is ambiguous"},
        {"1. e4 Zz9 *", "move 1... Zz9 cannot be read"},
        {"1. e4 abcdefghijklmnopqrstuvwxyz *", "move 1... abcdefghijklmnopqrst... cannot be read"},
        {"1. e4 e5 2. e8=Q *", "move 2. e8=Q is not legal"},
        {"1. e4 { a comment that never ends", "the comment at move 1... is not closed"},
        {"1. e4 e5 (1... c5 2. Nf3 (2. c3 *", "the variation at move 2. is not closed"},
        {"1. e4 ) e5 *", "a variation closes at move 1... that was never opened"},
        {"[White \"Someone\"\n1. e4 *", "the tag White is not closed"},
        {"[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n*", "its FEN tag is wrong : Each side needs exactly one king."},
        {"1. e4 e5 2. O-O *", "move 2. O-O is not legal"},
        {"1. e4 a6 2. e5 d5 3. h3 h6 4. exd6 *", "move 4. exd6 is not legal"},
    };
    for (const Case& c : cases) {
        const PgnImport game = ImportPgn(c.pgn);
        EXPECT_FALSE(game.ok) << c.pgn;
        EXPECT_EQ(game.error, std::string("Cannot import the PGN game : ") + c.box + " !") << c.pgn;
    }
}

// Only the first game is read: its result ends the import, so the second game's d4 never appears.
// A leading byte-order mark, '%' lines, NAGs, suffixes, nested variations and a repeated "2..."
// number are all skipped. The final clock is 3, after Ba4, Nf6 and O-O.
TEST_F(Pgn, ReadsTheFirstGameAndSkipsWhatIsNoMove) {
    const PgnImport game = ImportPgn(
        "\xEF\xBB\xBF% an escaped line\n[Event \"A \\\"quoted\\\" name\"]\n[Result \"*\"]\n\n"
        "1.e4 $1 {best by test} e5!? 2.Nf3 (2.f4 exf4 (2...d5) 3.Nf3) ; rest of line\n"
        "2...Nc6 3.Bb5 a6 4.Ba4 Nf6 5.O-O *\n\n[Event \"second\"]\n\n1. d4 *\n");
    ASSERT_TRUE(game.ok) << game.error;
    EXPECT_EQ(game.tags.front().second, "A \"quoted\" name");
    EXPECT_EQ(game.programTexts,
              (std::vector<std::string>{"e2-e4", "e7-e5", "Ng1-f3", "Nb8-c6", "Bf1-b5", "a7-a6", "Bb5-a4", "Ng8-f6",
                                        "O-O"}));
    EXPECT_EQ(WriteFen(game.final), "r1bqkb1r/1ppp1ppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 3 5");
    // A trailing "e.p." after an en passant capture is accepted and skipped.
    const PgnImport marked = ImportPgn("[FEN \"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1\"]\n1. exd6 e.p. Kd7 *");
    ASSERT_TRUE(marked.ok) << marked.error;
    EXPECT_EQ(marked.programTexts, (std::vector<std::string>{"e5:d6", "Ke8-d7"}));
}

TEST(Fen, GoodAndBadStrings) {
    struct Good {
        const char* text;
        const char* written;
    } good[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", nullptr},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", nullptr},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 40", nullptr},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 3 20", nullptr},
        {"  4k3/8/8/8/8/8/8/4K3   b  ", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
    };
    for (const Good& g : good) {
        ChessPosition p;
        std::string error;
        EXPECT_TRUE(ParseFen(g.text, p, error)) << g.text << ": " << error;
        // A null written means the text must come back unchanged. The padded two-field string
        // comes back with the defaults "- - 0 1".
        EXPECT_EQ(WriteFen(p), g.written ? g.written : g.text);
    }
    struct Bad {
        const char* text;
        const char* error;
    } bad[] = {
        {"", "There is no FEN text."},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "A FEN has a placement, the side to move and up to four more fields."},
        {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "The placement needs 8 ranks of 8 squares."},
        {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "Rank 7 does not hold 8 squares."},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "Rank 6 holds more than 8 squares."},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w - - 0 1", "Rank 1 holds more than 8 squares."},
        {"rnbqkbnr/pppxpppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "Unknown piece letter 'x'."},
        {"rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "Each side needs exactly one king."},
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "A pawn stands on the first or last rank."},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "The side to move must be w or b."},
        {"4k3/8/8/8/8/8/8/4K3 w KX - 0 1", "The castling field may hold only K, Q, k, q or -."},
        {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", "Castling right K needs the king and the rook on their squares."},
        {"4k3/8/8/8/8/8/4P3/4K3 w - e3 0 1", "The en passant square e3 does not follow a pawn's double step."},
        {"4k3/8/8/8/8/8/8/4K3 w - e6 0 1", "The en passant square e6 does not follow a pawn's double step."},
        {"4k3/8/8/8/8/8/8/4K3 w - - x 1", "The move counters must be numbers."},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 0", "The move counters must be numbers."},
        {"R3k3/8/8/8/8/8/8/4K3 w - - 0 1", "The side that is not to move is in check."},
    };
    // The position starts as the initial one and must be unchanged after every rejection, so
    // ParseFen writes nothing when it fails. A full-move count of 0 gets the same message as a
    // non-number.
    for (const Bad& b : bad) {
        ChessPosition p = InitialPosition();
        std::string error;
        EXPECT_FALSE(ParseFen(b.text, p, error)) << b.text;
        EXPECT_EQ(error, b.error) << b.text;
        EXPECT_EQ(WriteFen(p), WriteFen(InitialPosition())) << b.text;
    }
}

}  // namespace
