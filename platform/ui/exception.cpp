#include "exception.h"

// Stores texts oldest first; text(0) reads the last one pushed.
IException& IException::addText(const IString& text) {
    texts_.push_back(text);
    return *this;
}

IString IException::text(unsigned index) const {
    if (index >= texts_.size()) return IString();
    return texts_[texts_.size() - 1 - index];
}
