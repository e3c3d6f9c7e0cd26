// The layout-fit rule of the program's windows: each control's text fits the
// control, every tab and menu item is whole, and no two sibling controls overlap.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui_driver.h"

// Everything in the shown `window` that breaks the rule, one line each; empty when it holds.
std::vector<std::string> fitProblems(QWidget* window);

// The controls that the program places itself: the widgets of its IWindows.
bool isControl(const QWidget* widget);
// A widget's class name, with the window id for a control.
std::string describe(const QWidget* widget);

// A screenshot checked for what it is meant to show: the shown `window` keeps
// the layout-fit rule; then its picture is saved as saveScreenshot does.
inline void expectFitAndSaveScreenshot(QWidget* window, const std::string& name) {
    EXPECT_EQ(fitProblems(window), std::vector<std::string>()) << name;
    EXPECT_TRUE(saveScreenshot(window, name)) << name;
}
