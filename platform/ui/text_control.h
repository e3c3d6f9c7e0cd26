// ITextControl: a control with a text. Texts are bytes, shown in the window's
// text encoding (code page 437 unless the window holds a file name, see
// IWindow::setTextEncoding); in button, check-box and menu texts "~" marks the
// mnemonic letter.
#pragma once

#include "istring.h"
#include "text_encoding.h"
#include "window.h"

class QString;

class ITextControl : public IWindow {
public:
    virtual IString text() const = 0;
    virtual ITextControl& setText(const IString& text) = 0;

protected:
    using IWindow::IWindow;
};

// Qt text of a resource text: "~x" becomes the mnemonic "&x", a literal "&" stays one.
QString mnemonicText(const IString& text, ITextEncoding encoding = ITextEncoding::codePage437);
QString qtText(const IString& text, ITextEncoding encoding = ITextEncoding::codePage437);
// The bytes of a Qt text; characters without bytes in the encoding are left out.
IString textOf(const QString& text, ITextEncoding encoding = ITextEncoding::codePage437);
