// Saving and loading .chess files; the same bytes travel as the load message,
// so the file commands belong to the game flow beside the receive handling.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/game_state.h"

// No real game has a move list anywhere near this long; a larger block is refused.
constexpr uint32_t MAX_MOVE_LIST_BYTES = 30 * 10000;

void SaveGame();
void LoadGame();
// LoadGame once the file is read: checks, installs and sends its bytes;
// false (nothing changed) when they are not a sound game.
bool LoadGameBytes(const std::vector<uint8_t>& bytes);

// Checks a 372-byte header (type byte at offset 0) for a block of blockBytes:
// moveListBytes within MAX_MOVE_LIST_BYTES and equal to what is there, board
// cells, colours and move counts in range. False means: refuse it, change nothing.
// The type and length bytes are not looked at. A moveListBytes that is not a
// multiple of 30 passes: its whole rows are taken and the rest is ignored.
bool LoadedGameIsValid(const uint8_t* header, size_t blockBytes);
// Installs the header's fields and the block's rows into GameState and the
// move list. asClient: this PC plays the colour opposite to saverColour, and
// its castling flags come from its own king and rooks, not from the file.
// Leaves inGame, the time control, giveaway, the board's rotation and the
// clock timer alone; the en passant square and the last-move marker of the
// game before are dropped, and so is the take-back undo point.
void InstallLoadedGame(const uint8_t* header, const uint8_t* block, size_t blockBytes, bool asClient);

// The file's bytes for a state and move list rows ("#", white, black).
std::vector<uint8_t> EncodeSavedGame(const GameStateRecord& state, const std::vector<std::array<std::string, 3>>& rows);
// A client connected to a server may not load: true after the box that says so.
bool LoadRefused();
// What a load does with a checked file's bytes: install here, send to the peer, repaint.
void InstallAndSendGame(const std::vector<uint8_t>& bytes);
// Reads a regular file (no pipe or device), never more than `limit` bytes;
// false when it cannot be opened or read.
bool ReadRegularFile(const char* path, size_t limit, std::vector<uint8_t>& bytes);
// Writes beside the target and renames over it; false when nothing was written.
bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes);
