#include "e2e/pipe_feeder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

PipeFeeder::PipeFeeder(const std::string& path, std::string bytes) : path_(path), bytes_(std::move(bytes)) {
  if (mkfifo(path_.c_str(), S_IRUSR | S_IWUSR) != 0) throw std::runtime_error("cannot create pipe " + path_);
  thread_ = std::thread(&PipeFeeder::Feed, this);
}

PipeFeeder::~PipeFeeder() {
  stop_ = true;
  thread_.join();
}

void PipeFeeder::Feed() {
  // A reader that stops early must not kill the test: with SIGPIPE blocked in
  // this thread, the write fails with EPIPE instead.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

  // Opening for writing without blocking fails (ENXIO) until a reader is there.
  int pipe = -1;
  while (!stop_ && (pipe = open(path_.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
    if (errno != ENXIO) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (pipe < 0) return;
  fcntl(pipe, F_SETFL, 0);
  size_t written = 0;
  while (written < bytes_.size()) {
    ssize_t done = write(pipe, bytes_.data() + written, bytes_.size() - written);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) break;
    written += done;
  }
  close(pipe);
  fedAll_ = written == bytes_.size();
}
