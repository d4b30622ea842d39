#include "view/message_log.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/settings.h"
#include "platform/platform.h"

void AppendLog(const char* text, uint32_t side, bool gameMessage) {
    char line[LOG_LINE_SIZE] = {};
    Rgb color = side == 1 ? Settings.blackMessageColor : Settings.whiteMessageColor;
    if (gameMessage) {
        color = Settings.gameMessageColor;
        // snprintf cuts an overlong text instead of writing past the line
        snprintf(line, sizeof line, "***<Game>*** %s\r\n", text);
        PlayMoveSound();
    } else {
        snprintf(line, sizeof line, "%s", text);
    }
    LogAppendText(line, color);
    FocusChatLine();
}

void PlayMoveSound() {
    std::vector<uint8_t> wav;
    if (!LoadResource("SND", wav)) return;
    if (FILE* f = fopen("ko.wav", "wb")) {
        fwrite(wav.data(), 1, wav.size(), f);
        fclose(f);
    }
    PlaySoundFile("ko.wav");
}
