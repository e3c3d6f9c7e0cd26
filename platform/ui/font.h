// IFont: a font by face name and point size, with the metrics the windows use.
// The Presentation Manager faces the program names map to installed families:
// "System Proportional" (the application's general font, 10 points by default)
// and "Helv" (Helvetica's bitmap face) are both DejaVu Sans, from the Debian
// package fonts-dejavu-core, which also holds every character of code page 437.
// So "Helv" 10 and the general font are one font: the dialog units and every
// control's text come from the same metrics. Metrics are in pixels.
#pragma once

#include <memory>

#include "istring.h"

class QFont;

class IFont {
public:
    // The installed family behind "System Proportional" and "Helv".
    static const char* const sansSerifFamily;
    static constexpr int defaultPointSize = 10;

    // The application's general font at its default size ("System Proportional").
    IFont();
    // A point size of 0 takes the face's default size.
    IFont(const IString& name, int pointSize);
    explicit IFont(const QFont& font);
    IFont(const IFont& other);
    IFont& operator=(const IFont& other);
    ~IFont();

    IString name() const;
    int pointSize() const;

    int avgCharWidth() const;     // lAveCharWidth
    int maxCharHeight() const;    // lMaxBaselineExt
    int internalLeading() const;  // lInternalLeading
    int emHeight() const;         // lEmHeight
    int lowerCaseAscent() const;  // lLowerCaseAscent

    const QFont& qFont() const { return *font_; }

private:
    IString name_;
    std::unique_ptr<QFont> font_;
};
