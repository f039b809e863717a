// History: a most-recently-used list of eight distinct lines.
#include "editor/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calc::editor {
namespace {

std::vector<std::string> entries() {
  std::vector<std::string> list;
  for (int n = 1; n <= history_count(); ++n) list.emplace_back(history_get(n));
  return list;
}

struct HistoryTest : testing::Test {
  void SetUp() override { history_init(); }
  void add_all(const std::vector<std::string>& lines) {
    for (const auto& line : lines) history_add(line.c_str());
  }
};

TEST_F(HistoryTest, OrdersEntriesMostRecentFirst) {
  struct Case {
    std::vector<std::string> added;
    std::vector<std::string> expected;
  };
  // clang-format off
  const Case cases[] = {
      {{}, {}},
      {{"1+2"}, {"1+2"}},
      {{"a", "a"}, {"a"}},                              // twice in a row: stored once
      {{"a", "b", "c", "a"}, {"a", "c", "b"}},          // an older line moves to the front
      {{"a", "b", "c", "d", "b"}, {"b", "d", "c", "a"}},  // older ones keep their places
      {{"his", "HIS", "H IS"}, {"H IS", "HIS", "his"}}, // case and blanks count
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9"}, {"9", "8", "7", "6", "5", "4", "3", "2"}},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "1", "9"}, {"9", "1", "8", "7", "6", "5", "4", "3"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.added));
    history_init();
    add_all(c.added);
    EXPECT_EQ(entries(), c.expected);
    EXPECT_EQ(history_count(), static_cast<int>(c.expected.size()));
  }
}

TEST_F(HistoryTest, AddReturnsTheLineOnlyWhenItBecameANewEntry) {
  const char* line = "x=1";
  EXPECT_EQ(history_add(line), line);
  EXPECT_EQ(history_add("x=1"), nullptr);  // already there
  EXPECT_EQ(history_add(""), nullptr);
  EXPECT_EQ(history_add(nullptr), nullptr);
  EXPECT_EQ(entries(), std::vector<std::string>{"x=1"});
}

TEST_F(HistoryTest, KeepsItsOwnCopyOfEachLine) {
  char typed[] = "abc";
  history_add(typed);
  typed[0] = 'X';  // the caller reuses its buffer for the next line
  EXPECT_STREQ(history_get(1), "abc");
}

TEST_F(HistoryTest, GetOutsideTheEntriesGivesNull) {
  add_all({"a", "b"});
  for (const int n : {0, -1, 3, 8, 9, 1000}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(history_get(n), nullptr);
  }
  add_all({"c", "d", "e", "f", "g", "h", "i"});
  EXPECT_STREQ(history_get(8), "b");
  EXPECT_EQ(history_get(9), nullptr);
}

TEST_F(HistoryTest, InitEmptiesAFullHistory) {
  add_all({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
  history_init();
  EXPECT_EQ(history_count(), 0);
  EXPECT_EQ(history_get(1), nullptr);
  add_all({"z"});
  EXPECT_EQ(entries(), std::vector<std::string>{"z"});
}

}  // namespace
}  // namespace calc::editor
