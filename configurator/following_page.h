// What a page does when another configuration window changes the
// configuration. A page that has changed it calls configurationChanged; the
// visible page of every other window then follows: its lists stand for the
// records as they are now, the line of the record it shows stays selected,
// and each field shows the stored value unless its sysop has edited it there.
// A page whose record is gone shows another one afresh, as on a page turn.
#pragma once

class IWindow;

class FollowingPage {
public:
    virtual void followConfiguration() = 0;

protected:
    ~FollowingPage() = default;
};

// Lets the visible page of every open configuration window follow, except `changer`.
void configurationChanged(const IWindow* changer);
