// A fresh tulm2 for every test: the start-up of the program (resources,
// model, main window), and at the end every window closed again.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config_model.h"
#include "frame_window.h"
#include "main_window.h"
#include "page_fill_flags.h"
#include "program.h"
#include "temp_dir.h"
#include "ui_driver.h"

constexpr unsigned long CONFIGURATION_WINDOW = 1018;

// The bytes that saving would write now; unlike a save, this leaves the
// current record of every list, which the pages show first, where it is.
inline std::string configurationBytesNow() {
    MoveJob* move = MoveJobList.current;
    CopyJob* copy = CopyJobList.current;
    ForwardJob* forward = ForwardJobList.current;
    RejectJob* reject = RejectJobList.current;
    KillJob* kill = KillJobList.current;
    AreaGroup* group = AreaGroupList.current;
    const std::string bytes = configurationBytes();
    MoveJobList.current = move;
    CopyJobList.current = copy;
    ForwardJobList.current = forward;
    RejectJobList.current = reject;
    KillJobList.current = kill;
    AreaGroupList.current = group;
    return bytes;
}

// Loading and saving outside the windows, for preparing and checking files.
class QuietNotices : public ConfigNotices {
public:
    void notValidFile(const IString&) override { ADD_FAILURE() << "not a valid file"; }
    void oldFileConverted(const IString&) override {}
    void saveFailed(const IString&) override { ADD_FAILURE() << "save failed"; }
};

class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "tulm2";
        static char* argv[] = {name, nullptr};
        mainWindow = startProgram(argc, argv);
        clearPageFillFlags();
    }

    void TearDown() override {
        for (IFrameWindow* frame : visibleFrames(CONFIGURATION_WINDOW)) frame->close();
        for (IFrameWindow* frame : visibleFrames(MainWindow::WINDOW_ID)) frame->close();
        processEvents();
    }

    // Sends a menu or accelerator command to the main window; true when consumed.
    bool sendCommand(unsigned long id) {
        ICommandEvent event(IEvent::command, mainWindow, id);
        return mainWindow->raiseEvent(event);
    }

    // Opens a configuration window as Configuration, Open does; returns its frame.
    IFrameWindow* openConfigurationWindow() {
        const std::vector<IFrameWindow*> before = visibleFrames(CONFIGURATION_WINDOW);
        sendCommand(5007);
        processEvents();
        for (IFrameWindow* frame : visibleFrames(CONFIGURATION_WINDOW))
            if (std::find(before.begin(), before.end(), frame) == before.end()) return frame;
        ADD_FAILURE() << "no new configuration window";
        return nullptr;
    }

    MainWindow* mainWindow = nullptr;
    TempDir dir;
};
