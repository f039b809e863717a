// tests/faults/fault_plan.h: the plan of the fault-injection programs, velmina and
// velmora built over a faulty system_calls.h, read from the environment:
//   CALC_FAULT="<call> <n> <fault>[, <call> <n> <fault>...]"  the n-th call (counted
//       from 1) of a kind fails, for up to four calls:
//       call   read (of standard input), write (to standard output), alloc (an
//              allocation: operator new, and on POSIX malloc, calloc and realloc as
//              the program's own code calls them, which the link wraps), error (a
//              write to standard error)
//       fault  eio, enospc, broken (a closed pipe), eintr, eagain, short (one byte)
//   CALC_FAULT_CHUNK=<k>  every read of standard input asks for at most k bytes, so
//       that a short session takes several reads (and as many writes)
//   CALC_FAULT_TRACE=<file>  every call is logged there as one letter: r, w, a, e for
//       a read, a write, an allocation, a write to standard error; R, W, A, E for one
//       that failed as planned; p for a wait until a descriptor is ready
// What the plan does itself (reading the environment, writing the trace) is neither
// counted nor failed: the C library may allocate there.
#pragma once
#include <cstddef>
#include <cstdint>

namespace calc::testing_faults {

enum class Call : std::uint8_t { read = 0, write = 1, alloc = 2, error = 3 };

enum class Fault : std::uint8_t {
  none = 0,
  io_error = 1,     ///< EIO, or ERROR_IO_DEVICE
  no_space = 2,     ///< ENOSPC, or ERROR_DISK_FULL
  broken = 3,       ///< EPIPE, or ERROR_NO_DATA on a write
  interrupted = 4,  ///< EINTR, or ERROR_OPERATION_ABORTED
  would_block = 5,  ///< EAGAIN, or a non-blocking pipe's ERROR_NO_DATA or 0-byte write
  one_byte = 6,     ///< the call moves one byte only
};

/// Counts a call of the kind, logs it, and gives its fault: none but for the
/// planned one.
Fault next_fault(Call call);

/// The most bytes a read of standard input asks for (CALC_FAULT_CHUNK), or `size`.
std::size_t read_size(std::size_t size);

/// Logs a wait until a descriptor is ready.
void trace_wait();

}  // namespace calc::testing_faults
