// A colour by its red, green and blue parts (0..255). dialogBackground is the
// desktop's colour for the background of dialogs (SYSCLR_DIALOGBACKGROUND).
#pragma once

class IColor {
public:
    enum Value { white, black, dialogBackground };
    IColor(int red, int green, int blue) : red_(red), green_(green), blue_(blue) {}
    IColor(Value value);

    int redMix() const { return red_; }
    int greenMix() const { return green_; }
    int blueMix() const { return blue_; }
    friend bool operator==(const IColor& a, const IColor& b) {
        return a.red_ == b.red_ && a.green_ == b.green_ && a.blue_ == b.blue_;
    }

private:
    int red_, green_, blue_;
};
