// The messages between the two PCs, coded field by field (little-endian,
// packed, at fixed offsets).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum MessageType : uint8_t {
    MSG_CHAT = 0,
    MSG_RESIGN = 1,
    MSG_NEW_GAME_40_MOVES = 2,
    MSG_MOVE = 3,
    MSG_CASTLE = 4,
    MSG_LOAD_GAME = 5,
    MSG_NEW_GAME_BLITZ = 6,
    MSG_ADD_SECONDS = 7,
    MSG_DRAW_OFFER = 8,
    MSG_DRAW_ANSWER = 9,
    MSG_NEW_GAME_NO_TIME = 10,
    MSG_TAKE_BACK_ANSWER = 11,
    MSG_TAKE_BACK_REQUEST = 12,
    MSG_TYPE_COUNT = 13,
};

constexpr size_t HEADER_SIZE = 5;
constexpr size_t CHAT_SIZE = 4005;
constexpr size_t CHAT_TEXT_SIZE = 4000;
constexpr size_t NEW_GAME_SIZE = 346;
constexpr size_t MOVE_SIZE = 41;
constexpr size_t CASTLE_SIZE = 17;
constexpr size_t LOAD_GAME_SIZE = 372;
constexpr size_t ADD_SECONDS_SIZE = 13;
constexpr size_t ANSWER_SIZE = 6;
constexpr size_t MOVE_LIST_ROW_SIZE = 30;
constexpr size_t MOVE_LIST_FIELD_SIZE = 10;

// Total size of a message of this type; 0 for a type of 13 or more.
size_t MessageSize(uint8_t type);

// Little-endian field access at an offset.
void PutU8(uint8_t* p, size_t offset, uint8_t v);
void PutU32(uint8_t* p, size_t offset, uint32_t v);
void PutI32(uint8_t* p, size_t offset, int32_t v);
uint8_t GetU8(const uint8_t* p, size_t offset);
uint32_t GetU32(const uint8_t* p, size_t offset);
int32_t GetI32(const uint8_t* p, size_t offset);

struct MoveMessage {
    int32_t fromRow = 0, fromCol = 0, toRow = 0, toCol = 0;
    int32_t promotion = 0;
    int32_t enPassantRow = -1, enPassantCol = -1;
    int32_t whiteClock = 0, blackClock = 0;
};

struct CastleMessage {
    uint32_t queenSide = 0;
    int32_t whiteClock = 0, blackClock = 0;
};

struct NewGameMessage {
    uint8_t type = MSG_NEW_GAME_NO_TIME;
    uint32_t serverColour = 0;
    uint32_t whiteMinutes = 0, blackMinutes = 0, incrementSeconds = 0;
    uint8_t giveaway = 0;
    int32_t board[81] = {};
};

struct LoadGameHeader {
    int32_t board[81] = {};
    uint32_t sideToMove = 0;
    uint32_t saverColour = 0;
    uint32_t whiteMinutes = 0, blackMinutes = 0;
    uint32_t whiteMoveCount = 0, blackMoveCount = 0;
    int32_t whiteClock = 0, blackClock = 0;
    uint8_t kingMoved = 0, rookMovedCol0 = 0, rookMovedCol7 = 0;
    uint32_t incrementSeconds = 0;
    uint32_t moveListBytes = 0;
};

struct AddSecondsMessage {
    int32_t whiteClock = 0, blackClock = 0;
};

// Encoders write the whole message (header included) into out, resized to the
// fixed size of the kind.
void EncodeHeaderOnly(uint8_t type, std::vector<uint8_t>& out);   // resign, draw offer, take-back request
void EncodeAnswer(uint8_t type, bool accepted, std::vector<uint8_t>& out);
void EncodeChat(const char* text, std::vector<uint8_t>& out);     // at most 999 characters are taken
void EncodeMove(const MoveMessage& m, std::vector<uint8_t>& out);
void EncodeCastle(const CastleMessage& m, std::vector<uint8_t>& out);
void EncodeNewGame(const NewGameMessage& m, std::vector<uint8_t>& out);
void EncodeLoadGameHeader(const LoadGameHeader& m, std::vector<uint8_t>& out);
void EncodeAddSeconds(const AddSecondsMessage& m, std::vector<uint8_t>& out);

// Decoders read a whole message of the fixed size (type byte at offset 0).
MoveMessage DecodeMove(const uint8_t* msg);
CastleMessage DecodeCastle(const uint8_t* msg);
NewGameMessage DecodeNewGame(const uint8_t* msg);
LoadGameHeader DecodeLoadGameHeader(const uint8_t* msg);
AddSecondsMessage DecodeAddSeconds(const uint8_t* msg);
bool DecodeAnswer(const uint8_t* msg);
