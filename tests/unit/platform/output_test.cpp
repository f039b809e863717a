// The output buffer hands a flush of printable ASCII, CR and LF to the plain sink
// with the tail the cursor's column comes from, and every other flush to the sink.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/output.h"

namespace calc::platform {
namespace {

struct Flush {
  std::string bytes;
  bool plain = false;
  PlainTail tail;
};
std::vector<Flush> flushes;

void any_sink(const char* data, std::size_t size) { flushes.push_back({std::string(data, size), false, {}}); }

void plain_sink(const char* data, std::size_t size, PlainTail tail) {
  flushes.push_back({std::string(data, size), true, tail});
}

class OutputSinks : public testing::Test {
 protected:
  void SetUp() override {
    set_output_sinks(any_sink, plain_sink);
    flushes.clear();
  }
  void TearDown() override { set_output_sink(nullptr); }
};

TEST_F(OutputSinks, EachFlushGoesToTheSinkItsBytesCallFor) {
  struct Case {
    const char* name;
    std::function<void()> write;
    bool plain;
  };
  const Case cases[] = {
      {"puts", [] { for (const char c : std::string("ab\r\ncd\n")) console_put(c); }, true},
      {"printable after a CR", [] { console_put('\r'); console_write_printable("xyz"); }, true},
      {"printable, no CR", [] { console_write_printable("12"); console_write_printable("345"); }, true},
      {"plain text", [] { console_write_plain("a\r\nbc\r\n"); console_write_printable("D>"); }, true},
      {"result lines", [] { console_write_line("  12 (0x0000000C)\r\n"); console_put('D'); }, true},
      {"a line last", [] { console_put('x'); console_write_line("ab\r\n"); }, true},
      {"LF last", [] { console_write_plain("ab\rcd\n"); }, true},
      {"a tab", [] { console_write_printable("ab"); console_put('\t'); }, false},
      {"DEL", [] { console_put('\x7f'); }, false},
      {"UTF-8", [] { console_put('\xc3'); console_put('\xa9'); }, false},
      {"unknown text", [] { console_write_plain("ab"); console_write("cd"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flushes.clear();
    c.write();
    output_flush();
    ASSERT_EQ(flushes.size(), 1u);
    EXPECT_EQ(flushes[0].plain, c.plain);
    if (c.plain) {
      EXPECT_EQ(flushes[0].tail, plain_tail(flushes[0].bytes.data(), flushes[0].bytes.size()));
    }
    // The next flush starts plain again with an empty tail.
    flushes.clear();
    console_put('q');
    output_flush();
    ASSERT_EQ(flushes.size(), 1u);
    EXPECT_TRUE(flushes[0].plain);
    EXPECT_EQ(flushes[0].tail, (PlainTail{1, false}));
  }
}

TEST_F(OutputSinks, TextLongerThanTheBufferIsFollowedPieceByPiece) {
  const std::string long_text = std::string(100000, 'x') + "\r" + std::string(30000, 'y');
  for (const bool plain : {true, false}) {
    flushes.clear();
    console_put('\r');
    if (plain) {
      console_write_plain(long_text);
    } else {
      console_write(long_text);
    }
    console_write_printable(std::string(70000, 'z'));
    console_write_line(std::string(70000, 'w') + "\r\n");
    output_flush();
    std::string all;
    for (const Flush& f : flushes) {
      all += f.bytes;
      if (f.plain) {
        EXPECT_EQ(f.tail, plain_tail(f.bytes.data(), f.bytes.size()));
      }
    }
    EXPECT_EQ(all, "\r" + long_text + std::string(70000, 'z') + std::string(70000, 'w') + "\r\n");
    EXPECT_GE(flushes.size(), 3u);
    // A piece of unknown text is never handed on as plain; the printable pieces
    // after it are, once a flush holds them alone.
    EXPECT_EQ(flushes[0].plain, plain);
    EXPECT_TRUE(flushes.back().plain);
  }
}

// Without a plain sink, every flush goes to the one sink.
TEST(OutputSink, OneSinkTakesPlainFlushesToo) {
  set_output_sink(any_sink);
  flushes.clear();
  console_write_printable("abc");
  output_flush();
  set_output_sink(nullptr);
  ASSERT_EQ(flushes.size(), 1u);
  EXPECT_FALSE(flushes[0].plain);
  EXPECT_EQ(flushes[0].bytes, "abc");
}

}  // namespace
}  // namespace calc::platform
