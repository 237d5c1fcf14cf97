#include "platform/win32/readable_file.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/win32/extended_path.h"
#include "platform/win32/system_message.h"
#include "platform/win32/wide_text.h"

namespace {

class Win32ReadableFile : public ReadableFile {
 public:
  Win32ReadableFile(HANDLE handle, uint64_t size, uint64_t volume)
      : handle_(handle), size_(size), volume_(volume) {}
  ~Win32ReadableFile() override { CloseHandle(handle_); }
  Win32ReadableFile(const Win32ReadableFile&) = delete;
  Win32ReadableFile& operator=(const Win32ReadableFile&) = delete;

  bool Read(void* bytes, size_t length, size_t* count, std::string* message) override {
    char* into = static_cast<char*>(bytes);
    *count = 0;
    while (*count < length) {
      // ReadFile takes a DWORD count; larger reads go in slices.
      const size_t left = length - *count;
      const DWORD slice = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
      DWORD got = 0;
      if (!ReadFile(handle_, into + *count, slice, &got, nullptr)) {
        *message = SystemMessage(GetLastError());
        return false;
      }
      if (got == 0) break;
      *count += got;
    }
    return true;
  }

  bool Seek(uint64_t offset) override {
    LARGE_INTEGER distance;
    distance.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(handle_, distance, nullptr, FILE_BEGIN) != 0;
  }

  uint64_t Size() override { return size_; }
  // The system reads a file opened for a sequential scan ahead on its own;
  // no hint is given.
  uint64_t Device() override { return volume_; }

 private:
  HANDLE handle_;
  uint64_t size_;
  uint64_t volume_;
};

}  // namespace

std::unique_ptr<ReadableFile> OpenWin32ReadableFile(const char* path, std::string* message) {
  // The "\\?\" form names the file on disk: aux.wv is a file, not COM1.
  const std::wstring wide = ExtendedWidePath(path);
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *message = SystemMessage(GetLastError());
    return nullptr;
  }
  // A named pipe or a device opened by a name that leads to one is no file.
  LARGE_INTEGER size;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
    CloseHandle(handle);
    *message = kNotRegularFile;
    return nullptr;
  }
  // The volume's serial number keys its reads' turns; a volume that gives
  // none shares the turn of all such.
  BY_HANDLE_FILE_INFORMATION information;
  const uint64_t volume = GetFileInformationByHandle(handle, &information) ? information.dwVolumeSerialNumber : 0;
  return std::unique_ptr<ReadableFile>(
      new Win32ReadableFile(handle, static_cast<uint64_t>(size.QuadPart), volume));
}
