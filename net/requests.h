// Resign, draw offer, take-back request, seconds for the opponent.
#pragma once

void ResignGame();
void OfferDraw();
void RequestTakeBack();
void AddSecondsToOpponent(int commandId);   // 301..306

// The answers to the peer's requests, run on the UI thread by the receive side.
void HandleDrawOffer();
void HandleDrawAnswer(bool accepted);
// The peer's half of a take-back, run on the UI thread by the receive side.
// A request is answered at once with a refusal when a move crossed it (this
// side has moved since) or there is nothing of the peer's to undo; otherwise
// the user decides. An accepted answer undoes our own last move only when no
// move crossed the request, so both PCs stay on one position; an answer to no
// request of ours, or to one asked before the game was replaced, is dropped.
void HandleTakeBackRequest();
void HandleTakeBackAnswer(bool accepted);
