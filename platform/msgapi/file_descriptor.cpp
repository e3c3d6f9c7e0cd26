/*
 * Owns one descriptor. Destruction and move assignment close the held descriptor if it is open,
 * and a moved-from object holds -1.
 */
#include "file_descriptor.h"

#include <unistd.h>

FileDescriptor::~FileDescriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // Self-move is skipped; otherwise the descriptor would be closed and then kept.
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = other.descriptor_;
        other.descriptor_ = -1;
    }
    return *this;
}
