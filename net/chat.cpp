// Placeholder until the real one lands.
#include "net/chat.h"

void SendChatLine() {}
