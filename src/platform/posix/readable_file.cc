#include "platform/posix/readable_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/long_folder.h"

namespace {

class PosixReadableFile : public ReadableFile {
 public:
  PosixReadableFile(int descriptor, uint64_t size, uint64_t device)
      : descriptor_(descriptor), size_(size), device_(device) {}
  ~PosixReadableFile() override { ::close(descriptor_); }
  PosixReadableFile(const PosixReadableFile&) = delete;
  PosixReadableFile& operator=(const PosixReadableFile&) = delete;

  bool Read(void* bytes, size_t length, size_t* count, std::string* message) override {
    char* into = static_cast<char*>(bytes);
    *count = 0;
    // A regular file may still return less than asked (a signal, a network
    // file system): read on until the end.
    while (*count < length) {
      const ssize_t got = ::read(descriptor_, into + *count, length - *count);
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        *message = strerror(errno);
        return false;
      }
      *count += static_cast<size_t>(got);
    }
    return true;
  }

  bool Seek(uint64_t offset) override {
    return ::lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
  }

  uint64_t Size() override { return size_; }
  uint64_t Device() override { return device_; }

  // The kernel reads ahead at most its readahead window for one request, so
  // a long stretch is asked for a window at a time.
  void ReadAhead(uint64_t offset, uint64_t length) override {
    constexpr uint64_t kWindow = 128 * 1024;
    const uint64_t end = offset + length < size_ ? offset + length : size_;
    for (uint64_t at = offset; at < end; at += kWindow) {
      const uint64_t stretch = end - at < kWindow ? end - at : kWindow;
      ::posix_fadvise(descriptor_, static_cast<off_t>(at), static_cast<off_t>(stretch), POSIX_FADV_WILLNEED);
    }
  }

 private:
  int descriptor_;
  uint64_t size_;
  uint64_t device_;
};

int OpenRetryingInterrupted(const NameInFolder& place, int flags) {
  int descriptor;
  do {
    descriptor = ::openat(place.Folder(), place.Name(), flags);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// A file under a write lease (Samba's kernel oplocks) refuses an open that
// must not block; a blocking open waits until its holder gives the lease up
// or the kernel breaks it, within the lease-break time. Only a regular file
// is opened so: a pipe at the name would wait for a writer.
int OpenLeasedRegularFile(const NameInFolder& place, int flags) {
  struct stat status;
  if (::fstatat(place.Folder(), place.Name(), &status, 0) != 0 || !S_ISREG(status.st_mode)) {
    errno = EWOULDBLOCK;
    return -1;
  }
  return OpenRetryingInterrupted(place, flags & ~O_NONBLOCK);
}

}  // namespace

std::unique_ptr<ReadableFile> OpenPosixReadableFile(const char* path, std::string* message) {
  const NameInFolder place(path);
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int descriptor = OpenRetryingInterrupted(place, flags);
  if (descriptor < 0 && errno == EWOULDBLOCK) descriptor = OpenLeasedRegularFile(place, flags);
  if (descriptor < 0) {
    *message = strerror(errno);
    return nullptr;
  }
  struct stat status;
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    *message = kNotRegularFile;
    ::close(descriptor);
    return nullptr;
  }
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  // Read once from start to end: the system may read ahead further.
  ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
  return std::unique_ptr<ReadableFile>(new PosixReadableFile(descriptor, static_cast<uint64_t>(status.st_size),
                                                                      static_cast<uint64_t>(status.st_dev)));
}
