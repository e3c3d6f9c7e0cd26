// A desktop for the tests of what only a window manager shows: an X server
// (Xvfb) on a free display with the openbox window manager, started and
// stopped by the test, and the X tools (xprop, xwininfo, xdotool) that look at
// the windows and act on them as a user's desktop does.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "temp_dir.h"

class DesktopSession {
public:
    // The programs the session needs are all installed.
    static bool available();

    // `windowManager`: the window manager's command line.
    explicit DesktopSession(std::vector<std::string> windowManager = {"openbox", "--sm-disable"});
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;
    ~DesktopSession();

    // Starts the X server and the window manager and points DISPLAY at them.
    // A window manager that ends at start-up is given a fresh X server, up to
    // three tries. False when they do not come up, with the reason of each
    // try in error(): how the window manager ended and its own output.
    bool start();
    void stop();
    const std::string& display() const { return display_; }
    const std::string& error() const { return error_; }

    // Runs an X tool on this display; its standard output.
    std::string run(const std::string& command) const;

private:
    static constexpr int START_TRIES = 3;

    // One try; `windowManagerEnded` tells whether the window manager ended at start-up.
    bool startOnce(int attempt, bool& windowManagerEnded);
    bool waitForWindowManager(int& status);

    std::vector<std::string> windowManagerCommand_;
    pid_t server_ = 0;
    pid_t windowManager_ = 0;
    std::string display_;
    std::string error_;
    TempDir logs_;  // the window manager's output, one file per try
};
