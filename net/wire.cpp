/*
 * Encodes and decodes the fixed-size messages exchanged between the two PCs. Each message starts
 * with a 5-byte header: the type byte at offset 0, then the total message size as a u32 at offset
 * 1. The fields follow at fixed offsets, little-endian whatever the host order. Every encoder
 * first calls Begin, which sizes the buffer from MessageSize and zero-fills it, so any byte not
 * written stays zero. Decoders take no length: the caller must pass a whole message of the type's
 * size, already checked against MessageSize.
 */
#include "net/wire.h"

#include <cstring>

// The sizes add up from the header plus the fields. For example, a move is 5 + 9 × 4 = 41 bytes, a
// castle is 5 + 3 × 4 = 17, and an answer is 5 + 1 = 6. Types 13 and above map to 0, which callers
// can treat as an unknown type.
size_t MessageSize(uint8_t type) {
    switch (type) {
    case MSG_CHAT: return CHAT_SIZE;
    case MSG_RESIGN: case MSG_DRAW_OFFER: case MSG_TAKE_BACK_REQUEST: return HEADER_SIZE;
    case MSG_NEW_GAME_40_MOVES: case MSG_NEW_GAME_BLITZ: case MSG_NEW_GAME_NO_TIME: return NEW_GAME_SIZE;
    case MSG_MOVE: return MOVE_SIZE;
    case MSG_CASTLE: return CASTLE_SIZE;
    case MSG_LOAD_GAME: return LOAD_GAME_SIZE;
    case MSG_ADD_SECONDS: return ADD_SECONDS_SIZE;
    case MSG_DRAW_ANSWER: case MSG_TAKE_BACK_ANSWER: return ANSWER_SIZE;
    default: return 0;
    }
}

void PutU8(uint8_t* p, size_t offset, uint8_t v) { p[offset] = v; }
// The lowest byte is written first. For example, 0x01020304 is stored as 04 03 02 01.
void PutU32(uint8_t* p, size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}
// The cast keeps the two's-complement bits, so -1 is stored as FF FF FF FF. GetI32 turns those
// bytes back into -1.
void PutI32(uint8_t* p, size_t offset, int32_t v) { PutU32(p, offset, static_cast<uint32_t>(v)); }
uint8_t GetU8(const uint8_t* p, size_t offset) { return p[offset]; }
uint32_t GetU32(const uint8_t* p, size_t offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[offset + i]) << (8 * i);
    return v;
}
int32_t GetI32(const uint8_t* p, size_t offset) { return static_cast<int32_t>(GetU32(p, offset)); }

// The size written at offset 1 is the full message length, header included. The type passed in
// must have a non-zero MessageSize.
static void Begin(uint8_t type, std::vector<uint8_t>& out) {
    const size_t size = MessageSize(type);
    out.assign(size, 0);
    PutU8(out.data(), 0, type);
    PutU32(out.data(), 1, static_cast<uint32_t>(size));
}

// The 81 cells take 324 bytes, one int32 each, starting at offset.
static void PutBoard(uint8_t* p, size_t offset, const int32_t* board) {
    for (int i = 0; i < 81; ++i) PutI32(p, offset + 4 * i, board[i]);
}
static void GetBoard(const uint8_t* p, size_t offset, int32_t* board) {
    for (int i = 0; i < 81; ++i) board[i] = GetI32(p, offset + 4 * i);
}

void EncodeHeaderOnly(uint8_t type, std::vector<uint8_t>& out) { Begin(type, out); }

void EncodeAnswer(uint8_t type, bool accepted, std::vector<uint8_t>& out) {
    Begin(type, out);
    PutU8(out.data(), 5, accepted ? 1 : 0);
}

// At most 999 characters are copied into the 4000-byte text area. The zero fill from Begin always
// leaves a terminating zero after the text. A null text sends an all-zero text field.
void EncodeChat(const char* text, std::vector<uint8_t>& out) {
    Begin(MSG_CHAT, out);
    const size_t n = text ? strnlen(text, 999) : 0;
    if (n) memcpy(out.data() + 5, text, n);
}

void EncodeMove(const MoveMessage& m, std::vector<uint8_t>& out) {
    Begin(MSG_MOVE, out);
    uint8_t* p = out.data();
    PutI32(p, 5, m.fromRow);
    PutI32(p, 9, m.fromCol);
    PutI32(p, 13, m.toRow);
    PutI32(p, 17, m.toCol);
    PutI32(p, 21, m.promotion);
    PutI32(p, 25, m.enPassantRow);
    PutI32(p, 29, m.enPassantCol);
    PutI32(p, 33, m.whiteClock);
    PutI32(p, 37, m.blackClock);
}

void EncodeCastle(const CastleMessage& m, std::vector<uint8_t>& out) {
    Begin(MSG_CASTLE, out);
    uint8_t* p = out.data();
    PutU32(p, 5, m.queenSide);
    PutI32(p, 9, m.whiteClock);
    PutI32(p, 13, m.blackClock);
}

// m.type must be one of the three new-game types, since all of them share the 346-byte layout. The
// board starts at 22 and runs 22 + 324 = 346 bytes, to the end of the message.
void EncodeNewGame(const NewGameMessage& m, std::vector<uint8_t>& out) {
    Begin(m.type, out);
    uint8_t* p = out.data();
    PutU32(p, 5, m.serverColour);
    PutU32(p, 9, m.whiteMinutes);
    PutU32(p, 13, m.blackMinutes);
    PutU32(p, 17, m.incrementSeconds);
    PutU8(p, 21, m.giveaway);
    PutBoard(p, 22, m.board);
}

// The board fills offsets 5 to 328, and the scalar fields follow from 329. The three moved flags
// are single bytes at 361 to 363, which puts incrementSeconds at 364 and moveListBytes at 368 to
// 371, for a total of 372. The move list rows travel after this header and are not written here.
void EncodeLoadGameHeader(const LoadGameHeader& m, std::vector<uint8_t>& out) {
    Begin(MSG_LOAD_GAME, out);
    uint8_t* p = out.data();
    PutBoard(p, 5, m.board);
    PutU32(p, 329, m.sideToMove);
    PutU32(p, 333, m.saverColour);
    PutU32(p, 337, m.whiteMinutes);
    PutU32(p, 341, m.blackMinutes);
    PutU32(p, 345, m.whiteMoveCount);
    PutU32(p, 349, m.blackMoveCount);
    PutI32(p, 353, m.whiteClock);
    PutI32(p, 357, m.blackClock);
    PutU8(p, 361, m.kingMoved);
    PutU8(p, 362, m.rookMovedCol0);
    PutU8(p, 363, m.rookMovedCol7);
    PutU32(p, 364, m.incrementSeconds);
    PutU32(p, 368, m.moveListBytes);
}

void EncodeAddSeconds(const AddSecondsMessage& m, std::vector<uint8_t>& out) {
    Begin(MSG_ADD_SECONDS, out);
    PutI32(out.data(), 5, m.whiteClock);
    PutI32(out.data(), 9, m.blackClock);
}

MoveMessage DecodeMove(const uint8_t* p) {
    MoveMessage m;
    m.fromRow = GetI32(p, 5);
    m.fromCol = GetI32(p, 9);
    m.toRow = GetI32(p, 13);
    m.toCol = GetI32(p, 17);
    m.promotion = GetI32(p, 21);
    m.enPassantRow = GetI32(p, 25);
    m.enPassantCol = GetI32(p, 29);
    m.whiteClock = GetI32(p, 33);
    m.blackClock = GetI32(p, 37);
    return m;
}

CastleMessage DecodeCastle(const uint8_t* p) {
    CastleMessage m;
    m.queenSide = GetU32(p, 5);
    m.whiteClock = GetI32(p, 9);
    m.blackClock = GetI32(p, 13);
    return m;
}

// The type is read back from byte 0, because the three new-game kinds differ only in that byte.
NewGameMessage DecodeNewGame(const uint8_t* p) {
    NewGameMessage m;
    m.type = GetU8(p, 0);
    m.serverColour = GetU32(p, 5);
    m.whiteMinutes = GetU32(p, 9);
    m.blackMinutes = GetU32(p, 13);
    m.incrementSeconds = GetU32(p, 17);
    m.giveaway = GetU8(p, 21);
    GetBoard(p, 22, m.board);
    return m;
}

LoadGameHeader DecodeLoadGameHeader(const uint8_t* p) {
    LoadGameHeader m;
    GetBoard(p, 5, m.board);
    m.sideToMove = GetU32(p, 329);
    m.saverColour = GetU32(p, 333);
    m.whiteMinutes = GetU32(p, 337);
    m.blackMinutes = GetU32(p, 341);
    m.whiteMoveCount = GetU32(p, 345);
    m.blackMoveCount = GetU32(p, 349);
    m.whiteClock = GetI32(p, 353);
    m.blackClock = GetI32(p, 357);
    m.kingMoved = GetU8(p, 361);
    m.rookMovedCol0 = GetU8(p, 362);
    m.rookMovedCol7 = GetU8(p, 363);
    m.incrementSeconds = GetU32(p, 364);
    m.moveListBytes = GetU32(p, 368);
    return m;
}

AddSecondsMessage DecodeAddSeconds(const uint8_t* p) {
    AddSecondsMessage m;
    m.whiteClock = GetI32(p, 5);
    m.blackClock = GetI32(p, 9);
    return m;
}

// Only the byte value 1 counts as accepted. Any other value reads as false.
bool DecodeAnswer(const uint8_t* p) { return GetU8(p, 5) == 1; }
