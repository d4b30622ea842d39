// The player's own moves: the rules judge and carry them out, and this turns
// the outcome into a box, log lines, the move list, a sound and the message
// to the peer. net/ is the game flow above view/: every action of the player
// or the peer becomes boxes, log lines, sounds and messages here.
#pragma once

#include <cstdint>

// The move from GameState.moveFrom to GameState.moveTo that the mouse or a
// typed line gives. A refusal shows its box ("Not in a game !" goes to the
// log); a legal move is listed, sounded, sent and painted. True when made.
bool PlayUserMove();
// "DIALOG_2": the kind (2..6) the player picks for a pawn of `side` on its
// far rank; the king is offered only in Giveaway.
int AskPromotionKind(uint32_t side);
// Giveaway: the "Mate !" box when a side has no pieces left.
void AnnounceGiveawayEnd();
