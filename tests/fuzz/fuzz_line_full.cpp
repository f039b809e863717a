// Fuzz target: the full program's line editor and shell on a memory screen of
// any size. The first four bytes give the columns, rows and starting cursor; the
// rest are keys: a byte is the key of its own value, and 0xE0 followed by a byte b
// is the extended key b * 256, so that every key code can arrive.
#include <cstddef>
#include <cstdint>

#include "editor/line_editor.h"
#include "expr/variables.h"
#include "platform/line_buffer.h"
#include "platform/output.h"
#include "shell/main_loop.h"
#include "tests/support/memory_terminal.h"

namespace {

constexpr std::uint8_t extended_prefix = 0xE0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int columns = 1 + data[0] % 160;
  const int rows = 1 + data[1] % 60;
  calc::platform::memory_screen_reset(columns, rows, {data[2] % columns, data[3] % rows});
  for (std::size_t i = 4; i < size; ++i) {
    std::uint16_t key = data[i];
    if (data[i] == extended_prefix && i + 1 < size) key = static_cast<std::uint16_t>(data[++i] << 8);
    calc::platform::memory_screen_keys({key});
  }
  calc::platform::memory_screen_end_input();

  calc::shell::init_state();
  calc::LineBuffer line;
  for (;;) {
    calc::platform::console_write("D>");
    line.bytes[0] = calc::line_capacity;
    if (calc::editor::read_line(line) == nullptr) break;
    if (!calc::shell::handle_line(line.text(), line.length())) break;
  }
  calc::expr::destroy_variables();
  calc::platform::output_flush();
  calc::platform::memory_screen_release();  // nothing held between inputs
  return 0;
}
