// The notebook of a configuration window: fourteen pages (System, Area
// Groups, and per job type its job page, text page and exceptions page)
// behind major and minor tabs. On every page turn it lets the page that has
// become visible refresh itself from the global configuration; when the
// System page is left it first reads the area tags of squish.cfg into
// AreaList and turns back to the System page while the directory named there
// holds no usable squish.cfg. The directory is read as if it ended in a
// backslash; SquishCfgPath itself stays as the sysop typed it.
//
// Several configuration windows may be open at once; refreshTopPages brings
// the visible page of each up to date after the configuration has been
// replaced, so that no page acts on a freed record.
#pragma once

#include "handler.h"
#include "notebook.h"

class ConfigNotebook : public INotebook, public IPageHandler {
public:
    static constexpr int PAGE_COUNT = 14;

    ConfigNotebook(IWindow* parent, IWindow* owner);
    ~ConfigNotebook() override;

    IPageHandle pageHandle(int index) const { return pageHandles[index]; }

    // Refreshes the top page of every open configuration notebook.
    static void refreshTopPages();

protected:
    virtual void createPages();
    bool pageSelected(IPageSelectEvent& event) override;

private:
    void sizeTabs();
    // False when the directory holds no usable squish.cfg (the user has been
    // told). New tags reach the visible pages of the other windows, and `page`
    // at its refresh.
    bool readSquishCfg(const IWindow* page);

    IPageHandle pageHandles[PAGE_COUNT];
};
