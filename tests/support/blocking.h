// Runs a read that must not block on a named pipe, and lets it go if it does, so that a test
// of the fault fails instead of hanging the suite.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

namespace ink::test {

// True when `read` returned within a few seconds. If it did not, a reader stuck opening or
// reading `fifo` is released by opening and closing the pipe's writing end.
template <class Read>
bool ReturnsWithoutBlocking(const std::string& fifo, Read read) {
  std::future<void> done = std::async(std::launch::async, read);
  if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
  int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) close(fd);
  done.wait();
  return false;
}

}  // namespace ink::test
