// Window styles under their Presentation Manager names. One flag word for all
// window kinds; each class reads only the flags that concern it and gives its
// default style as a class constant (IPushButton::defaultStyle() and so on).
#pragma once

#include <cstdint>

using IStyle = std::uint64_t;

namespace istyle_bits {
constexpr IStyle bit(int n) { return IStyle(1) << n; }
}  // namespace istyle_bits

// Every window
constexpr IStyle WS_VISIBLE = istyle_bits::bit(0);
constexpr IStyle WS_TABSTOP = istyle_bits::bit(1);
constexpr IStyle WS_GROUP = istyle_bits::bit(2);
constexpr IStyle WS_DISABLED = istyle_bits::bit(3);
constexpr IStyle WS_CLIPCHILDREN = istyle_bits::bit(4);
constexpr IStyle WS_CLIPSIBLINGS = istyle_bits::bit(5);

// Push buttons
constexpr IStyle BS_DEFAULT = istyle_bits::bit(8);  // the default button of its window
constexpr IStyle BS_HELP = istyle_bits::bit(9);     // asks for help instead of sending a command

// Static texts: alignment of the text
constexpr IStyle DT_LEFT = 0;
constexpr IStyle DT_CENTER = istyle_bits::bit(10);
constexpr IStyle DT_RIGHT = istyle_bits::bit(11);
constexpr IStyle DT_TOP = 0;
constexpr IStyle DT_VCENTER = istyle_bits::bit(12);
constexpr IStyle DT_BOTTOM = istyle_bits::bit(13);

// Combination boxes: a drop-down list unless CBS_DROPDOWN makes it editable
constexpr IStyle CBS_DROPDOWN = istyle_bits::bit(14);
constexpr IStyle CBS_DROPDOWNLIST = istyle_bits::bit(15);

// List boxes
constexpr IStyle LS_MULTIPLESEL = istyle_bits::bit(16);
constexpr IStyle LS_EXTENDEDSEL = istyle_bits::bit(17);

// Multi-line edits
constexpr IStyle MLS_BORDER = istyle_bits::bit(18);
constexpr IStyle MLS_VSCROLL = istyle_bits::bit(19);
constexpr IStyle MLS_HSCROLL = istyle_bits::bit(20);
constexpr IStyle MLS_WORDWRAP = istyle_bits::bit(21);

// Spin buttons
constexpr IStyle SPBS_NUMERICONLY = istyle_bits::bit(22);
constexpr IStyle SPBS_JUSTLEFT = istyle_bits::bit(23);
constexpr IStyle SPBS_MASTER = istyle_bits::bit(24);

// Frame windows
constexpr IStyle FCF_TITLEBAR = istyle_bits::bit(32);
constexpr IStyle FCF_SYSMENU = istyle_bits::bit(33);
constexpr IStyle FCF_MINBUTTON = istyle_bits::bit(34);
constexpr IStyle FCF_MAXBUTTON = istyle_bits::bit(35);
constexpr IStyle FCF_SIZEBORDER = istyle_bits::bit(36);
constexpr IStyle FCF_TASKLIST = istyle_bits::bit(37);
constexpr IStyle FCF_DLGBORDER = istyle_bits::bit(38);
constexpr IStyle FCF_BORDER = istyle_bits::bit(39);
constexpr IStyle FCF_SHELLPOSITION = istyle_bits::bit(40);
constexpr IStyle FS_ICON = istyle_bits::bit(41);        // the frame loads the icon with its own id
constexpr IStyle FS_ACCELTABLE = istyle_bits::bit(42);  // the frame loads the accelerator table with its own id

// Notebooks (placement is fixed by our notebook; the flags are accepted)
constexpr IStyle BKS_BACKPAGESBR = istyle_bits::bit(48);
constexpr IStyle BKS_MAJORTABLEFT = istyle_bits::bit(49);
constexpr IStyle BKS_POLYGONTABS = istyle_bits::bit(50);
constexpr IStyle BKS_SPIRALBIND = istyle_bits::bit(51);
constexpr IStyle BKS_STATUSTEXTCENTER = istyle_bits::bit(52);
constexpr IStyle BKS_TABTEXTCENTER = istyle_bits::bit(53);

// File dialogs
constexpr IStyle FDS_OPEN_DIALOG = istyle_bits::bit(56);
constexpr IStyle FDS_SAVEAS_DIALOG = istyle_bits::bit(57);
constexpr IStyle FDS_ENABLEFILELB = istyle_bits::bit(58);

// System commands and help-manager messages
constexpr unsigned long SC_CLOSE = 0x8004;
constexpr unsigned long HM_QUERY_KEYS_HELP = 0x0228;
