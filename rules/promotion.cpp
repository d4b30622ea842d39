// Pawn promotion: the player picks the new piece in "DIALOG_2".
#include "platform/platform.h"
#include "rules/rules.h"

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

}  // namespace

int FarRankPawnColumn(uint32_t side) {
    const int row = FarRank(side);
    const int32_t pawn = side == WHITE ? W_PAWN : B_PAWN;
    for (int col = 0; col < 8; ++col)
        if (GameState.board[CellIndex(row, col)] == pawn) return col;
    return -1;
}

int32_t PromotePawn(uint32_t side) {
    const int row = FarRank(side);
    const int col = FarRankPawnColumn(side);
    if (col < 0) return 0;

    const uint32_t game = GameState.gameSerial;
    const int result = RunDialog(promotionDialog, PromotionDialogProc, true);
    // A new game or load came in while the dialog was open: the pawn is gone.
    if (GameState.gameSerial != game) return 0;
    int kind = result - CHOICE_BASE;
    if (kind < 2 || kind > 6 || (kind == 6 && !GameState.giveaway)) kind = KindOfEntry(0);
    const int32_t code = side == WHITE ? kind : kind + 7;
    GameState.board[CellIndex(row, col)] = code;
    return code;
}
