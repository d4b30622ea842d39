#include "view/message_log.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "platform/platform.h"
#include "view/settings_record.h"

void AppendLog(const char* text, uint32_t side, bool gameMessage) {
    if (!text) text = "";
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
    // Written aside and renamed over, so a sound still playing from the old
    // file (this copy's or another copy's in the same folder) is never cut
    // short under the player's feet.
    char tmp[64];
    snprintf(tmp, sizeof tmp, "ko.wav.%ld.tmp", static_cast<long>(getpid()));
    if (FILE* f = fopen(tmp, "wb")) {
        const bool written = fwrite(wav.data(), 1, wav.size(), f) == wav.size();
        if (fclose(f) == 0 && written) rename(tmp, "ko.wav");
        else remove(tmp);
    }
    PlaySoundFile("ko.wav");
}
