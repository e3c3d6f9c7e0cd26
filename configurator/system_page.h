// The System page: page 0 of the configuration notebook. Its three entries
// edit the sysop's name, the directory of squish.cfg and the log file name;
// every change is written into its global text at once and marks the
// configuration as modified. Nothing is checked here: the notebook reads
// squish.cfg when the page is left.
#pragma once

#include "button.h"
#include "canvas.h"
#include "entry_field.h"
#include "handler.h"
#include "static_text.h"

class SystemPage : public ICanvas, public ICommandHandler, public IEditHandler {
public:
    SystemPage(IWindow* parent, IWindow* owner);
    ~SystemPage() override;

    // The page's refresh: the entries show the globals, then the page takes the focus.
    IWindow& setFocus() override;
    virtual IRectangle dialogRect(const IRectangle& dialogUnits);

protected:
    bool command(ICommandEvent& event) override;
    bool edit(IControlEvent& event) override;

private:
    void setTexts();

    IStaticText sysopNameLabel;
    IEntryField sysopNameEntry;
    IStaticText squishCfgPathLabel;
    IEntryField squishCfgPathEntry;
    IEntryField logFileEntry;
    IPushButton helpButton;
};
