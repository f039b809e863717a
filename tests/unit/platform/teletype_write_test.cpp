// teletype_write takes runs of characters at once: it must leave the model and the
// terminal bytes exactly as teletype_put does character by character.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/printable.h"
#include "platform/teletype.h"

namespace calc::platform {
namespace {

TEST(TeletypeWrite, SameAsCharacterByCharacter) {
  std::mt19937 random(2024);
  // Mostly printable text with line ends, some controls and UTF-8 bytes, so that
  // runs of every length meet the right edge, the bottom row and a partial character.
  const std::string alphabet =
      std::string(40, 'a') + "0123456789 +-*()\r\r\n\n\t\b\a\x1b\x7f\x01\xc3\xa9\xe2\x82\xac\xff";
  for (int round = 0; round < 3000; ++round) {
    const int columns = 1 + static_cast<int>(random() % 30);
    const int rows = 1 + static_cast<int>(random() % 6);
    const bool keep_cells = random() % 2 == 0;
    const auto wrap = static_cast<WrapBytes>(random() % 3);
    const Cell start{static_cast<int>(random() % static_cast<unsigned>(columns)),
                     static_cast<int>(random() % static_cast<unsigned>(rows))};
    std::string text;
    const int length = static_cast<int>(random() % 120);
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];

    Teletype by_char;
    Teletype by_run;
    for (Teletype* t : {&by_char, &by_run}) {
      teletype_reset(*t, columns, rows, start, keep_cells);
      t->wrap = wrap;
    }
    AppendBuffer out_char;
    AppendBuffer out_run;
    // In two pieces, so that a run may also end inside a multi-byte character.
    const std::size_t cut = text.empty() ? 0 : random() % text.size();
    for (const char c : text) teletype_put(by_char, c, out_char);
    teletype_write(by_run, text.data(), cut, out_run);
    teletype_write(by_run, text.data() + cut, text.size() - cut, out_run);

    SCOPED_TRACE(testing::PrintToString(text));
    ASSERT_EQ(out_run.view(), out_char.view());
    ASSERT_EQ(by_run.cursor, by_char.cursor);
    ASSERT_EQ(by_run.cells, by_char.cells);
    ASSERT_EQ(by_run.partial_size, by_char.partial_size);
    ASSERT_EQ(by_run.pending, by_char.pending);
  }
}

TEST(TeletypeWrite, PrintableTextSameAsGeneral) {
  std::mt19937 random(77);
  for (int round = 0; round < 2000; ++round) {
    const int columns = 1 + static_cast<int>(random() % 30);
    const int rows = 1 + static_cast<int>(random() % 4);
    const bool keep_cells = random() % 4 == 0;
    const auto wrap = static_cast<WrapBytes>(random() % 3);
    const Cell start{static_cast<int>(random() % static_cast<unsigned>(columns)),
                     static_cast<int>(random() % static_cast<unsigned>(rows))};
    std::string text(random() % 150, ' ');
    for (char& c : text) c = static_cast<char>(0x20 + random() % 0x5F);

    Teletype general;
    Teletype printable;
    for (Teletype* t : {&general, &printable}) {
      teletype_reset(*t, columns, rows, start, keep_cells);
      t->wrap = wrap;
    }
    AppendBuffer out_general;
    AppendBuffer out_printable;
    teletype_write(general, text.data(), text.size(), out_general);
    teletype_write_printable(printable, text.data(), text.size(), out_printable);

    SCOPED_TRACE(testing::PrintToString(text));
    ASSERT_EQ(out_printable.view(), out_general.view());
    ASSERT_EQ(printable.cursor, general.cursor);
    ASSERT_EQ(printable.cells, general.cells);
    ASSERT_EQ(printable.pending, general.pending);
  }
}

TEST(TeletypeWrite, PrintableRunStopsAtTheFirstOtherByte) {
  for (std::size_t size = 0; size <= 40; ++size) {
    for (std::size_t stop = 0; stop <= size; ++stop) {
      for (const char other : {'\0', '\x1f', '\x7f', '\x80', '\xff', '\n'}) {
        std::string text(size, '~');
        for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(0x20 + (i * 7) % 0x5F);
        if (stop < size) text[stop] = other;
        // Bytes after the stop that would borrow or carry must not matter.
        if (stop + 1 < size) text[stop + 1] = '\x20';
        EXPECT_EQ(printable_run(text.data(), size), stop) << size << ' ' << stop << ' ' << int(other);
      }
    }
  }
}

}  // namespace
}  // namespace calc::platform
