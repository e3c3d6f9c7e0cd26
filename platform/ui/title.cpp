/*
 * Keeps the two parts of a frame's title. The constructor and both setters rejoin them and send
 * the result to the frame at once.
 */
#include "title.h"

#include "frame_window.h"

ITitle::ITitle(IFrameWindow* frame, const IString& objectText, const IString& viewText)
    : frame_(frame), objectText_(objectText), viewText_(viewText) {
    apply();
}

ITitle& ITitle::setObjectText(const IString& text) {
    objectText_ = text;
    apply();
    return *this;
}

ITitle& ITitle::setViewText(const IString& text) {
    viewText_ = text;
    apply();
    return *this;
}

// For example, object "Node" with view "Setup" gives "Node - Setup"; an empty view gives "Node"
// alone.
IString ITitle::text() const { return viewText_.isEmpty() ? objectText_ : objectText_ + " - " + viewText_; }

void ITitle::apply() { frame_->setTitleText(text()); }
