// The About box: product name, "Configuration Utility" and the version line,
// with an OK button. Shown modally by the main window's Help, About.
#pragma once

#include "button.h"
#include "canvas.h"
#include "handler.h"
#include "static_text.h"

class AboutBox : public ICanvas, public ICommandHandler {
public:
    static constexpr unsigned long WINDOW_ID = 1015;

    AboutBox(IWindow* parent, IWindow* owner);
    ~AboutBox() override;

    virtual IRectangle dialogRect(const IRectangle& dialogUnits);

protected:
    bool command(ICommandEvent& event) override;

private:
    void setTexts();

    IStaticText productName;
    IStaticText description;
    IStaticText version;
    IPushButton okButton;
};
