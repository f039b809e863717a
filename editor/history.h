// editor/history.h: the last eight distinct lines typed into velmora, most recent
// first, kept for the whole run.
#pragma once

namespace calc::editor {

inline constexpr int history_capacity = 8;

/// Empties the history. Called once at start-up; returns 0.
int history_init();

/// Stores a typed line (at most 255 characters) as entry 1. Returns the line when
/// it became a new entry; nullptr for a null or empty line, and when an equal entry
/// (byte for byte) was already there and has been moved to the front instead. A
/// ninth distinct line drops the least recently entered one.
const char* history_add(const char* line);

/// Entry n, 1 = most recent; nullptr when n is outside 1..history_count(). Valid
/// until its slot is reused for a new line.
const char* history_get(int n);

/// The number of entries, 0 to 8.
int history_count();

}  // namespace calc::editor
