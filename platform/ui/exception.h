// IException: the exception class of the class library. It keeps a stack of
// texts, the newest on top (index 0); the text it was raised with is at the
// bottom (textCount() - 1). name() reports the class name.
#pragma once

#include <vector>

#include "istring.h"

class IException {
public:
    IException() = default;
    explicit IException(const IString& text) { addText(text); }
    virtual ~IException() = default;

    IException& addText(const IString& text);
    unsigned textCount() const { return static_cast<unsigned>(texts_.size()); }
    // Text `index` counted from the top (0 = newest); "" outside the stack.
    IString text(unsigned index = 0) const;
    virtual const char* name() const { return "IException"; }

private:
    std::vector<IString> texts_;  // oldest first
};

// A request that the window or its data cannot fulfil now.
class IAccessError : public IException {
public:
    using IException::IException;
    const char* name() const override { return "IAccessError"; }
};
