// tests/reference/elementary_tool.cpp: the MPFR side of the elementary routines'
// checks, outside ctest:
//   calc_elementary_tool hard-cases [SEGMENTS [THREADS [SEED]]]  > elementary_hard_cases.txt
//   calc_elementary_tool reference HARD_CASES_FILE               > elementary_reference.txt
//   calc_elementary_tool check ROUTINE COUNT SEED [THREADS]
// "check" draws COUNT arguments from the routine's families (in their shares)
// and compares the routine with MPFR; it prints each family's counts, the first
// mismatches, and a last line "ROUTINE checked N mismatches M (K NaN)".
// With CALC_ELEMENTARY_FORM=plain the routines run in their plain form where the
// build has both (scripts/elementary_long_run.sh passes the environment on).
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "numeric/elementary_form.h"
#include "tests/reference/elementary_arguments.h"
#include "tests/reference/elementary_cases.h"
#include "tests/reference/elementary_hard_search.h"
#include "tests/reference/elementary_mpfr.h"

namespace calc::reference {
namespace {

using u64 = std::uint64_t;

// The reference table's own seed, apart from the property test's, and its size:
// per routine, 18 arguments for each percent of a family's share.
constexpr u64 reference_seed = 7;
constexpr std::size_t reference_per_percent = 18;

int usage() {
  std::fprintf(stderr,
               "usage: calc_elementary_tool hard-cases [SEGMENTS [THREADS [SEED]]]\n"
               "       calc_elementary_tool reference HARD_CASES_FILE\n"
               "       calc_elementary_tool check ROUTINE COUNT SEED [THREADS]\n");
  return 2;
}

int default_threads() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

int hard_cases(int argc, char** argv) {
  HardSearchOptions options;
  if (argc > 2) options.segments = std::atoi(argv[2]);
  options.threads = argc > 3 ? std::atoi(argv[3]) : default_threads();
  if (argc > 4) options.seed = std::strtoull(argv[4], nullptr, 10);
  const std::vector<HardCandidate> cases = search_hard_cases(options);
  std::printf(
      "# Arguments whose exact results lie nearest a midpoint between two doubles,\n"
      "# with that distance in units of the doubles' spacing and how each was found\n"
      "# (see tests/reference/elementary_hard_search.cpp): the worst cases published\n"
      "# by Lefevre and Muller (2000, 2001) and Muller's hardest reduction by pi/2;\n"
      "# a few arguments on which a fast path's faults showed (\"fast path\");\n"
      "# crossings of midpoints near 0, where f(x) - x or f(x) - 1 varies slowly;\n"
      "# log, log10 and pow just above and below 1; and the best of a scan of\n"
      "# %d runs of up to 2^20 consecutive doubles per routine (seed %" PRIu64
      ").\n"
      "# Written by scripts/elementary_tables.sh; the expected results are MPFR's.\n",
      options.segments, options.seed);
  for (const HardCandidate& c : cases) std::printf("%s\n", format_hard_case(c).c_str());
  return 0;
}

int reference(int argc, char** argv) {
  if (argc != 3) return usage();
  std::vector<std::string> lines;
  if (!read_table(argv[2], lines)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  std::vector<Arguments> hard[routine_count];
  for (const std::string& line : lines) {
    Routine r{};
    Arguments a{};
    if (!parse_arguments(line, r, a.x, a.y)) {
      std::fprintf(stderr, "not a hard case: %s\n", line.c_str());
      return 1;
    }
    hard[static_cast<int>(r)].push_back(a);
  }
  std::printf(
      "# The elementary routines' expected results for the hosts without MPFR: one\n"
      "# case a line, routine, argument(s) and result as the bits of doubles in\n"
      "# hexadecimal; a NaN result is the NaN the routine must return. Every exact\n"
      "# case and every hard case, and %zu arguments per routine drawn from its\n"
      "# families (seed %" PRIu64
      "). Written by scripts/elementary_tables.sh with\n"
      "# calc_elementary_tool reference; the results are MPFR's.\n",
      reference_per_percent * 100, reference_seed);
  std::set<std::tuple<Routine, u64, u64>> written;
  std::size_t count = 0;
  auto write = [&](Routine r, double x, double y) {
    if (!written.insert({r, bits_of(x), bits_of(y)}).second) return;
    double expected = correctly_rounded(r, x, y);
    if (std::isnan(expected)) expected = double_of(required_nan(r, x, y));
    std::printf("%s\n", format_reference({r, x, y, expected}).c_str());
    ++count;
  };
  for (const Routine r : all_routines) {
    for (const ExactCase& c : exact_cases()) {
      if (c.routine == r) write(r, c.x, c.y);
    }
    for (const Arguments& a : hard[static_cast<int>(r)]) write(r, a.x, a.y);
    const auto families = argument_classes(r);
    for (std::size_t i = 0; i < families.size(); ++i) {
      const std::size_t n = reference_per_percent * static_cast<std::size_t>(families[i].weight);
      for (const Arguments& a : draw_arguments(families[i], n, family_seed(reference_seed, r, i))) {
        write(r, a.x, a.y);
      }
    }
  }
  std::fprintf(stderr, "%zu cases\n", count);
  return 0;
}

// The long run of one routine: chunks of arguments of every family, on threads.
int check(int argc, char** argv) {
  if (argc < 5) return usage();
  Routine r{};
  if (!routine_named(argv[2], r)) return usage();
  const auto count = static_cast<u64>(std::strtod(argv[3], nullptr));
  const u64 seed = std::strtoull(argv[4], nullptr, 10);
  const int threads = argc > 5 ? std::atoi(argv[5]) : default_threads();
  std::printf("%s in its %s form\n", routine_name(r), numeric::elementary::fused_form() ? "fused" : "plain");
  constexpr u64 chunk = 50000;
  const auto families = argument_classes(r);
  struct Work {
    std::size_t family;
    u64 index;
    u64 size;
  };
  std::vector<Work> work;
  for (std::size_t i = 0; i < families.size(); ++i) {
    const u64 n = count * static_cast<u64>(families[i].weight) / 100;
    for (u64 c = 0; c * chunk < n; ++c) work.push_back({i, c, std::min(chunk, n - c * chunk)});
  }
  std::vector<std::atomic<u64>> checked(families.size());
  std::vector<std::atomic<u64>> wrong(families.size());
  std::vector<std::atomic<u64>> wrong_nan(families.size());
  std::mutex print_lock;
  int printed = 0;
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (std::size_t w = next++; w < work.size(); w = next++) {
        const Work& job = work[w];
        const u64 chunk_seed = family_seed(seed, r, job.family) + job.index * 0x632BE59BD9B4E019;
        u64 bad = 0;
        u64 bad_nan = 0;
        for (const Arguments& a : draw_arguments(families[job.family], job.size, chunk_seed)) {
          const double expected = correctly_rounded(r, a.x, a.y);
          const double actual = call(r, a.x, a.y);
          if (same_result(r, a.x, a.y, actual, expected)) continue;
          ++bad;
          if (std::isnan(expected) || std::isnan(actual)) ++bad_nan;
          const std::lock_guard<std::mutex> guard(print_lock);
          if (++printed <= 10) {
            const double shown = std::isnan(expected) ? double_of(required_nan(r, a.x, a.y)) : expected;
            std::printf("mismatch [%s] %s gives %s, expected %s\n", families[job.family].name,
                        describe_call(r, a.x, a.y).c_str(), describe(actual).c_str(),
                        describe(shown).c_str());
          }
        }
        checked[job.family] += job.size;
        wrong[job.family] += bad;
        wrong_nan[job.family] += bad_nan;
      }
      mpfr_free_cache();
    });
  }
  for (std::thread& w : workers) w.join();
  u64 total = 0;
  u64 total_wrong = 0;
  u64 total_nan = 0;
  for (std::size_t i = 0; i < families.size(); ++i) {
    std::printf("%-6s %-31s %11" PRIu64 " checked %9" PRIu64 " mismatches (%" PRIu64 " NaN)\n",
                routine_name(r), families[i].name, checked[i].load(), wrong[i].load(), wrong_nan[i].load());
    total += checked[i];
    total_wrong += wrong[i];
    total_nan += wrong_nan[i];
  }
  std::printf("%s checked %" PRIu64 " mismatches %" PRIu64 " (%" PRIu64 " NaN)\n", routine_name(r), total,
              total_wrong, total_nan);
  return total_wrong == 0 ? 0 : 1;
}

}  // namespace
}  // namespace calc::reference

int main(int argc, char** argv) {
  using namespace calc::reference;
  if (!mpfr_buildopt_tls_p()) {
    std::fprintf(stderr, "this MPFR is not thread-safe\n");
    return 1;
  }
  if (argc < 2) return usage();
  const char* form = std::getenv("CALC_ELEMENTARY_FORM");
  if (form != nullptr && std::string(form) == "plain") {
    calc::numeric::elementary::force_plain_form(true);
    if (calc::numeric::elementary::fused_form()) {
      std::fprintf(stderr, "CALC_ELEMENTARY_FORM=plain, but this build has only the fused form\n");
      return 1;
    }
  }
  const std::string mode = argv[1];
  if (mode == "hard-cases") return hard_cases(argc, argv);
  if (mode == "reference") return reference(argc, argv);
  if (mode == "check") return check(argc, argv);
  return usage();
}
