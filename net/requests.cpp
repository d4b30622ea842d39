// Placeholder until the real one lands.
#include "net/requests.h"

void ResignGame() {}
void OfferDraw() {}
void RequestTakeBack() {}
void AddSecondsToOpponent(int) {}
