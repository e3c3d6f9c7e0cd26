// A desktop for the tests of what only a window manager shows: an X server
// (Xvfb) on a free display with the openbox window manager, started and
// stopped by the test, and the X tools (xprop, xwininfo, xdotool) that look at
// the windows and act on them as a user's desktop does.
#pragma once

#include <string>
#include <sys/types.h>

class DesktopSession {
public:
    // The programs the session needs are all installed.
    static bool available();

    DesktopSession() = default;
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;
    ~DesktopSession();

    // Starts the X server and the window manager and points DISPLAY at them;
    // false (with the reason in error()) when either does not come up.
    bool start();
    void stop();
    const std::string& display() const { return display_; }
    const std::string& error() const { return error_; }

    // Runs an X tool on this display; its standard output.
    std::string run(const std::string& command) const;

private:
    bool waitForWindowManager();
    pid_t server_ = 0;
    pid_t windowManager_ = 0;
    std::string display_;
    std::string error_;
};
