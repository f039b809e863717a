// Fuzz target: the whole full program, start-up check included, on an 80 x 25
// in-memory screen, with the input bytes decoded into keys as a stream of
// terminal bytes is.
#include <cstddef>
#include <cstdint>

#include "platform/key_decoder.h"
#include "platform/memory_screen.h"
#include "shell/main_loop.h"

namespace {

void queue(const calc::platform::Decoded& decoded) {
  if (decoded.has_key) calc::platform::memory_screen_keys({decoded.key});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  calc::platform::memory_screen_reset(80, 25, {0, 0});
  calc::platform::KeyDecoder decoder;
  for (std::size_t i = 0; i < size; ++i) {
    calc::platform::Decoded decoded = calc::platform::key_decoder_feed(decoder, data[i]);
    queue(decoded);
    if (decoded.again) queue(calc::platform::key_decoder_feed(decoder, data[i]));
  }
  if (calc::platform::key_decoder_pending(decoder))
    queue(calc::platform::key_decoder_settle(decoder));
  calc::platform::memory_screen_end_input();

  const char* const arguments[] = {"velmora"};
  calc::shell::program_entry(1, arguments);
  // Nothing is held from one input to the next: the leak check sees every input
  // whole, and no input runs with room left by the one before.
  calc::platform::memory_screen_release();
  return 0;
}
