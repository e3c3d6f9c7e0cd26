// ITitle: the title bar text of a frame: the object text, then " - " and the
// view text when there is one.
#pragma once

#include "istring.h"

class IFrameWindow;

class ITitle {
public:
    ITitle(IFrameWindow* frame, const IString& objectText, const IString& viewText = IString());
    ITitle& setObjectText(const IString& text);
    ITitle& setViewText(const IString& text);
    IString text() const;

private:
    void apply();
    IFrameWindow* frame_;
    IString objectText_;
    IString viewText_;
};
