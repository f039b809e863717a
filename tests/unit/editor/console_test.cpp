// Console operations over the in-memory screen: the machine check, key codes, and
// the teletype behaviour the editor's arithmetic relies on.
#include "editor/console.h"

#include <gtest/gtest.h>

#include "platform/memory_screen.h"

namespace calc::editor {
namespace {

TEST(Console, MachineCheckLooksAtBothKeyboardBufferWords) {
  struct Case {
    std::uint16_t start, end;
    int result;
  };
  const Case cases[] = {
      {0x001E, 0x003E, 73}, {0x001F, 0x003E, 0}, {0x001E, 0x003F, 0},
      {0x0000, 0x0000, 0},  {0x003E, 0x001E, 0}, {0x011E, 0x013E, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.start << " " << c.end);
    platform::memory_screen_reset(80, 25, {0, 0});
    platform::memory_screen_set_word(0x80, c.start);
    platform::memory_screen_set_word(0x82, c.end);
    EXPECT_EQ(check_machine(), c.result);
  }
}

TEST(Console, KeyCodesOfCharactersAndExtendedKeysNeverCollide) {
  EXPECT_EQ(key_char(key_up), 0);
  EXPECT_EQ(key_char('H'), 'H');
  EXPECT_NE(key_up, std::uint16_t{'H'});
  EXPECT_EQ(key_char(0x0003), 3);
  EXPECT_EQ(key_char(key_end_of_input), 0xFF);  // never a key: its high byte is not 0
}

TEST(Console, CursorFollowsTheTeletype) {
  platform::memory_screen_reset(10, 3, {7, 0});
  put_string("ab");
  EXPECT_EQ(get_cursor(), (Cell{9, 0}));
  put_char('c');  // into the last column: the cursor goes to the next row at once
  EXPECT_EQ(get_cursor(), (Cell{0, 1}));
  EXPECT_EQ(platform::screen_row(0), "       abc");
  set_cursor(9, 2);
  put_format("%d", 7);  // the bottom-right cell: the screen scrolls at once
  EXPECT_EQ(get_cursor(), (Cell{0, 2}));
  EXPECT_EQ(platform::screen_row(0), "          ");
  EXPECT_EQ(platform::screen_row(1), "         7");
  EXPECT_EQ(platform::screen_row(2), "          ");
  set_cursor(40, -3);  // off the screen: the nearest cell
  EXPECT_EQ(get_cursor(), (Cell{9, 0}));
  EXPECT_EQ(screen_columns(), 10);
  EXPECT_EQ(screen_rows(), 3);
}

}  // namespace
}  // namespace calc::editor
