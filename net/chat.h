// The chat line: chat text, or a typed move such as e2-e4.
#pragma once

#include <cstddef>

// Enter in the chat line or the Talk button.
void SendChatLine();

// "<colour> text\r\n" into out (size bytes with the NUL). An overlong text is
// cut so that the line end always survives; at most 999 characters of text
// are ever taken.
void FormatChatEcho(char* out, size_t size, const char* colourName, const char* text);
