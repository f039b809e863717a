// editor/history.cpp: a most-recently-used list of eight slots. Lines never move
// between slots; reordering only rewrites the order of slot numbers.
#include "editor/history.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace calc::editor {
namespace {

constexpr std::size_t slot_size = 256;  // 255 characters and the NUL

std::array<std::array<char, slot_size>, history_capacity> history_slots;
// Of each slot's text: a key made of its length and its bytes, equal for equal
// texts, so that an entry is compared byte by byte only when the keys agree.
std::array<std::uint64_t, history_capacity> slot_keys;

std::uint64_t key_of(const char* text, std::size_t length) {
  std::uint64_t key = length;
  if (length < 8) {
    for (std::size_t i = 0; i < length; ++i) {
      key = (key ^ static_cast<unsigned char>(text[i])) * 0x100000001B3u;
    }
    return key;
  }
  // Eight bytes at a time, the last eight (which may overlap those before) last.
  std::uint64_t w;
  for (std::size_t i = 0; i + 8 < length; i += 8) {
    std::memcpy(&w, text + i, sizeof w);
    key = (key ^ w) * 0x9E3779B97F4A7C15u;
  }
  std::memcpy(&w, text + length - 8, sizeof w);
  return (key ^ w) * 0x9E3779B97F4A7C15u;
}
// Positions below entry_count name the slots holding entries, most recent first;
// the rest name the free slots. Always an arrangement of 0 to 7.
std::array<std::int16_t, history_capacity> history_order;
std::int16_t entry_count = 0;

// Moves the slot number at `position` to the front; those before it move back one.
void move_to_front(int position) {
  const std::int16_t slot = history_order[static_cast<std::size_t>(position)];
  for (int i = position; i > 0; --i) {
    history_order[static_cast<std::size_t>(i)] = history_order[static_cast<std::size_t>(i - 1)];
  }
  history_order[0] = slot;
}

const char* slot_text(int position) {
  return history_slots[static_cast<std::size_t>(history_order[static_cast<std::size_t>(position)])].data();
}

}  // namespace

int history_init() {
  for (auto& slot : history_slots) slot[0] = '\0';
  slot_keys.fill(key_of("", 0));
  for (std::size_t i = 0; i < history_order.size(); ++i) history_order[i] = static_cast<std::int16_t>(i);
  entry_count = 0;
  return 0;
}

const char* history_add(const char* line) {
  if (line == nullptr || line[0] == '\0') return nullptr;
  const std::size_t length = std::strlen(line);
  const std::uint64_t key = key_of(line, length);
  // Keys first: a whole-text comparison of every entry would cost more than the
  // rest of the line's editing. Every slot is looked at, in slot order: a free slot
  // holds the empty text, which never equals the line.
  for (std::size_t slot = 0; slot < history_slots.size(); ++slot) {
    if (slot_keys[slot] == key && std::strcmp(history_slots[slot].data(), line) == 0) {
      const auto position =
          std::find(history_order.begin(), history_order.end(), static_cast<std::int16_t>(slot)) -
          history_order.begin();
      move_to_front(static_cast<int>(position));
      return nullptr;
    }
  }
  // The last position names a free slot, or the oldest entry's once all are used.
  if (entry_count < history_capacity) ++entry_count;
  move_to_front(history_capacity - 1);
  const auto number = static_cast<std::size_t>(history_order[0]);
  auto& slot = history_slots[number];
  const std::size_t n = std::min(length, slot.size() - 1);
  std::memcpy(slot.data(), line, n);
  slot[n] = '\0';
  slot_keys[number] = n == length ? key : key_of(slot.data(), n);
  return line;
}

const char* history_get(int n) {
  if (n < 1 || n > history_capacity) return nullptr;
  const char* text = slot_text(n - 1);
  return text[0] != '\0' ? text : nullptr;
}

int history_count() { return entry_count; }

}  // namespace calc::editor
