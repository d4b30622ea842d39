// The bytes of every message kind, written and read back, against expected
// bytes written out by hand at their offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/wire.h"

namespace {

// A stretch of expected bytes starting at offset inside one message; the tests list only the
// nonzero stretches and leave the rest implied as zero.
struct Run {
    size_t offset;
    std::vector<uint8_t> bytes;
};

// Every byte listed must be there; every other byte must be 0.
void ExpectBytes(const std::vector<uint8_t>& actual, size_t size, const std::vector<Run>& runs) {
    // ASSERT ends the helper on a size mismatch, so the comparison loop below never indexes past
    // the end of actual.
    ASSERT_EQ(actual.size(), size);
    std::vector<uint8_t> expected(size, 0);
    // Where runs overlap, the later one wins, since each overwrites expected in list order.
    for (const Run& r : runs)
        for (size_t i = 0; i < r.bytes.size(); ++i) expected[r.offset + i] = r.bytes[i];
    // Every byte is compared, not only the listed runs, which catches stray nonzero padding or
    // leftovers from an earlier encode into the same vector.
    for (size_t i = 0; i < size; ++i) EXPECT_EQ(actual[i], expected[i]) << "byte at offset " << i;
}

TEST(WireSizes, EachTypeHasItsFixedSizeAndUnknownTypesNone) {
    // The index is the type code: 41 is type 3 (move), 17 is type 4 (castle), and 4005 is type 0
    // (chat: 5 header bytes plus a 4000-byte text area).
    const size_t sizes[13] = {4005, 5, 346, 41, 17, 372, 346, 13, 5, 6, 346, 6, 5};
    for (int t = 0; t < 13; ++t) EXPECT_EQ(MessageSize(static_cast<uint8_t>(t)), sizes[t]) << "type " << t;
    // Size 0 marks a type code that has no message; codes 13 and up are sampled here.
    for (int t : {13, 14, 100, 255}) EXPECT_EQ(MessageSize(static_cast<uint8_t>(t)), 0u) << "type " << t;
}

TEST(WireFields, LittleEndianAndSigned) {
    uint8_t b[8] = {};
    // -2 in two's complement is FE FF FF FF, written lowest byte first from offset 2, so b[5]
    // shows the sign reaching the top byte.
    PutI32(b, 2, -2);
    EXPECT_EQ(b[2], 0xFE);
    EXPECT_EQ(b[3], 0xFF);
    EXPECT_EQ(b[5], 0xFF);
    EXPECT_EQ(GetI32(b, 2), -2);
    // This overwrites bytes 0 to 3, two of which were written above, which is why GetI32 was
    // checked first; 0x11223344 lands as 44 33 22 11.
    PutU32(b, 0, 0x11223344u);
    EXPECT_EQ(b[0], 0x44);
    EXPECT_EQ(b[3], 0x11);
    EXPECT_EQ(GetU32(b, 0), 0x11223344u);
}

TEST(WireBytes, HeaderOnlyKinds) {
    struct Case {
        uint8_t type;
    } cases[] = {{MSG_RESIGN}, {MSG_DRAW_OFFER}, {MSG_TAKE_BACK_REQUEST}};
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        EncodeHeaderOnly(c.type, out);
        // Every header is the type byte, then the whole message length as a little-endian 32-bit
        // value, here 5 for the header alone.
        ExpectBytes(out, 5, {{0, {c.type, 0x05, 0x00, 0x00, 0x00}}});
    }
}

TEST(WireBytes, Answers) {
    std::vector<uint8_t> out;
    // The answer is one byte after the header: 1 for yes, 0 for no.
    EncodeAnswer(MSG_DRAW_ANSWER, true, out);
    ExpectBytes(out, 6, {{0, {0x09, 0x06, 0x00, 0x00, 0x00, 0x01}}});
    EXPECT_TRUE(DecodeAnswer(out.data()));
    EncodeAnswer(MSG_TAKE_BACK_ANSWER, false, out);
    ExpectBytes(out, 6, {{0, {0x0B, 0x06, 0x00, 0x00, 0x00, 0x00}}});
    EXPECT_FALSE(DecodeAnswer(out.data()));
    // only the value 1 accepts
    out[5] = 2;
    EXPECT_FALSE(DecodeAnswer(out.data()));
    out[5] = 0xFF;
    EXPECT_FALSE(DecodeAnswer(out.data()));
}

TEST(WireBytes, Chat) {
    std::vector<uint8_t> out;
    EncodeChat("hi !", out);
    // The length field A5 0F is 0x0FA5 = 4005; the text follows at offset 5 with no length prefix,
    // ended by the zero bytes after it.
    ExpectBytes(out, 4005, {{0, {0x00, 0xA5, 0x0F, 0x00, 0x00}}, {5, {'h', 'i', ' ', '!'}}});

    // at most 999 characters, and the NUL within the first 1000 bytes
    const std::string longLine(1500, 'a');
    EncodeChat(longLine.c_str(), out);
    ASSERT_EQ(out.size(), 4005u);
    // A std::string built from the C string stops at the first NUL, so equality with 999 'a's
    // shows both the cut and that nothing longer got through.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data() + 5)), std::string(999, 'a'));
    EXPECT_EQ(out[5 + 999], 0);

    // out still holds the 999 'a's here, so the all-zero payload also shows that each encode
    // rewrites the whole text area.
    EncodeChat("", out);
    ExpectBytes(out, 4005, {{0, {0x00, 0xA5, 0x0F, 0x00, 0x00}}});
}

TEST(WireBytes, MoveWrittenAndReadBack) {
    MoveMessage m;
    m.fromRow = 6;
    m.fromCol = 4;
    m.toRow = 4;
    m.toCol = 3;
    m.promotion = 12;
    m.enPassantRow = 5;
    m.enPassantCol = 4;
    m.whiteClock = -3;
    m.blackClock = 0x7FFFFFFF;
    std::vector<uint8_t> out;
    EncodeMove(m, out);
    // Nine 32-bit fields in declaration order from offset 5, 5 + 9*4 = 41; -3 becomes FD FF FF FF
    // and 0x7FFFFFFF becomes FF FF FF 7F.
    ExpectBytes(out, 41,
                {{0, {0x03, 0x29, 0x00, 0x00, 0x00}},
                 {5, {0x06, 0, 0, 0}},
                 {9, {0x04, 0, 0, 0}},
                 {13, {0x04, 0, 0, 0}},
                 {17, {0x03, 0, 0, 0}},
                 {21, {0x0C, 0, 0, 0}},
                 {25, {0x05, 0, 0, 0}},
                 {29, {0x04, 0, 0, 0}},
                 {33, {0xFD, 0xFF, 0xFF, 0xFF}},
                 {37, {0xFF, 0xFF, 0xFF, 0x7F}}});
    // Reading back from the same buffer checks that DecodeMove uses the same offsets and keeps
    // signs, giving -3 rather than a large unsigned value.
    const MoveMessage back = DecodeMove(out.data());
    EXPECT_EQ(back.fromRow, 6);
    EXPECT_EQ(back.fromCol, 4);
    EXPECT_EQ(back.toRow, 4);
    EXPECT_EQ(back.toCol, 3);
    EXPECT_EQ(back.promotion, 12);
    EXPECT_EQ(back.enPassantRow, 5);
    EXPECT_EQ(back.enPassantCol, 4);
    EXPECT_EQ(back.whiteClock, -3);
    EXPECT_EQ(back.blackClock, 0x7FFFFFFF);

    // no en passant square: -1 in both fields
    MoveMessage plain;
    // Offsets 25 to 32 are enPassantRow and enPassantCol, so a default MoveMessage must already
    // carry -1 in both.
    EncodeMove(plain, out);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 25, out.begin() + 33),
              std::vector<uint8_t>({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(WireBytes, CastleWrittenAndReadBack) {
    CastleMessage m;
    m.queenSide = 1;
    m.whiteClock = 100;
    m.blackClock = -1;
    std::vector<uint8_t> out;
    EncodeCastle(m, out);
    // queenSide, whiteClock and blackClock follow at 5, 9 and 13; 100 is 0x64, and -1 fills all
    // four bytes.
    ExpectBytes(out, 17,
                {{0, {0x04, 0x11, 0x00, 0x00, 0x00}}, {5, {0x01, 0, 0, 0}}, {9, {0x64, 0, 0, 0}},
                 {13, {0xFF, 0xFF, 0xFF, 0xFF}}});
    const CastleMessage back = DecodeCastle(out.data());
    EXPECT_EQ(back.queenSide, 1u);
    EXPECT_EQ(back.whiteClock, 100);
    EXPECT_EQ(back.blackClock, -1);
}

TEST(WireBytes, NewGameWrittenAndReadBack) {
    NewGameMessage m;
    m.type = MSG_NEW_GAME_BLITZ;
    m.serverColour = 1;
    m.whiteMinutes = 0x01020304;
    m.blackMinutes = 600;
    m.incrementSeconds = 2;
    m.giveaway = 1;
    m.board[0] = 4;
    m.board[40] = -2;
    m.board[80] = 13;
    std::vector<uint8_t> out;
    EncodeNewGame(m, out);
    // 600 is 0x258, written 58 02; giveaway takes a single byte at 21, so the 81 board cells start
    // at 22, with cell i at 22 + 4*i: cell 40 at 182, cell 80 at 342, ending at 346.
    ExpectBytes(out, 346,
                {{0, {0x06, 0x5A, 0x01, 0x00, 0x00}},
                 {5, {0x01, 0, 0, 0}},
                 {9, {0x04, 0x03, 0x02, 0x01}},
                 {13, {0x58, 0x02, 0, 0}},
                 {17, {0x02, 0, 0, 0}},
                 {21, {0x01}},
                 {22, {0x04, 0, 0, 0}},
                 {182, {0xFE, 0xFF, 0xFF, 0xFF}},
                 {342, {0x0D, 0, 0, 0}}});
    const NewGameMessage back = DecodeNewGame(out.data());
    EXPECT_EQ(back.type, MSG_NEW_GAME_BLITZ);
    EXPECT_EQ(back.serverColour, 1u);
    EXPECT_EQ(back.whiteMinutes, 0x01020304u);
    EXPECT_EQ(back.blackMinutes, 600u);
    EXPECT_EQ(back.incrementSeconds, 2u);
    EXPECT_EQ(back.giveaway, 1);
    // All 81 cells are compared, not only the three set above, so a shifted offset cannot hide
    // among zeros.
    for (int i = 0; i < 81; ++i) EXPECT_EQ(back.board[i], m.board[i]) << "cell " << i;

    // the type byte carries the time control
    for (uint8_t type : {MSG_NEW_GAME_40_MOVES, MSG_NEW_GAME_NO_TIME}) {
        m.type = type;
        EncodeNewGame(m, out);
        // Only byte 0 changes between time controls; the size stays 346 for each.
        EXPECT_EQ(out[0], type);
        EXPECT_EQ(out.size(), 346u);
    }
}

TEST(WireBytes, LoadGameHeaderWrittenAndReadBack) {
    LoadGameHeader m;
    m.board[1] = 2;
    m.board[79] = 11;
    m.sideToMove = 1;
    m.saverColour = 1;
    m.whiteMinutes = 15;
    m.blackMinutes = 20;
    m.whiteMoveCount = 7;
    m.blackMoveCount = 6;
    m.whiteClock = 300;
    m.blackClock = -5;
    m.kingMoved = 1;
    m.rookMovedCol0 = 1;
    m.rookMovedCol7 = 1;
    m.incrementSeconds = 3;
    m.moveListBytes = 60;
    std::vector<uint8_t> out;
    EncodeLoadGameHeader(m, out);
    // Board cell i sits at 5 + 4*i (cell 79 at 321), so the scalar fields start at 329; the three
    // moved flags are single bytes at 361 to 363, and 300 is 0x12C, written 2C 01.
    ExpectBytes(out, 372,
                {{0, {0x05, 0x74, 0x01, 0x00, 0x00}},
                 {9, {0x02, 0, 0, 0}},
                 {321, {0x0B, 0, 0, 0}},
                 {329, {0x01, 0, 0, 0}},
                 {333, {0x01, 0, 0, 0}},
                 {337, {0x0F, 0, 0, 0}},
                 {341, {0x14, 0, 0, 0}},
                 {345, {0x07, 0, 0, 0}},
                 {349, {0x06, 0, 0, 0}},
                 {353, {0x2C, 0x01, 0, 0}},
                 {357, {0xFB, 0xFF, 0xFF, 0xFF}},
                 {361, {0x01, 0x01, 0x01}},
                 {364, {0x03, 0, 0, 0}},
                 {368, {0x3C, 0, 0, 0}}});
    const LoadGameHeader back = DecodeLoadGameHeader(out.data());
    EXPECT_EQ(back.board[1], 2);
    EXPECT_EQ(back.board[79], 11);
    EXPECT_EQ(back.sideToMove, 1u);
    EXPECT_EQ(back.saverColour, 1u);
    EXPECT_EQ(back.whiteMinutes, 15u);
    EXPECT_EQ(back.blackMinutes, 20u);
    EXPECT_EQ(back.whiteMoveCount, 7u);
    EXPECT_EQ(back.blackMoveCount, 6u);
    EXPECT_EQ(back.whiteClock, 300);
    EXPECT_EQ(back.blackClock, -5);
    EXPECT_EQ(back.kingMoved, 1);
    EXPECT_EQ(back.rookMovedCol0, 1);
    EXPECT_EQ(back.rookMovedCol7, 1);
    EXPECT_EQ(back.incrementSeconds, 3u);
    EXPECT_EQ(back.moveListBytes, 60u);
}

TEST(WireBytes, AddSecondsWrittenAndReadBack) {
    AddSecondsMessage m;
    m.whiteClock = 40;
    m.blackClock = 0x12345678;
    std::vector<uint8_t> out;
    EncodeAddSeconds(m, out);
    // whiteClock sits at 5 and blackClock at 9; 0x12345678 shows the byte order reversed as 78 56
    // 34 12.
    ExpectBytes(out, 13, {{0, {0x07, 0x0D, 0x00, 0x00, 0x00}}, {5, {0x28, 0, 0, 0}}, {9, {0x78, 0x56, 0x34, 0x12}}});
    const AddSecondsMessage back = DecodeAddSeconds(out.data());
    EXPECT_EQ(back.whiteClock, 40);
    EXPECT_EQ(back.blackClock, 0x12345678);
}

}  // namespace
