// The startup dialog: server or client mode, the port, and the server's host.
#include "app/startup_dialog.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "net/connection.h"

namespace {

// Command ids that StartupDialogProc switches on; DialogEnd later passes the literals 1 and 2,
// which equal ID_OK and ID_CANCEL, as the dialog's result.
enum {
    ID_OK = 1,
    ID_CANCEL = 2,
    ID_SERVER_PORT = 101,
    ID_HOST = 102,
    ID_CLIENT_PORT = 103,
    ID_SERVER_MODE = 301,
    ID_CLIENT_MODE = 302,
};

const DialogControl startupControls[] = {
    {CTL_GROUP, -1, "Please choose the connection method", 8, 6, 332, 79, CF_NONE},
    {CTL_RADIO, ID_SERVER_MODE, "Server Mode", 17, 23, 60, 12, CF_GROUP_START},
    {CTL_RADIO, ID_CLIENT_MODE, "Client Mode", 18, 39, 60, 12, CF_NONE},
    {CTL_LABEL, -1, "Port Number:", 90, 25, 47, 8, CF_NONE},
    {CTL_EDIT, ID_SERVER_PORT, "3331", 142, 23, 186, 12, CF_NO_HSCROLL},
    {CTL_LABEL, -1, "IP Address :", 80, 41, 44, 8, CF_NONE},
    {CTL_EDIT, ID_HOST, "127.0.0.1", 142, 39, 111, 12, CF_NO_HSCROLL},
    {CTL_LABEL, -1, "Port :", 259, 41, 22, 8, CF_NONE},
    {CTL_EDIT, ID_CLIENT_PORT, "3331", 287, 39, 41, 12, CF_NO_HSCROLL},
    {CTL_BUTTON, ID_OK, "OK", 127, 57, 40, 14, CF_NONE},
    {CTL_BUTTON, ID_CANCEL, "Cancel", 173, 57, 40, 14, CF_NONE},
};

// PortAccepted asks this when the server port text is "2222". The client version below differs
// only in the word RECORD or PLAY.
constexpr const char* PORT_QUESTION_SERVER =
    "Using port 2222 switches your system to half duplex . You are only able to RECORD sound . Are you sure you want "
    "to continue ?";
constexpr const char* PORT_QUESTION_CLIENT =
    "Using port 2222 switches your system to half duplex . You are only able to PLAY sound . Are you sure you want "
    "to continue ?";

// The title with this PC's own IPv4 address: the first of its interfaces
// that is not loopback (the host name often resolves to 127.0.x.1), else the
// address its name resolves to.
void ShowOwnAddress(DialogContext* dlg) {
    char outside[INET_ADDRSTRLEN] = {};
    ifaddrs* interfaces = nullptr;
    // If getifaddrs fails or finds no suitable interface, the name look-up below runs instead. The
    // list is freed before the title is set in either case.
    if (getifaddrs(&interfaces) == 0) {
        const bool found = FirstOutsideIpv4(interfaces, outside, sizeof outside);
        freeifaddrs(interfaces);
        if (found) {
            char title[1100] = {};
            snprintf(title, sizeof title, "KChess Startup - Current IP %s", outside);
            DialogSetTitle(dlg, title);
            return;
        }
    }
    char name[1000] = {};
    // Passing one byte less than the zeroed buffer keeps the name terminated even if gethostname
    // cuts it short.
    if (gethostname(name, sizeof name - 1) != 0) return;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A failed or empty look-up returns early and leaves the template's title unchanged.
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return;
    char dotted[INET_ADDRSTRLEN] = {};
    bool ok = false;
    // The loop stops at the first AF_INET entry that inet_ntop converts.
    for (addrinfo* a = found; a && !ok; a = a->ai_next)
        if (a->ai_family == AF_INET)
            ok = inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr, dotted,
                           sizeof dotted) != nullptr;
    freeaddrinfo(found);
    if (!ok) return;
    char title[1100] = {};
    snprintf(title, sizeof title, "KChess Startup - Current IP %s", dotted);
    DialogSetTitle(dlg, title);
}

}  // namespace

bool FirstOutsideIpv4(const ifaddrs* list, char* text, size_t size) {
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK)) continue;
        const in_addr address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr;
        if ((ntohl(address.s_addr) >> 24) == 127) continue;
        return inet_ntop(AF_INET, &address, text, static_cast<socklen_t>(size)) != nullptr;
    }
    return false;
}

namespace {

// Each mode enables its own fields and disables the other's, which matches the fields that Ok
// reads for the checked mode.
void ServerMode(DialogContext* dlg) {
    DialogEnable(dlg, ID_SERVER_PORT, true);
    DialogFocus(dlg, ID_SERVER_PORT);
    DialogEnable(dlg, ID_HOST, false);
    DialogEnable(dlg, ID_CLIENT_PORT, false);
}

void ClientMode(DialogContext* dlg) {
    DialogEnable(dlg, ID_HOST, true);
    DialogEnable(dlg, ID_CLIENT_PORT, true);
    DialogFocus(dlg, ID_HOST);
    DialogEnable(dlg, ID_SERVER_PORT, false);
}

// The port 2222 question; true when the dialog may end.
bool PortAccepted(const char* question) {
    // The text is compared exactly as typed, so only the exact text "2222" raises the question.
    if (strcmp(Connection.portText, "2222") != 0) return true;
    // the open dialog owns it, not the main window
    return ShowBox("Message", question, BOX_YES_NO, BOX_ICON_QUESTION, ANSWER_NO, false) == ANSWER_YES;
}

// If neither mode is checked, nothing happens. If the user answers No, role and port are already
// written to Connection, but the dialog stays open for another try.
void Ok(DialogContext* dlg) {
    if (DialogIsChecked(dlg, ID_SERVER_MODE)) {
        Connection.role = ROLE_SERVER;
        DialogGetText(dlg, ID_SERVER_PORT, Connection.portText, sizeof Connection.portText);
        if (PortAccepted(PORT_QUESTION_SERVER)) DialogEnd(dlg, 1);
    } else if (DialogIsChecked(dlg, ID_CLIENT_MODE)) {
        Connection.role = ROLE_CLIENT;
        DialogGetText(dlg, ID_HOST, Connection.host, sizeof Connection.host);
        DialogGetText(dlg, ID_CLIENT_PORT, Connection.portText, sizeof Connection.portText);
        if (PortAccepted(PORT_QUESTION_CLIENT)) DialogEnd(dlg, 1);
    }
}

// An installed program keeps its page in PREFIX/share/kchess, found from the
// program's own path; empty when there is none.
std::string InstalledHelpPage() {
    char exe[4096];
    // readlink does not terminate the string, so the path is built from the returned length n.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    std::string page(exe, static_cast<size_t>(n));
    // The string is cut after the last slash to keep the program's directory. For example,
    // /usr/bin/kchess becomes /usr/bin/../share/kchess/KCHESS.HTM. Without a slash, npos + 1 is 0,
    // which erases the whole name and leaves a relative path.
    page.erase(page.find_last_of('/') + 1);
    page += "../share/kchess/KCHESS.HTM";
    struct stat info {};
    return stat(page.c_str(), &info) == 0 ? page : std::string();
}

// The page in the current directory comes first, then the installed one; a
// copy from the resources stands in when there is neither.
void Help() {
    const char* page = "KCHESS.HTM";
    struct stat info {};
    if (stat(page, &info) != 0) {
        const std::string installed = InstalledHelpPage();
        if (!installed.empty()) {
            OpenHelpPage(installed.c_str());
            return;
        }
        std::vector<uint8_t> bytes;
        if (LoadResource("KCHESS.HTM", bytes))
            if (FILE* f = fopen(page, "wbx")) {
                const bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
                if (fclose(f) != 0 || !written) remove(page);
            }
    }
    OpenHelpPage(page);
}

}  // namespace

// The template holds the resource name, the title, the size 349 x 92 in dialog units, the font,
// and the controls with a count taken from the array.
const DialogTemplate StartupDialogTemplate = {
    "DIALOG_3",       "Korvax Chess Startup", 349, 92, "MS Sans Serif", 8, startupControls,
    static_cast<int>(sizeof startupControls / sizeof startupControls[0]),
};

// Returns true for each event it handles. DLG_INIT produces the same field state as ServerMode but
// sets no focus. The Cancel button and DLG_CANCEL both end the dialog with 2.
bool StartupDialogProc(DialogContext* dlg, int event, int id) {
    switch (event) {
    case DLG_INIT:
        DialogSetChecked(dlg, ID_SERVER_MODE, true);
        DialogEnable(dlg, ID_HOST, false);
        DialogEnable(dlg, ID_CLIENT_PORT, false);
        ShowOwnAddress(dlg);
        return true;
    case DLG_COMMAND:
        switch (id) {
        case ID_SERVER_MODE: ServerMode(dlg); return true;
        case ID_CLIENT_MODE: ClientMode(dlg); return true;
        case ID_OK: Ok(dlg); return true;
        case ID_CANCEL: DialogEnd(dlg, 2); return true;
        default: return false;
        }
    case DLG_CANCEL:
        DialogEnd(dlg, 2);
        return true;
    case DLG_HELP:
        Help();
        return true;
    default:
        return false;
    }
}

int RunStartupDialog() { return RunDialog(StartupDialogTemplate, StartupDialogProc, false); }
