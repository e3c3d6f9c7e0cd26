// ITextControl: a control with a text. Texts are bytes shown as Latin-1; in
// button, check-box and menu texts "~" marks the mnemonic letter.
#pragma once

#include "istring.h"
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
QString mnemonicText(const IString& text);
QString qtText(const IString& text);
IString textOf(const QString& text);
