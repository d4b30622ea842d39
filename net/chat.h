// The chat line: chat text, or a typed move such as e2-e4.
#pragma once

void SendChatLine();
