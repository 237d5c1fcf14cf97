#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "common/scripted_decoder.h"

// Decoders for a run that checks files side by side, one per thread: each
// plays the script of the file it opens (a file without its own plays
// `script`). A file's check may be held at its first decode call until
// other files' checks have ended, so that checks end in an order the test
// chooses; a hold never outlasts kLongestHold, and one that ran out is
// counted. Scripts are set before the run; the rest is safe on any thread.
class ScriptedDecoders {
 public:
  static constexpr std::chrono::seconds kLongestHold{20};

  ScriptedDecoder script;
  std::map<std::string, ScriptedDecoder> scripts;
  // file -> the files whose checks end before its own goes on
  std::map<std::string, std::set<std::string>> heldUntilClosed;
  // file -> the files opened before its own goes on. A thread opens its next
  // file only after it has handed over the last one's findings, which its
  // closing comes before.
  std::map<std::string, std::set<std::string>> heldUntilOpened;
  // file -> a condition its check waits for (checked on the check's thread)
  std::map<std::string, std::function<bool()>> heldUntil;

  std::unique_ptr<AudioDecoder> Make() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++made_;
    return std::unique_ptr<AudioDecoder>(new FileScripted(*this));
  }

  int Made() {
    std::lock_guard<std::mutex> lock(mutex_);
    return made_;
  }
  int Opened() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(opened_.size());
  }
  int Unpacks() {
    std::lock_guard<std::mutex> lock(mutex_);
    return unpacks_;
  }
  int HoldsRunOut() {
    std::lock_guard<std::mutex> lock(mutex_);
    return holdsRunOut_;
  }
  // How many files had been opened when a file's hold ended.
  int OpenedAtRelease(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = openedAtRelease_.find(path);
    return found == openedAtRelease_.end() ? -1 : found->second;
  }
  // Wakes held checks to look at their condition again.
  void Nudge() {
    std::lock_guard<std::mutex> lock(mutex_);
    changed_.notify_all();
  }

 private:
  class FileScripted : public AudioDecoder {
   public:
    explicit FileScripted(ScriptedDecoders& all) : all_(all) {}
    bool Open(const char* path, char* errorText) override {
      Close();
      path_ = path;
      const auto own = all_.scripts.find(path_);
      current_ = own != all_.scripts.end() ? own->second : all_.script;
      held_ = true;
      all_.Note(path_, /*closed=*/false);
      if (current_.Open(path, errorText)) return true;
      Close();  // a file that did not open is done with
      return false;
    }
    AudioFormat Format() override { return current_.Format(); }
    bool OpenAgain(char* errorText) override { return current_.OpenAgain(errorText); }
    bool OpenAgainWithoutCorrectionFile(char* errorText) override {
      return current_.OpenAgainWithoutCorrectionFile(errorText);
    }
    uint32_t Unpack(int32_t* samples, uint32_t frames) override {
      if (held_) all_.Hold(path_);
      held_ = false;
      all_.CountUnpack();
      return current_.Unpack(samples, frames);
    }
    const DiskFault& Fault() override { return current_.Fault(); }
    int CrcErrors() override { return current_.CrcErrors(); }
    bool StoredMd5(unsigned char digest[16]) override { return current_.StoredMd5(digest); }
    void Close() override {
      if (path_.empty()) return;
      all_.Note(path_, /*closed=*/true);
      path_.clear();
    }
    const char* LibraryVersion() override { return "5.6.0"; }

   private:
    ScriptedDecoders& all_;
    ScriptedDecoder current_;
    std::string path_;
    bool held_ = false;
  };

  void Note(const std::string& path, bool closed) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      (closed ? closed_ : opened_).insert(path);
    }
    changed_.notify_all();
  }
  void CountUnpack() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++unpacks_;
  }
  void Hold(const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto condition = heldUntil.find(path);
    const bool released = changed_.wait_for(lock, kLongestHold, [&] {
      return AllIn(heldUntilClosed, path, closed_) && AllIn(heldUntilOpened, path, opened_) &&
             (condition == heldUntil.end() || condition->second());
    });
    if (!released) ++holdsRunOut_;
    openedAtRelease_[path] = static_cast<int>(opened_.size());
  }

  // Whether every file `held` waits for, by `waits`, is in `done`.
  static bool AllIn(const std::map<std::string, std::set<std::string>>& waits, const std::string& held,
                    const std::set<std::string>& done) {
    const auto found = waits.find(held);
    if (found == waits.end()) return true;
    for (const std::string& other : found->second)
      if (done.count(other) == 0) return false;
    return true;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string> opened_;
  std::set<std::string> closed_;
  std::map<std::string, int> openedAtRelease_;
  int made_ = 0;
  int unpacks_ = 0;
  int holdsRunOut_ = 0;
};
