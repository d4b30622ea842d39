// The thread that reads the peer's messages and applies each on the UI thread.
#pragma once

// Starts ReceiveThread (detached) on Connection.peerSocket.
void StartReceiveThread();
