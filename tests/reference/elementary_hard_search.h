// tests/reference/elementary_hard_search.h: a search for arguments whose results lie
// nearest the midpoints between two doubles, where a routine's rounding is hardest
// to decide. Native builds only (MPFR).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/reference/elementary_cases.h"

namespace calc::reference {

struct HardCandidate {
  Routine routine;
  double x;
  double y;
  double distance;     // to the nearest midpoint, in units of the doubles' spacing
  const char* source;  // "published", "fast path", "crossing", "near 1" or "scan"
};

struct HardSearchOptions {
  int segments = 4096;  // runs of consecutive arguments scanned per routine
  int threads = 8;
  int keep_structured = 100;  // per routine, from the crossings and the neighbourhood of 1
  int keep_scanned = 200;     // per routine, from the scan
  std::uint64_t seed = 1;
};

/// The hardest cases found for every routine: the published ones, then those of
/// each method, nearest the midpoint first, each argument once.
std::vector<HardCandidate> search_hard_cases(const HardSearchOptions& options);

/// "sin 3E50000000000000  # 2^-52.1 crossing": the line of the hard-case file.
std::string format_hard_case(const HardCandidate& c);

}  // namespace calc::reference
