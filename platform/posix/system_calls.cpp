// platform/posix/system_calls.cpp: platform/posix/system_calls.h over the system.
#include "platform/posix/system_calls.h"

#include <unistd.h>

namespace calc::platform::system_calls {

ssize_t read(int descriptor, void* data, std::size_t size) { return ::read(descriptor, data, size); }

ssize_t write(int descriptor, const void* data, std::size_t size) { return ::write(descriptor, data, size); }

int poll(pollfd* descriptors, nfds_t count, int timeout_ms) { return ::poll(descriptors, count, timeout_ms); }

}  // namespace calc::platform::system_calls
