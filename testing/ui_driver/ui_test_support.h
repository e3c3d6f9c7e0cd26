// Helpers for tests on real widgets (offscreen platform).
#pragma once

#include <functional>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

// Calls `answer` with the active modal widget as soon as one is shown (polling
// the event loop), so that a modal box or dialog opened by the code under test
// can be answered.
inline void answerModal(std::function<void(QWidget*)> answer, int attempts = 200)
{
    QTimer::singleShot(10, [answer, attempts] {
        if (QWidget* modal = QApplication::activeModalWidget())
            answer(modal);
        else if (attempts > 0)
            answerModal(answer, attempts - 1);
    });
}

// Presses the message-box button of `which`, remembering the box's text and title.
inline void answerMessageBox(QMessageBox::StandardButton which, std::string* text = nullptr,
                             std::string* title = nullptr)
{
    answerModal([which, text, title](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        if (text)
            *text = box->text().toStdString();
        if (title)
            *title = box->windowTitle().toStdString();
        box->button(which)->click();
    });
}

// Saves a picture of the widget as a PNG file in the test's working directory.
inline bool saveScreenshot(QWidget* widget, const std::string& fileName)
{
    return widget->grab().save(QString::fromStdString(fileName), "PNG");
}

// Shows the top-level widget and makes it the active window (the offscreen
// platform does not always pass activation on between windows of one owner).
inline bool showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    for (int i = 0; i < 50 && QApplication::activeWindow() != window; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
    return QApplication::activeWindow() == window;
}
