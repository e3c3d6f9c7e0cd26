/*
 * Maps "System Proportional" and "Helv" to the DejaVu Sans family and any other name to the family
 * of that name. The QFont is held behind a unique_ptr, and metrics are read afresh from
 * QFontMetrics or QFontInfo on each call.
 */
#include "font.h"

#include <algorithm>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>

const char* const IFont::sansSerifFamily = "DejaVu Sans";

namespace {

bool isSansSerifFace(const IString& name) { return name == "System Proportional" || name == "Helv"; }

QFont qtFontFor(const IString& name, int pointSize) {
    const QString family = isSansSerifFace(name) ? QString(IFont::sansSerifFamily) : QString::fromStdString(name.str());
    QFont font(family, pointSize > 0 ? pointSize : IFont::defaultPointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

IFont::IFont() : IFont("System Proportional", 0) {}

IFont::IFont(const IString& name, int pointSize)
    : name_(name), font_(std::make_unique<QFont>(qtFontFor(name, pointSize))) {}

IFont::IFont(const QFont& font) : name_(font.family().toStdString()), font_(std::make_unique<QFont>(font)) {}

// A copy allocates its own QFont, so two IFonts never share one; assignment copies into the QFont
// already held.
IFont::IFont(const IFont& other) : name_(other.name_), font_(std::make_unique<QFont>(*other.font_)) {}

IFont& IFont::operator=(const IFont& other) {
    name_ = other.name_;
    *font_ = *other.font_;
    return *this;
}

IFont::~IFont() = default;

IString IFont::name() const { return name_; }

int IFont::pointSize() const { return font_->pointSize(); }

int IFont::avgCharWidth() const { return QFontMetrics(*font_).averageCharWidth(); }

int IFont::maxCharHeight() const { return QFontMetrics(*font_).height(); }

int IFont::emHeight() const { return QFontInfo(*font_).pixelSize(); }

// The part of the line height above the em, clamped at 0: a height of 16 with an em of 13 gives 3.
int IFont::internalLeading() const { return std::max(0, maxCharHeight() - emHeight()); }

// The ascent of letters with ascenders, taken as the negated top of their tight bounding box.
int IFont::lowerCaseAscent() const { return -QFontMetrics(*font_).tightBoundingRect("bdfhklt").top(); }
