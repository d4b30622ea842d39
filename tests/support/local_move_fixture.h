// Fixture for the suites of the player's own moves on the headless platform:
// the rules fixture, plus the bytes sent to the peer and the promotion dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/local_move.h"
#include "net/peer.h"
#include "platform/fake/fake_platform.h"
#include "platform/platform.h"
#include "support/rules_fixture.h"

class LocalMoveFixture : public RulesFixture {
protected:
    std::vector<std::vector<uint8_t>> sent;

    void SetUp() override {
        RulesFixture::SetUp();
        FakeReset();
        sent.clear();
        SetPeerSink([this](const uint8_t* bytes, size_t size) { sent.emplace_back(bytes, bytes + size); });
    }
    void TearDown() override {
        SetPeerSink(nullptr);
        SetDialogHook(nullptr);
    }

    static bool UserMove(const char* from, const char* to) {
        GameState.moveFrom = Sq(from);
        GameState.moveTo = Sq(to);
        return PlayUserMove();
    }

    // The promotion dialog selects the entry named `entry` and presses OK.
    static void PickOnPromotion(const std::string& entry) {
        SetDialogHook([entry](const DialogTemplate&, DialogContext* dlg) {
            const std::vector<std::string> items = FakeDialogListItems(dlg, 901);
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i] == entry) DialogListSelect(dlg, 901, static_cast<int>(i));
            DialogSend(dlg, DLG_COMMAND, 1);
        });
    }
};
