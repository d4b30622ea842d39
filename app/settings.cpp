// The colour settings in KCHESS.INI: a small reader and writer of the INI
// format. Section and key names match without regard to case; the first
// matching section and key count. A write changes one key's line and leaves
// every other line of the file as it was.
#include "app/settings.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Line {
    std::string text;   // without its line end
    std::string end;    // "\n", "\r\n" or "" for a last line without one
};

struct KeyField {
    const char* key;
    Rgb SettingsRecord::*field;
};

// The order in which the start-up reads them.
const KeyField keyFields[] = {
    {"awc", &SettingsRecord::whitePieceColor}, {"abc", &SettingsRecord::blackPieceColor},
    {"wc", &SettingsRecord::whiteBoxColor},    {"bc", &SettingsRecord::blackBoxColor},
    {"wwc", &SettingsRecord::whiteMessageColor}, {"bbc", &SettingsRecord::blackMessageColor},
    {"bg", &SettingsRecord::itemBackground},   {"fg", &SettingsRecord::itemForeground},
};

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const char* b) {
    const size_t n = strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void SplitLines(const std::string& data, std::vector<Line>& lines) {
    size_t pos = 0;
    while (pos < data.size()) {
        const size_t nl = data.find('\n', pos);
        Line line;
        if (nl == std::string::npos) {
            line.text = data.substr(pos);
            pos = data.size();
        } else {
            line.text = data.substr(pos, nl - pos);
            line.end = "\n";
            pos = nl + 1;
        }
        if (!line.end.empty() && !line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.end = "\r\n";
        }
        lines.push_back(line);
    }
}

bool ReadLines(const char* path, std::vector<Line>& lines) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    std::string data;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
    fclose(f);
    SplitLines(data, lines);
    return true;
}

// "[name]" gives true and the trimmed name.
bool SectionName(const std::string& text, std::string& name) {
    std::string t = Trim(text);
    if (t.size() >= 3 && static_cast<unsigned char>(t[0]) == 0xEF && static_cast<unsigned char>(t[1]) == 0xBB &&
        static_cast<unsigned char>(t[2]) == 0xBF)
        t = Trim(t.substr(3));   // a byte-order mark before the first section
    if (t.empty() || t[0] != '[') return false;
    const size_t close = t.find(']');
    if (close == std::string::npos) return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

// "key = value" gives true with the trimmed key and value.
bool KeyValue(const std::string& text, std::string& key, std::string& value) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(text.substr(0, eq));
    value = Trim(text.substr(eq + 1));
    return !key.empty();
}

// Finds the line range of the first section called `section`: the index of
// its header line and the end (exclusive) of its lines. False when missing.
bool FindSection(const std::vector<Line>& lines, const char* section, size_t& header, size_t& end) {
    std::string name;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!SectionName(lines[i].text, name) || !SameName(name, section)) continue;
        header = i;
        end = i + 1;
        while (end < lines.size() && !SectionName(lines[end].text, name)) ++end;
        return true;
    }
    return false;
}

// A decimal number as the profile functions read it: leading blanks, an
// optional sign, the digits up to the first other character (none: 0); the
// value wraps modulo 2^32.
uint32_t DecimalValue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint32_t v = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        v = v * 10u + static_cast<uint32_t>(text[i++] - '0');
    return negative ? 0u - v : v;
}

// Strips one pair of matching quotes, as the profile functions do.
std::string Unquote(const std::string& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool WriteLines(const char* path, const std::vector<Line>& lines) {
    // A temporary file renamed over the old one: a failed write leaves the old file whole.
    const std::string temp = std::string(path) + ".tmp" + std::to_string(static_cast<long>(getpid()));
    FILE* f = fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = true;
    for (const Line& line : lines) {
        if (fwrite(line.text.data(), 1, line.text.size(), f) != line.text.size()) ok = false;
        if (fwrite(line.end.data(), 1, line.end.size(), f) != line.end.size()) ok = false;
    }
    if (fflush(f) != 0) ok = false;
    if (ok && fsync(fileno(f)) != 0) ok = false;
    if (fclose(f) != 0) ok = false;
    if (!ok || rename(temp.c_str(), path) != 0) {
        remove(temp.c_str());
        return false;
    }
    return true;
}

bool FindSettingValue(const std::vector<Line>& lines, const char* section, const char* key, uint32_t* value) {
    size_t header = 0, end = 0;
    if (!FindSection(lines, section, header, end)) return false;
    std::string k, v;
    for (size_t i = header + 1; i < end; ++i) {
        if (!KeyValue(lines[i].text, k, v) || !SameName(k, key)) continue;
        v = Unquote(v);
        if (v.empty()) return false;   // an empty value counts as missing
        *value = DecimalValue(v);
        return true;
    }
    return false;
}

void TakeSettings(const std::vector<Line>& lines) {
    for (const KeyField& kf : keyFields) {
        uint32_t value = 0;
        if (FindSettingValue(lines, SETTINGS_SECTION, kf.key, &value)) Settings.*kf.field = value;
    }
    uint32_t coordinates = 0;
    if (FindSettingValue(lines, SETTINGS_SECTION, COORDINATES_KEY, &coordinates)) Settings.showCoordinates = coordinates != 0;
}

}  // namespace

bool ReadSettingValue(const char* path, const char* section, const char* key, uint32_t* value) {
    std::vector<Line> lines;
    return ReadLines(path, lines) && FindSettingValue(lines, section, key, value);
}

bool WriteSettingValue(const char* path, const char* section, const char* key, const char* value) {
    std::vector<Line> lines;
    ReadLines(path, lines);
    // New lines take the line end that the file already uses.
    std::string eol = "\n";
    for (const Line& l : lines)
        if (!l.end.empty()) {
            eol = l.end;
            break;
        }
    const Line newLine{std::string(key) + "=" + value, eol};
    size_t header = 0, end = 0;
    if (FindSection(lines, section, header, end)) {
        std::string k, v;
        for (size_t i = header + 1; i < end; ++i) {
            if (!KeyValue(lines[i].text, k, v) || !SameName(k, key)) continue;
            // keep the key as the file spells it
            lines[i].text = k + "=" + value;
            return WriteLines(path, lines);
        }
        // after the section's last non-blank line
        size_t at = end;
        while (at > header + 1 && Trim(lines[at - 1].text).empty()) --at;
        if (at > 0 && lines[at - 1].end.empty()) lines[at - 1].end = eol;
        lines.insert(lines.begin() + static_cast<long>(at), newLine);
        return WriteLines(path, lines);
    }
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = eol;
    lines.push_back({std::string("[") + section + "]", eol});
    lines.push_back(newLine);
    return WriteLines(path, lines);
}

void LoadSettings(const char* path) {
    std::vector<Line> lines;
    if (ReadLines(path, lines)) TakeSettings(lines);
}

void LoadSettingsText(const std::string& text) {
    std::vector<Line> lines;
    SplitLines(text, lines);
    TakeSettings(lines);
}

void StoreShowCoordinates(bool show, const char* path) {
    Settings.showCoordinates = show;
    WriteSettingValue(path, SETTINGS_SECTION, COORDINATES_KEY, show ? "1" : "0");
}

void StoreSetting(const char* key, Rgb value, const char* path) {
    for (const KeyField& kf : keyFields) {
        if (strcmp(kf.key, key) != 0) continue;
        Settings.*kf.field = value;
        char text[32] = {};
        snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
        // a failed write is not reported: the colour still holds for this run
        WriteSettingValue(path, SETTINGS_SECTION, key, text);
        return;
    }
}
