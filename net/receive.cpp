// Placeholder until the real one lands.
#include "net/receive.h"

void StartReceiveThread() {}
