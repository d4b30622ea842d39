// The player's own moves, from the rules' report to the box, the log, the
// move list, the sound, the message to the peer and the repaint, in that order.
#include "net/local_move.h"

#include <utility>
#include <vector>

#include "net/peer.h"
#include "net/wire.h"
#include "platform/platform.h"
#include "rules/history.h"
#include "rules/rules.h"
#include "view/message_log.h"
#include "view/move_list.h"

namespace {

constexpr int PROMOTION_LIST = 901;
constexpr int ID_OK = 1;
constexpr int ID_CANCEL = 2;
// The dialog ends with this base plus the chosen kind, so that an end code
// of the platform's own (2 for a dialog nobody ended) never reads as a piece.
constexpr int CHOICE_BASE = 1000;

const DialogControl promotionControls[] = {
    {CTL_GROUP, -1, "", 9, 4, 156, 112, CF_NONE},
    {CTL_LABEL, -1, "Select the new piece :", 22, 9, 120, 8, CF_NONE},
    {CTL_LIST, PROMOTION_LIST, "", 22, 24, 131, 64, CF_NONE},
    {CTL_BUTTON, ID_OK, "OK", 63, 98, 50, 14, CF_DEFAULT},
};

const DialogTemplate promotionDialog = {
    "DIALOG_2", "Korvax Chess - Pawn Promotion", 175, 120, "MS Sans Serif", 8,
    promotionControls, static_cast<int>(sizeof promotionControls / sizeof promotionControls[0]),
};

// Kinds in list order; the king is listed only in Giveaway.
const int entryKinds[] = {6, 5, 4, 3, 2};
const char* const entryNames[] = {"King", "Queen", "Root", "Bishop", "Knight"};

int FirstEntry() { return GameState.giveaway ? 0 : 1; }

int KindOfEntry(int index) {
    const int first = FirstEntry();
    const int count = 5 - first;
    if (index < 0 || index >= count) index = 0;
    return entryKinds[first + index];
}

bool PromotionDialogProc(DialogContext* dlg, int event, int id) {
    switch (event) {
    case DLG_INIT:
        for (int i = FirstEntry(); i < 5; ++i) DialogListAdd(dlg, PROMOTION_LIST, entryNames[i]);
        DialogListSelect(dlg, PROMOTION_LIST, 0);
        return true;
    case DLG_COMMAND:
        if (id == ID_OK) {
            DialogEnd(dlg, CHOICE_BASE + KindOfEntry(DialogListSelected(dlg, PROMOTION_LIST)));
            return true;
        }
        if (id == ID_CANCEL) {
            DialogEnd(dlg, CHOICE_BASE + KindOfEntry(0));
            return true;
        }
        return false;
    case DLG_CANCEL:
        DialogEnd(dlg, CHOICE_BASE + KindOfEntry(0));
        return true;
    default:
        return false;
    }
}

void SendMade(const MoveReport& r) {
    SetAgreedClocks(GameState.whiteClock, GameState.blackClock);
    std::vector<uint8_t> bytes;
    SentMove sent;
    sent.game = GameState.gameSerial;
    if (r.castle) {
        CastleMessage msg;
        msg.queenSide = r.queenSide ? 1 : 0;
        msg.whiteClock = GameState.whiteClock;
        msg.blackClock = GameState.blackClock;
        EncodeCastle(msg, bytes);
        sent.castle = 1;
        sent.queenSide = msg.queenSide;
    } else {
        MoveMessage msg;
        msg.fromRow = r.from.row;
        msg.fromCol = r.from.col;
        msg.toRow = r.to.row;
        msg.toCol = r.to.col;
        msg.promotion = r.promotion;
        msg.enPassantRow = r.passedOver.row;
        msg.enPassantCol = r.passedOver.col;
        msg.whiteClock = GameState.whiteClock;
        msg.blackClock = GameState.blackClock;
        EncodeMove(msg, bytes);
        sent.from = r.from;
        sent.to = r.to;
        sent.promotion = r.promotion;
    }
    SendToPeer(bytes);
    NoteSentMove(sent);
    ++GameState.peerTurns;
}

}  // namespace

int AskPromotionKind(uint32_t) { return RunDialog(promotionDialog, PromotionDialogProc, true) - CHOICE_BASE; }

void AnnounceGiveawayEnd() {
    if (GiveawayOver()) ShowBox("Message", "Mate !");
}

bool PlayUserMove() {
    // The undo point keeps the list as it stood before the move.
    MoveListRowTexts rowsBefore = MoveListRows();
    MoveReport r;
    if (!AttemptMove(false, false, &r, AskPromotionKind)) {
        if (r.outcome == MOVE_NOT_IN_GAME) AppendLog("Not in a game !", GameState.ownSide, true);
        if (r.outcome == MOVE_REFUSED) ShowBox(r.title, r.text);
        return false;
    }
    LastMoveUndo.moveList = std::move(rowsBefore);
    if (r.checkState == CHECK_MATE) AppendLog("Mate!", r.side, true);
    AddMoveToList(MoveColumn(r.side), r.moveText);
    PlayMoveSound();
    SendMade(r);
    RepaintMainWindow();
    if (!r.castle) AnnounceGiveawayEnd();
    return true;
}
