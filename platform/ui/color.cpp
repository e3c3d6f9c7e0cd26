#include "color.h"

IColor::IColor(Value value)
{
    switch (value) {
    case white: red_ = green_ = blue_ = 255; break;
    case black: red_ = green_ = blue_ = 0; break;
    case dialogBackground: red_ = green_ = blue_ = 204; break;
    }
}
