// Points, sizes, rectangles and ranges in Presentation Manager terms: the
// origin is the lower-left corner of the parent window and y grows upwards.
// A rectangle is two corners; minimum corner inclusive, maximum exclusive.
#pragma once

#include <algorithm>

class IPoint {
public:
    IPoint(int x = 0, int y = 0) : x_(x), y_(y) {}
    int x() const { return x_; }
    int y() const { return y_; }
    friend bool operator==(const IPoint& a, const IPoint& b) { return a.x_ == b.x_ && a.y_ == b.y_; }
    friend bool operator!=(const IPoint& a, const IPoint& b) { return !(a == b); }

private:
    int x_, y_;
};

class ISize {
public:
    ISize(int width = 0, int height = 0) : width_(width), height_(height) {}
    int width() const { return width_; }
    int height() const { return height_; }
    friend bool operator==(const ISize& a, const ISize& b) { return a.width_ == b.width_ && a.height_ == b.height_; }
    friend bool operator!=(const ISize& a, const ISize& b) { return !(a == b); }

private:
    int width_, height_;
};

class IRectangle {
public:
    IRectangle() = default;
    // Any two opposite corners; the rectangle takes the smaller and the larger of each coordinate.
    IRectangle(int x1, int y1, int x2, int y2)
        : minX_(std::min(x1, x2)), minY_(std::min(y1, y2)), maxX_(std::max(x1, x2)), maxY_(std::max(y1, y2)) {}
    IRectangle(const IPoint& origin, const ISize& size)
        : IRectangle(origin.x(), origin.y(), origin.x() + size.width(), origin.y() + size.height()) {}

    int minX() const { return minX_; }
    int minY() const { return minY_; }
    int maxX() const { return maxX_; }
    int maxY() const { return maxY_; }
    int width() const { return maxX_ - minX_; }
    int height() const { return maxY_ - minY_; }
    IPoint minXMinY() const { return IPoint(minX_, minY_); }
    ISize size() const { return ISize(width(), height()); }
    bool isEmpty() const { return width() == 0 || height() == 0; }
    friend bool operator==(const IRectangle& a, const IRectangle& b) {
        return a.minX_ == b.minX_ && a.minY_ == b.minY_ && a.maxX_ == b.maxX_ && a.maxY_ == b.maxY_;
    }

private:
    int minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
};

// A closed range of numbers, as a spin button takes it.
class IRange {
public:
    IRange(long lower, long upper) : lower_(lower), upper_(upper) {}
    long lowerBound() const { return lower_; }
    long upperBound() const { return upper_; }

private:
    long lower_, upper_;
};
