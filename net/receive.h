// The thread that reads the peer's messages. It only reads the socket: each
// whole message is applied on the UI thread (RunOnUiThread), so the game state
// and the widgets are touched by one thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Starts ReceiveThread, detached, on Connection.peerSocket.
void StartReceiveThread();

// What the UI thread does with one whole message handed over by the receive
// thread: message is its fixed part (MessageSize bytes); for a load message,
// block holds the blockBytes of its move list.
void ApplyWholeMessage(const uint8_t* message, const uint8_t* block, size_t blockBytes);

// Tests: waits until every receive thread started so far has ended, calling
// whileWaiting (for instance to run the work queued for the UI thread) in the
// meantime. False when timeoutMs passed first.
bool JoinReceiveThreadForTests(int timeoutMs, const std::function<void()>& whileWaiting = {});
