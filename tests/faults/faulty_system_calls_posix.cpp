// tests/faults/faulty_system_calls_posix.cpp: platform/posix/system_calls.h with the
// planned faults: the reads of standard input and the writes to standard output and
// to standard error are counted and a planned one fails or moves one byte; every
// other call is the system's.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/system_calls.h"
#include "tests/faults/fault_plan.h"

namespace calc::platform::system_calls {
namespace {

using testing_faults::Fault;

// -1 with the fault's errno, or 0 when the call is to go on (with `size` cut to one
// byte for a short transfer).
int fail(Fault fault, std::size_t& size) {
  switch (fault) {
    case Fault::none: return 0;
    case Fault::one_byte: size = std::min<std::size_t>(size, 1); return 0;
    case Fault::io_error: errno = EIO; break;
    case Fault::no_space: errno = ENOSPC; break;
    case Fault::broken: errno = EPIPE; break;
    case Fault::interrupted: errno = EINTR; break;
    case Fault::would_block: errno = EAGAIN; break;
  }
  return -1;
}

}  // namespace

ssize_t read(int descriptor, void* data, std::size_t size) {
  if (descriptor != STDIN_FILENO) return ::read(descriptor, data, size);
  size = testing_faults::read_size(size);
  if (fail(testing_faults::next_fault(testing_faults::Call::read), size) != 0) return -1;
  return ::read(descriptor, data, size);
}

ssize_t write(int descriptor, const void* data, std::size_t size) {
  if (descriptor != STDOUT_FILENO && descriptor != STDERR_FILENO) return ::write(descriptor, data, size);
  const auto call = descriptor == STDOUT_FILENO ? testing_faults::Call::write : testing_faults::Call::error;
  if (fail(testing_faults::next_fault(call), size) != 0) return -1;
  return ::write(descriptor, data, size);
}

int poll(pollfd* descriptors, nfds_t count, int timeout_ms) {
  testing_faults::trace_wait();
  return ::poll(descriptors, count, timeout_ms);
}

}  // namespace calc::platform::system_calls
