// platform/bios_data.cpp: bios_data_word of platform/screen.h for the real hosts,
// POSIX and Windows (the tests' memory terminal has its own, whose words they set).
#include <cstdint>

#include "platform/screen_basics.h"

namespace calc::platform {

std::uint16_t bios_data_word(std::uint16_t offset) {
  // The keyboard buffer of a PC-AT: the machine check passes on this host.
  switch (offset) {
    case 0x80: return 0x001E;
    case 0x82: return 0x003E;
    default: return 0;
  }
}

}  // namespace calc::platform
