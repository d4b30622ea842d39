// Resign, draw offer, take-back request, seconds for the opponent.
#pragma once

void ResignGame();
void OfferDraw();
void RequestTakeBack();
void AddSecondsToOpponent(int commandId);   // 301..306
