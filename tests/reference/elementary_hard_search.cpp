// tests/reference/elementary_hard_search.cpp: where the exact result of a routine
// lies nearest a midpoint between two doubles, found in four ways.
//
// Published: the worst cases Lefevre and Muller list for exp and log ("Some Worst
// Cases for the Table Maker's Dilemma", ENS Lyon, 2000, with "Worst Cases for
// Correct Rounding of the Elementary Functions in Double Precision", ARITH 15,
// 2001), and the double nearest a multiple of pi/2 over the whole range,
// 6381956970095103 * 2^797 (Muller, "Elementary Functions", table 11.1). With
// them, listed by hand, a few arguments that a fast path's faults showed on.
//
// Crossings: near 0, sin x = x - x^3/6 + ..., so G = (x - sin x) / ulp(x) grows
// slowly and monotonically through a binade; where it passes k + 1/2 the result
// is a midpoint. Bisection on the bit patterns finds the doubles on both sides
// of each passing, and where G changes by 2^-40 from one double to the next those
// lie within about 2^-41 of the midpoint. The same for tan, atan and asin near 0,
// for 1 - cos x, for exp x - 1 near 0, for acos x near 0 and for x^y - 1 with
// tiny y.
//
// Near 1: log(1 + j 2^-52) = t - t^2/2 + t^3/3 ..., exact binary fractions up to
// the cubic term, so for small j some results lie a few ulps of 2^-54 from a
// midpoint: every j up to 2^16 on both sides of 1, for log and for log10 (whose
// factor 1/ln 10 leaves no such pattern, but where routines are often wrong).
//
// Scan: runs of up to 2^20 consecutive doubles t_i = t_0 + i u, on which
// g(i) = f(t_i) / ulp is a smooth function of i. MPFR gives g at i = 0 ... 13;
// their forward differences, reduced modulo 1 and held with 256 fractional bits,
// step g along the run with one addition per order (as tables were once made
// by differences), accurate to 2^-72 as long as the
// neglected difference times C(N, d + 1) stays below that; the order d and the
// length N are chosen so. A run ends by comparing its last value with MPFR's.
// Every i whose fraction lies near 1/2 is measured again with MPFR; the best are
// kept. 65,536 random runs over each routine's domain (6 * 10^11 arguments in
// all, some minutes on eight cores) give cases from 2^-29 to 2^-42 of a midpoint,
// nothing like the published worst cases, 2^-53 and closer, but far past any first
// approximation's error, so that a routine's accurate path and its rounding test
// are exercised at many places.
#include "tests/reference/elementary_hard_search.h"

#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "tests/reference/elementary_mpfr.h"

namespace calc::reference {
namespace {

__extension__ typedef unsigned __int128 u128;
using u64 = std::uint64_t;

constexpr u64 mantissa_mask = (u64{1} << 52) - 1;
constexpr mpfr_prec_t scan_precision = 384;
constexpr int max_order = 12;
constexpr int known_points = max_order + 2;

// --- the collected cases -----------------------------------------------------------

struct Pool {
  std::mutex lock;
  std::vector<HardCandidate> structured[routine_count];
  // The scan's best, a max-heap on distance of at most `keep` entries.
  std::vector<HardCandidate> scanned[routine_count];
  std::atomic<double> scan_threshold[routine_count];
  int keep = 0;
};

bool farther(const HardCandidate& a, const HardCandidate& b) { return a.distance < b.distance; }

// Cases of the crossings and of the neighbourhood of 1 are kept from 2^-20 on.
void add_structured(Pool& pool, Routine r, double x, double y, const char* source) {
  const double distance = midpoint_distance(r, x, y);
  if (distance < 0 || distance > 0x1p-20) return;
  const std::lock_guard<std::mutex> guard(pool.lock);
  pool.structured[static_cast<int>(r)].push_back({r, x, y, distance, source});
}

void add_scanned(Pool& pool, Routine r, double x, double y) {
  const double distance = midpoint_distance(r, x, y);
  const int index = static_cast<int>(r);
  if (distance <= 0 || distance >= pool.scan_threshold[index].load()) return;
  const std::lock_guard<std::mutex> guard(pool.lock);
  auto& heap = pool.scanned[index];
  for (const HardCandidate& c : heap) {
    if (bits_of(c.x) == bits_of(x) && bits_of(c.y) == bits_of(y)) return;
  }
  heap.push_back({r, x, y, distance, "scan"});
  std::push_heap(heap.begin(), heap.end(), farther);
  if (static_cast<int>(heap.size()) > pool.keep) {
    std::pop_heap(heap.begin(), heap.end(), farther);
    heap.pop_back();
  }
  if (static_cast<int>(heap.size()) == pool.keep) pool.scan_threshold[index] = heap.front().distance;
}

// --- published cases ---------------------------------------------------------------

void add_published(std::vector<HardCandidate>& out) {
  constexpr double reduction = 0x1.6ac5b262ca1ffp+849;  // 6381956970095103 * 2^797
  // clang-format off
  const HardCandidate published[] = {
      {Routine::exp, -0x1.e8bdbfcd9144ep+3, 0, 0, "published"},
      {Routine::exp, -0x1.71e0b869b5e79p+2, 0, 0, "published"},
      {Routine::exp, -0x1.02393d5976769p+1, 0, 0, "published"},
      {Routine::log, 0x1.ac50b409c8aeep+8, 0, 0, "published"},  // 3767500756895095 / 2^43
      // Not published: arguments in the middle of log's reduced range, near enough a
      // midpoint for a double-double fast path to hand the first two to its accurate
      // path, and the third where a polynomial without its z^8 term goes wrong.
      {Routine::log, 0x1.0043665f307bp+0, 0, 0, "fast path"},
      {Routine::log, 0x1.fd6a0ab415e04p-1, 0, 0, "fast path"},
      {Routine::log, 0x1.06807d5f24d37p+0, 0, 0, "fast path"},
      {Routine::sin, reduction, 0, 0, "published"},
      {Routine::cos, reduction, 0, 0, "published"},
      {Routine::tan, reduction, 0, 0, "published"},
  };
  // clang-format on
  for (HardCandidate c : published) {
    c.distance = midpoint_distance(c.routine, c.x, c.y);
    out.push_back(c);
  }
}

// --- crossings ---------------------------------------------------------------------

// f(x) = base(x) + G(x) * unit with G slowly varying: base is x itself (its own
// ulp as unit), 1 or 0 (a fixed unit).
enum class Base : std::uint8_t { argument, one, zero };

struct CrossingFamily {
  Routine routine;
  Base base;
  int unit_exponent;  // the unit for Base::one and Base::zero
  double lo;          // the arguments, one sign, lo < hi in magnitude
  double hi;
  double base_of_pow = 0;  // pow's x; the exponent moves
};

// clang-format off
constexpr CrossingFamily crossing_families[] = {
    {Routine::sin, Base::argument, 0, 0x1p-27, 0x1p-19},
    {Routine::tan, Base::argument, 0, 0x1p-27, 0x1p-20},
    {Routine::atan, Base::argument, 0, 0x1p-27, 0x1p-20},
    {Routine::asin, Base::argument, 0, 0x1p-27, 0x1p-19},
    {Routine::cos, Base::one, -53, 0x1p-27, 0x1p-20},
    {Routine::exp, Base::one, -52, 0x1p-54, 0x1p-40},
    {Routine::exp, Base::one, -53, -0x1p-55, -0x1p-41},
    {Routine::acos, Base::zero, -52, 0x1p-60, 0x1p-42},
    {Routine::acos, Base::zero, -52, -0x1p-60, -0x1p-42},
    // x^y = 1 + y ln x + ... for tiny y: above 1 (unit 2^-52) or below (2^-53).
    {Routine::pow, Base::one, -52, 0x1p-62, 0x1p-50, 3},
    {Routine::pow, Base::one, -53, -0x1p-62, -0x1p-50, 3},
    {Routine::pow, Base::one, -52, 0x1p-62, 0x1p-50, 10},
    {Routine::pow, Base::one, -52, 0x1p-62, 0x1p-50, 1e300},
    {Routine::pow, Base::one, -53, -0x1p-62, -0x1p-50, 1e300},
    {Routine::pow, Base::one, -53, 0x1p-62, 0x1p-50, 0x1.8p-1000},
    {Routine::pow, Base::one, -52, -0x1p-62, -0x1p-50, 0x1.8p-1000},
    {Routine::pow, Base::one, -53, 0x1p-62, 0x1p-50, 0.75},
    {Routine::pow, Base::one, -52, -0x1p-62, -0x1p-50, 0.75},
};
// clang-format on

// The arguments of a family's routine at t.
void family_arguments(const CrossingFamily& family, double t, double& x, double& y) {
  x = family.routine == Routine::pow ? family.base_of_pow : t;
  y = family.routine == Routine::pow ? t : 0;
}

// floor(G(x) - 1/2): which midpoints lie below f(x).
long crossing_index(const CrossingFamily& family, double x) {
  MpfrNumber value(256);
  double a = 0;
  double b = 0;
  family_arguments(family, x, a, b);
  evaluate(family.routine, value.get(), a, b);
  int unit = family.unit_exponent;
  if (family.base == Base::argument) {
    mpfr_sub_d(value.get(), value.get(), x, MPFR_RNDN);
    unit = std::ilogb(x) - 52;
  } else if (family.base == Base::one) {
    mpfr_sub_ui(value.get(), value.get(), 1, MPFR_RNDN);
  }
  mpfr_mul_2si(value.get(), value.get(), -unit, MPFR_RNDN);
  mpfr_sub_d(value.get(), value.get(), 0.5, MPFR_RNDN);
  mpfr_floor(value.get(), value.get());
  return mpfr_get_si(value.get(), MPFR_RNDN);
}

// Every passing between the bit patterns a < b (of one sign and binade where the
// base is the argument), given the indices at both ends.
void find_crossings(Pool& pool, const CrossingFamily& family, u64 a, u64 b, long at_a, long at_b) {
  if (at_a == at_b) return;
  if (b - a == 1) {
    for (const u64 t : {a, b}) {
      double x = 0;
      double y = 0;
      family_arguments(family, double_of(t), x, y);
      add_structured(pool, family.routine, x, y, "crossing");
    }
    return;
  }
  const u64 middle = a + (b - a) / 2;
  const long at_middle = crossing_index(family, double_of(middle));
  find_crossings(pool, family, a, middle, at_a, at_middle);
  find_crossings(pool, family, middle, b, at_middle, at_b);
}

// One task per binade of each family.
void crossing_tasks(Pool& pool, std::vector<std::function<void()>>& tasks) {
  for (const CrossingFamily& family : crossing_families) {
    for (double start = family.lo; std::fabs(start) < std::fabs(family.hi); start *= 2) {
      tasks.emplace_back([&pool, &family, start] {
        const u64 a = bits_of(start);
        const u64 b = bits_of(start * 2) - 1;  // the binade's last double
        find_crossings(pool, family, a, b, crossing_index(family, double_of(a)),
                       crossing_index(family, double_of(b)));
      });
    }
  }
}

// --- near 1 ------------------------------------------------------------------------

void near_one_tasks(Pool& pool, std::vector<std::function<void()>>& tasks) {
  constexpr u64 one = 0x3FF0000000000000;
  for (const Routine r : {Routine::log, Routine::log10}) {
    for (u64 block = 0; block < 16; ++block) {
      tasks.emplace_back([&pool, r, block] {
        for (u64 j = block * 4096 + 1; j <= (block + 1) * 4096; ++j) {
          add_structured(pool, r, double_of(one + j), 0, "near 1");
          add_structured(pool, r, double_of(one - j), 0, "near 1");
        }
      });
    }
  }
}

// --- the scan ----------------------------------------------------------------------

// A fraction modulo 1 with 256 bits: low and high halves.
struct Fixed {
  u128 low;
  u128 high;
};

inline void add(Fixed& a, const Fixed& b) {
  a.low += b.low;
  a.high += b.high + (a.low < b.low ? 1 : 0);
}

inline u64 top_bits(const Fixed& a) { return static_cast<u64>(a.high >> 64); }

// v modulo 1 as a Fixed.
Fixed to_fixed(mpfr_srcptr v) {
  MpfrNumber scaled(mpfr_get_prec(v));
  mpfr_mul_2ui(scaled.get(), v, 256, MPFR_RNDN);
  mpz_t whole;
  mpz_init(whole);
  mpfr_get_z(whole, scaled.get(), MPFR_RNDN);
  mpz_fdiv_r_2exp(whole, whole, 256);
  u64 limbs[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) limbs[i] = static_cast<u64>(mpz_getlimbn(whole, i));
  mpz_clear(whole);
  return {static_cast<u128>(limbs[1]) << 64 | limbs[0], static_cast<u128>(limbs[3]) << 64 | limbs[2]};
}

// A run of consecutive arguments of one routine: the argument that moves (pow's
// base or exponent), starting at a bit pattern.
struct Run {
  Routine routine;
  bool moves_y;
  double other;
  u64 start;
  u64 length;
};

void arguments_at(const Run& run, u64 i, double& x, double& y) {
  const double t = double_of(run.start + i);
  x = run.routine != Routine::pow ? t : run.moves_y ? run.other : t;
  y = run.routine != Routine::pow ? 0 : run.moves_y ? t : run.other;
}

using Random = std::mt19937_64;

double uniform(Random& rng, double lo, double hi) {
  return lo + (hi - lo) * static_cast<double>(rng() >> 11) * 0x1p-53;
}

// A double of a binade in [lo, hi] with a random significand, of either sign.
double random_in(Random& rng, int lo, int hi, bool either_sign) {
  const int e = lo + static_cast<int>(rng() % static_cast<u64>(hi - lo + 1));
  const double x = double_of(static_cast<u64>(e + 1023) << 52 | (rng() & mantissa_mask));
  return either_sign && (rng() & 1) != 0 ? -x : x;
}

// Where the runs of each routine start: across the routine's domain.
Run random_run(Routine r, Random& rng) {
  Run run{r, false, 0, 0, u64{1} << 20};
  double t = 0;
  switch (r) {
    case Routine::sin:
    case Routine::cos:
    case Routine::tan: t = random_in(rng, -4, 36, true); break;
    case Routine::asin:
    case Routine::acos: t = random_in(rng, -30, -1, true); break;
    case Routine::atan: t = random_in(rng, -25, 60, true); break;
    case Routine::exp:
      t = (rng() % 10) < 7 ? uniform(rng, -745, 709.7) : random_in(rng, -30, -1, true);
      break;
    case Routine::log:
    case Routine::log10: t = random_in(rng, -1022, 1023, false); break;
    case Routine::pow:
      run.moves_y = (rng() & 1) != 0;
      if (run.moves_y) {
        run.other = random_in(rng, -20, 20, false);
        t = random_in(rng, -6, 6, true);
      } else {
        run.other = uniform(rng, -30, 30);
        t = random_in(rng, -20, 20, false);
      }
      break;
  }
  run.start = bits_of(t);
  // The run and the check past its end stay inside its binade, where the spacing
  // is the same.
  run.length = std::min(run.length, mantissa_mask - (run.start & mantissa_mask));
  return run;
}

// f along the run at i, divided by 2^unit, into out (scan_precision bits).
void scaled_value(const Run& run, u64 i, int unit, mpfr_ptr out) {
  double x = 0;
  double y = 0;
  arguments_at(run, i, x, y);
  evaluate(run.routine, out, x, y);
  mpfr_mul_2si(out, out, -unit, MPFR_RNDN);
}

template <int order>
void step_through(Fixed (&d)[max_order + 1], u64 length, u64 width, std::vector<u64>& hits) {
  constexpr u64 half = u64{1} << 63;
  for (u64 i = 0; i < length; ++i) {
    if (top_bits(d[0]) - (half - width) < 2 * width) hits.push_back(i);
    for (int k = 0; k < order; ++k) add(d[k], d[k + 1]);
  }
}

using Stepper = void (*)(Fixed (&)[max_order + 1], u64, u64, std::vector<u64>&);
constexpr Stepper steppers[max_order + 1] = {
    step_through<0>,  step_through<1>,  step_through<2>,  step_through<3>, step_through<4>,
    step_through<5>,  step_through<6>,  step_through<7>,  step_through<8>, step_through<9>,
    step_through<10>, step_through<11>, step_through<12>,
};

struct ScanCounts {
  std::atomic<u64> arguments{0};
  std::atomic<u64> runs{0};
  std::atomic<u64> skipped{0};
  std::atomic<u64> drifted{0};
};

void scan_run(Pool& pool, ScanCounts& counts, Run run) {
  double x = 0;
  double y = 0;
  arguments_at(run, 0, x, y);
  const double first = correctly_rounded(run.routine, x, y);
  if (!std::isfinite(first) || first == 0) {
    ++counts.skipped;
    return;
  }
  const int unit = std::max(std::ilogb(first) - 52, -1074);
  // Values at 0 ... known_points - 1 and their forward differences at 0.
  std::deque<MpfrNumber> table;  // stays in place as it grows
  for (int i = 0; i < known_points; ++i) {
    table.emplace_back(scan_precision);
    scaled_value(run, static_cast<u64>(i), unit, table.back().get());
  }
  for (int k = 1; k < known_points; ++k) {
    for (int i = known_points - 1; i >= k; --i) {
      mpfr_sub(table[static_cast<std::size_t>(i)].get(), table[static_cast<std::size_t>(i)].get(),
               table[static_cast<std::size_t>(i - 1)].get(), MPFR_RNDN);
    }
  }
  // The order and length: the first neglected difference times C(N, order + 1)
  // and the rounding of the kept ones times C(N, order) below 2^-72.
  int best_order = 0;
  double best_bits = -1;
  double log2_factorial = 0;
  for (int order = 1; order <= max_order; ++order) {
    log2_factorial += std::log2(order);
    const double next_factorial = log2_factorial + std::log2(order + 1);
    mpfr_srcptr neglected = table[static_cast<std::size_t>(order + 1)].get();
    const double magnitude = mpfr_zero_p(neglected) ? -1000 : static_cast<double>(mpfr_get_exp(neglected));
    const double bits = std::min(
        {(-72 - magnitude + next_factorial) / (order + 1), (-72 + 256 + log2_factorial) / order, 20.0});
    if (bits > best_bits + 0.5) {
      best_bits = bits;
      best_order = order;
    }
  }
  if (best_bits < 8) {
    ++counts.skipped;
    return;
  }
  run.length = std::min(run.length, u64{1} << static_cast<int>(best_bits));
  Fixed d[max_order + 1] = {};
  for (int k = 0; k <= best_order; ++k) d[k] = to_fixed(table[static_cast<std::size_t>(k)].get());
  const double threshold = pool.scan_threshold[static_cast<int>(run.routine)].load();
  const u64 width = static_cast<u64>(std::ldexp(threshold, 64)) + 1;
  std::vector<u64> hits;
  steppers[best_order](d, run.length, width, hits);
  // The stepped value past the run's end against MPFR's.
  MpfrNumber last(scan_precision);
  scaled_value(run, run.length, unit, last.get());
  const u64 drift = top_bits(to_fixed(last.get())) - top_bits(d[0]);
  if (drift + 1024 > 2048) ++counts.drifted;
  for (const u64 i : hits) {
    arguments_at(run, i, x, y);
    add_scanned(pool, run.routine, x, y);
  }
  counts.arguments += run.length;
  ++counts.runs;
}

void scan_tasks(Pool& pool, ScanCounts& counts, const HardSearchOptions& options,
                std::vector<std::function<void()>>& tasks) {
  for (const Routine r : all_routines) {
    for (int s = 0; s < options.segments; ++s) {
      tasks.emplace_back([&pool, &counts, &options, r, s] {
        Random rng(options.seed * 0x9E3779B97F4A7C15 + static_cast<u64>(r) * 1000003 + static_cast<u64>(s));
        scan_run(pool, counts, random_run(r, rng));
      });
    }
  }
}

// Runs every task on `threads` threads, in the order given.
void run_tasks(std::vector<std::function<void()>>& tasks, int threads) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < tasks.size(); i = next++) tasks[i]();
      mpfr_free_cache();
    });
  }
  for (std::thread& w : workers) w.join();
}

// The best `keep` of `cases`, nearest the midpoint first, none already in `taken`.
void take_best(std::vector<HardCandidate> cases, int keep, std::vector<HardCandidate>& out,
               std::set<std::tuple<Routine, u64, u64>>& taken) {
  std::sort(cases.begin(), cases.end(), [](const HardCandidate& a, const HardCandidate& b) {
    return std::tie(a.distance, a.x, a.y) < std::tie(b.distance, b.x, b.y);
  });
  int kept = 0;
  for (const HardCandidate& c : cases) {
    if (kept == keep) break;
    if (!taken.insert({c.routine, bits_of(c.x), bits_of(c.y)}).second) continue;
    out.push_back(c);
    ++kept;
  }
}

}  // namespace

std::vector<HardCandidate> search_hard_cases(const HardSearchOptions& options) {
  Pool pool;
  pool.keep = options.keep_scanned;
  for (auto& threshold : pool.scan_threshold) threshold = 0x1p-16;
  ScanCounts counts;
  std::vector<std::function<void()>> tasks;
  crossing_tasks(pool, tasks);
  near_one_tasks(pool, tasks);
  scan_tasks(pool, counts, options, tasks);
  run_tasks(tasks, options.threads);
  std::fprintf(stderr,
               "scan: %" PRIu64 " runs, %" PRIu64 " arguments, %" PRIu64 " runs skipped, %" PRIu64
               " drifted past 2^-54\n",
               counts.runs.load(), counts.arguments.load(), counts.skipped.load(), counts.drifted.load());

  std::vector<HardCandidate> published;
  add_published(published);
  std::vector<HardCandidate> out;
  std::set<std::tuple<Routine, u64, u64>> taken;
  for (const Routine r : all_routines) {
    std::vector<HardCandidate> mine;
    for (const HardCandidate& c : published) {
      if (c.routine == r) mine.push_back(c);
    }
    take_best(mine, static_cast<int>(mine.size()), out, taken);
    take_best(pool.structured[static_cast<int>(r)], options.keep_structured, out, taken);
    take_best(pool.scanned[static_cast<int>(r)], options.keep_scanned, out, taken);
  }
  return out;
}

std::string format_hard_case(const HardCandidate& c) {
  char text[120];
  if (takes_two(c.routine)) {
    std::snprintf(text, sizeof text, "%s %016" PRIX64 " %016" PRIX64 "  # 2^%.1f %s", routine_name(c.routine),
                  bits_of(c.x), bits_of(c.y), std::log2(c.distance), c.source);
  } else {
    std::snprintf(text, sizeof text, "%s %016" PRIX64 "  # 2^%.1f %s", routine_name(c.routine), bits_of(c.x),
                  std::log2(c.distance), c.source);
  }
  return text;
}

}  // namespace calc::reference
