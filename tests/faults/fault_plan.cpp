// tests/faults/fault_plan.cpp: the plan from the environment, the count of calls, the
// trace, and the allocation functions, whose planned failure is what running out
// of memory is to the program: operator new, and on POSIX malloc, calloc and
// realloc, which the fault programs' link sends here (ld --wrap) from every object
// it links, so that the program's own calls are counted and those inside the
// shared C library are left to it. On Windows the C and C++ runtimes are linked
// in: their own allocations (the threads library's, on its first use of a lock)
// would be wrapped too, and they take no failure, so there operator new alone is
// counted. Nothing here allocates with operator new.
#include "tests/faults/fault_plan.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace calc::testing_faults {
namespace {

struct Planned {
  Call call = Call::read;
  long number = 0;
  Fault fault = Fault::none;
};

struct Plan {
  bool read = false;
  Planned faults[4];
  int count = 0;
  std::size_t chunk = 0;
  std::FILE* trace = nullptr;
};

[[noreturn]] void bad_plan(const char* text) {
  std::fprintf(stderr, "CALC_FAULT: not \"<call> <n> <fault>[, ...]\" (at most four): %s\n", text);
  std::abort();
}

Call call_named(const char* name, const char* text) {
  static constexpr const char* names[] = {"read", "write", "alloc", "error"};
  for (int i = 0; i < 4; ++i) {
    if (std::strcmp(names[i], name) == 0) return static_cast<Call>(i);
  }
  bad_plan(text);
}

Fault fault_named(const char* name) {
  struct Name {
    const char* name;
    Fault fault;
  };
  // clang-format off
  static constexpr Name names[] = {
      {"eio", Fault::io_error},       {"enospc", Fault::no_space},     {"broken", Fault::broken},
      {"eintr", Fault::interrupted},  {"eagain", Fault::would_block},  {"short", Fault::one_byte},
  };
  // clang-format on
  for (const Name& n : names) {
    if (std::strcmp(n.name, name) == 0) return n.fault;
  }
  std::fprintf(stderr, "CALC_FAULT: no fault named %s\n", name);
  std::abort();
}

// The planned faults, separated by commas.
void read_faults(const char* text, Plan& p) {
  const char* at = text;
  for (;;) {
    while (*at == ' ') ++at;
    if (*at == '\0') return;
    char call[16] = {};
    char fault[16] = {};
    long number = 0;
    int used = 0;
    if (p.count == 4 || std::sscanf(at, "%15s %ld %15[^, ]%n", call, &number, fault, &used) != 3) {
      bad_plan(text);
    }
    p.faults[p.count++] = {call_named(call, text), number, fault_named(fault)};
    at += used;
    while (*at == ' ') ++at;
    if (*at == ',') ++at;
  }
}

Plan& plan() {
  static Plan p;
  if (p.read) return p;
  p.read = true;
  if (const char* text = std::getenv("CALC_FAULT"); text != nullptr) read_faults(text, p);
  if (const char* chunk = std::getenv("CALC_FAULT_CHUNK"); chunk != nullptr) {
    p.chunk = static_cast<std::size_t>(std::strtoul(chunk, nullptr, 10));
  }
  if (const char* trace = std::getenv("CALC_FAULT_TRACE"); trace != nullptr && *trace != '\0') {
    p.trace = std::fopen(trace, "ab");
  }
  return p;
}

void trace(char letter) {
  if (std::FILE* file = plan().trace; file != nullptr) {
    std::fputc(letter, file);
    std::fflush(file);
  }
}

long counts[4] = {0, 0, 0, 0};

// Inside next_fault: an allocation that the plan's own work makes comes back here
// and is let through uncounted (with a C library linked in, and so wrapped, fopen
// and the first fputc of the trace would allocate).
bool planning = false;

}  // namespace

Fault next_fault(Call call) {
  if (planning) return Fault::none;
  planning = true;
  Plan& p = plan();
  const long n = ++counts[static_cast<int>(call)];
  Fault fault = Fault::none;
  for (int i = 0; i < p.count; ++i) {
    if (p.faults[i].call == call && p.faults[i].number == n) fault = p.faults[i].fault;
  }
  trace((fault != Fault::none ? "RWAE" : "rwae")[static_cast<int>(call)]);
  planning = false;
  return fault;
}

std::size_t read_size(std::size_t size) {
  const std::size_t chunk = plan().chunk;
  return chunk != 0 && chunk < size ? chunk : size;
}

void trace_wait() { trace('p'); }

}  // namespace calc::testing_faults

#ifndef _WIN32
namespace {

// Whether a call of malloc, calloc or realloc is to fail. Only those made once the
// program has set its new_handler are counted: before that the C runtime and the
// static initialisers start the process.
bool allocation_fails() {
  using calc::testing_faults::Call;
  using calc::testing_faults::Fault;
  return std::get_new_handler() != nullptr && calc::testing_faults::next_fault(Call::alloc) != Fault::none;
}

}  // namespace

// The C library's allocation functions, as the link names them for a wrapped call:
// __real_ is the library's own, __wrap_ what every call of the program reaches. A
// planned failure gives what the library gives when memory has run out (a failed
// realloc leaves the block as it was). The link gives these names; they are
// reserved to the implementation, which ld is here.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);

void* __wrap_malloc(std::size_t size) { return allocation_fails() ? nullptr : __real_malloc(size); }

void* __wrap_calloc(std::size_t count, std::size_t size) {
  return allocation_fails() ? nullptr : __real_calloc(count, size);
}

void* __wrap_realloc(void* block, std::size_t size) {
  return allocation_fails() ? nullptr : __real_realloc(block, size);
}
}
// NOLINTEND(bugprone-reserved-identifier)
#endif

namespace {

// The C library's malloc itself, which no plan counts again.
void* unplanned_malloc(std::size_t size) {
#ifdef _WIN32
  return std::malloc(size);
#else
  return __real_malloc(size);
#endif
}

}  // namespace

// The replaceable allocation functions: a planned failure is handled as a failed
// allocation must be, through the new_handler, which the programs set. The memory
// is the C library's malloc's, counted once, here.
void* operator new(std::size_t size) {
  using calc::testing_faults::Call;
  using calc::testing_faults::Fault;
  for (;;) {
    if (calc::testing_faults::next_fault(Call::alloc) == Fault::none) {
      if (void* p = unplanned_malloc(size != 0 ? size : 1)) return p;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) std::abort();  // an allocation before start-up: a test failure
    handler();
  }
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
