/*
 * reset() closes an owned descriptor and then stores -1, so later resets and the destructor close
 * nothing.
 */
#include "platform/file_descriptor.h"

#include <unistd.h>

namespace thassarin {

void FileDescriptor::reset() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

}  // namespace thassarin
