// platform/windows/console_keys.cpp: key events to the PC's key codes.
#include "platform/windows/console_keys.h"

#include <array>

#include "platform/screen.h"

namespace calc::platform {
namespace {

std::uint16_t editing_key(WORD virtual_key) {
  switch (virtual_key) {
    case VK_HOME: return key_home;
    case VK_UP: return key_up;
    case VK_PRIOR: return key_page_up;
    case VK_LEFT: return key_left;
    case VK_RIGHT: return key_right;
    case VK_END: return key_end;
    case VK_DOWN: return key_down;
    case VK_NEXT: return key_page_down;
    case VK_INSERT: return key_insert;
    case VK_DELETE: return key_delete;
    default: return 0;
  }
}

// Keys that stand for a control character, for a console that gives the virtual
// key alone (wine's gives Esc so).
wchar_t control_character(WORD virtual_key) {
  switch (virtual_key) {
    case VK_BACK: return 0x08;
    case VK_TAB: return 0x09;
    case VK_RETURN: return 0x0D;
    case VK_ESCAPE: return 0x1B;
    default: return 0;
  }
}

}  // namespace

void console_key_codes(ConsoleKeyState& state, const KEY_EVENT_RECORD& event, UINT code_page,
                       std::u16string& keys) {
  if (event.bKeyDown == 0) return;
  const DWORD modifiers = event.dwControlKeyState;
  const bool ctrl = (modifiers & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const bool alt = (modifiers & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const int repeat = event.wRepeatCount > 0 ? event.wRepeatCount : 1;

  const std::uint16_t editing = editing_key(event.wVirtualKeyCode);
  if (editing != 0) {
    // Ctrl or Alt with a cursor key has a code of its own on the PC, which the
    // editor has no use for.
    if (!ctrl && !alt) keys.append(static_cast<std::size_t>(repeat), static_cast<char16_t>(editing));
    return;
  }

  wchar_t c = event.uChar.UnicodeChar;
  if (c == 0) c = control_character(event.wVirtualKeyCode);
  if (c == 0) return;
  // Alt with a character key gives an extended code on the PC; AltGr, which the
  // console reports as Ctrl and Alt together, types characters.
  if (alt && !ctrl) return;
  std::array<wchar_t, 2> units{c, 0};
  int count = 1;
  if (c >= 0xD800 && c <= 0xDBFF) {
    state.high_surrogate = c;
    return;
  }
  if (c >= 0xDC00 && c <= 0xDFFF) {
    if (state.high_surrogate == 0) return;
    units = {state.high_surrogate, c};
    count = 2;
  }
  state.high_surrogate = 0;

  std::array<char, 8> bytes{};
  int size = 0;
  if (count == 1 && c < 0x80) {
    bytes[0] = static_cast<char>(c);  // ASCII and the control characters, in every code page
    size = 1;
  } else {
    size = WideCharToMultiByte(code_page, 0, units.data(), count, bytes.data(),
                               static_cast<int>(bytes.size()), nullptr, nullptr);
  }
  for (int r = 0; r < repeat; ++r) {
    for (int i = 0; i < size; ++i) {
      keys += static_cast<char16_t>(static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]));
    }
  }
}

}  // namespace calc::platform
