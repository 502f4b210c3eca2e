// An owned POSIX file descriptor, closed when the owner goes away.
#pragma once

#include <utility>

namespace thassarin {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  FileDescriptor(FileDescriptor&& other) noexcept
      : descriptor_(std::exchange(other.descriptor_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      reset();
      descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { reset(); }

  int get() const { return descriptor_; }
  explicit operator bool() const { return descriptor_ >= 0; }
  // Gives up ownership without closing.
  int release() { return std::exchange(descriptor_, -1); }
  // Closes now; a failure to close is ignored, as nothing useful can follow it.
  void reset();

 private:
  int descriptor_ = -1;
};

}  // namespace thassarin
