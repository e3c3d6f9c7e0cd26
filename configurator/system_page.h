// The System page: page 0 of the configuration notebook. Its three entries
// edit the sysop's name, the directory of squish.cfg and the log file name;
// every change is written into its global text at once and marks the
// configuration as modified, and the System page of every other window shows
// it. Nothing is checked here: the notebook reads squish.cfg when the page is
// left.
#pragma once

#include "button.h"
#include "canvas.h"
#include "entry_field.h"
#include "following_page.h"
#include "handler.h"
#include "static_text.h"

class SystemPage : public ICanvas, public ICommandHandler, public IEditHandler, public FollowingPage {
public:
    SystemPage(IWindow* parent, IWindow* owner);
    ~SystemPage() override;

    // The page's refresh: the entries show the globals, then the page takes the focus.
    IWindow& setFocus() override;
    virtual IRectangle dialogRect(const IRectangle& dialogUnits);
    // The entries show the globals (an entry that shows its global already is left alone).
    void followConfiguration() override;

protected:
    bool command(ICommandEvent& event) override;
    bool edit(IControlEvent& event) override;

private:
    void setTexts();
    void showGlobals();

    IStaticText sysopNameLabel;
    IEntryField sysopNameEntry;
    IStaticText squishCfgPathLabel;
    IEntryField squishCfgPathEntry;
    IEntryField logFileEntry;
    IPushButton helpButton;
};
