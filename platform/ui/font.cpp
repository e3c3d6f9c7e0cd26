#include "font.h"

#include <algorithm>

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>

namespace {

QFont qtFontFor(const IString& name, int pointSize)
{
    if (name == "System Proportional") {
        QFont font = QApplication::font();
        if (pointSize > 0)
            font.setPointSize(pointSize);
        return font;
    }
    QFont font(name == "Helv" ? QString("Helvetica") : QString::fromLatin1(name.c_str()), pointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

IFont::IFont() : name_("System Proportional"), font_(std::make_unique<QFont>(QApplication::font())) {}

IFont::IFont(const IString& name, int pointSize) : name_(name), font_(std::make_unique<QFont>(qtFontFor(name, pointSize))) {}

IFont::IFont(const QFont& font) : name_(font.family().toStdString()), font_(std::make_unique<QFont>(font)) {}

IFont::IFont(const IFont& other) : name_(other.name_), font_(std::make_unique<QFont>(*other.font_)) {}

IFont& IFont::operator=(const IFont& other)
{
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

int IFont::internalLeading() const { return std::max(0, maxCharHeight() - emHeight()); }

int IFont::lowerCaseAscent() const { return -QFontMetrics(*font_).tightBoundingRect("bdfhklt").top(); }
