// IFont: a font by face name and point size, with the metrics the windows use.
// "System Proportional" is the application's general font; "Helv" is a
// Helvetica-compatible sans serif. Metrics are in pixels.
#pragma once

#include <memory>

#include "istring.h"

class QFont;

class IFont {
public:
    // The application's general font at its default size ("System Proportional").
    IFont();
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
