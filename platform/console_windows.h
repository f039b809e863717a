// platform/console_windows.h: the Windows console layer's own entry beside
// platform/screen.h.
#pragma once

namespace calc::platform {

/// Gives the console back: its modes as they were before screen_open, every
/// output written. Runs at exit; tests call it to open the screen anew.
void console_close();

}  // namespace calc::platform
