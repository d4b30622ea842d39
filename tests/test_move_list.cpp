// The move list rows that the move texts fill.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "platform/platform.h"
#include "rules/rules.h"
#include "view/move_list.h"

namespace {

// Clears the fake platform so that every case starts with an empty move list.
class MoveListFixture : public ::testing::Test {
protected:
    void SetUp() override { FakeReset(); }
};

// ---------------------------------------------------------------- move list rows

struct ListCall {
    int column;
    const char* text;
};
// One table case: the name used in test output, the rows filled in beforehand, the AddMoveToList
// calls made, and the expected label, white and black cells of each row.
struct ListCase {
    const char* name;
    int rowsBefore;   // rows 1..n, both cells "w<n>" and "b<n>"
    std::vector<ListCall> calls;
    std::vector<std::array<std::string, 3>> rows;
};
// Makes gtest print a case by its name.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// Column 901 is white's and 902 black's. A text "N.move" writes the move into row N when that row
// exists, otherwise it opens a new row labelled by its position. No number, zero, a non-digit
// before the number, column 903 and an overflowing number all leave the list unchanged.
const ListCase listCases[] = {
    {"WhiteOpensARow", 0, {{901, "1.e2-e4"}}, {{"1", "e2-e4", ""}}},
    {"BlackFillsTheRowOfItsNumber", 0, {{901, "1.e2-e4"}, {902, "1.e7-e5"}}, {{"1", "e2-e4", "e7-e5"}}},
    {"RowShowsItsPositionNotTheNumber", 0, {{902, "5.e7-e5"}, {901, "6.d2-d4"}},
     {{"1", "", "e7-e5"}, {"2", "d2-d4", ""}}},
    {"NumberWithinTheListReplacesTheCell", 2, {{901, "1.d2-d4"}},
     {{"1", "d2-d4", "b1"}, {"2", "w2", "b2"}}},
    {"MalformedTextsAreIgnored", 1,
     {{901, "e2-e4"}, {901, ".e2-e4"}, {901, "0.e2-e4"}, {902, "x1.e2-e4"}, {903, "1.e2-e4"}, {901, "99999999999999999.a"}},
     {{"1", "w1", "b1"}}},
};

class MoveListTest : public MoveListFixture, public ::testing::WithParamInterface<ListCase> {};

TEST_P(MoveListTest, RowsFollowTheMoveNumbers) {
    const ListCase& c = GetParam();
    // The pre-filled rows use the list calls directly, labelled "1".."n" with cells "wN" and "bN",
    // so that a replaced cell is easy to tell apart.
    for (int n = 1; n <= c.rowsBefore; ++n) {
        MoveListInsertRow(n - 1, std::to_string(n).c_str());
        MoveListSetCell(n - 1, 1, ("w" + std::to_string(n)).c_str());
        MoveListSetCell(n - 1, 2, ("b" + std::to_string(n)).c_str());
    }
    for (const ListCall& call : c.calls) AddMoveToList(call.column, call.text);
    ASSERT_EQ(MoveListRowCount(), static_cast<int>(c.rows.size()));
    for (size_t r = 0; r < c.rows.size(); ++r)
        for (int col = 0; col < 3; ++col) EXPECT_EQ(MoveListCell(static_cast<int>(r), col), c.rows[r][col]) << r << "," << col;
}

// The case names become the test names, so each one must be unique and a valid test identifier.
INSTANTIATE_TEST_SUITE_P(Table, MoveListTest, ::testing::ValuesIn(listCases),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });


}  // namespace
