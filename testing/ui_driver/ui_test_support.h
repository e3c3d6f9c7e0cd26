// Helpers for tests on real widgets (offscreen platform).
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// Calls `answer` with the active modal widget as soon as one is shown (polling
// the event loop for up to 30 seconds), so that a modal box or dialog opened
// by the code under test can be answered.
inline void answerModal(std::function<void(QWidget*)> answer,
                        QDeadlineTimer deadline = QDeadlineTimer(std::chrono::seconds(30))) {
    QTimer::singleShot(10, [answer, deadline] {
        if (QWidget* modal = QApplication::activeModalWidget())
            answer(modal);
        else if (!deadline.hasExpired())
            answerModal(answer, deadline);
    });
}

// Presses the message-box button of `which`, remembering the box's text and title.
inline void answerMessageBox(QMessageBox::StandardButton which, std::string* text = nullptr,
                             std::string* title = nullptr) {
    answerModal([which, text, title](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) return;
        if (text) *text = box->text().toStdString();
        if (title) *title = box->windowTitle().toStdString();
        box->button(which)->click();
    });
}

// Shows the top-level widget and makes it the active window (the offscreen
// platform does not always pass activation on between windows of one owner).
inline bool showActive(QWidget* window) {
    window->show();
    window->activateWindow();
    for (int i = 0; i < 50 && QApplication::activeWindow() != window; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
    return QApplication::activeWindow() == window;
}

// Lets events run until `done` holds or 30 seconds have passed; returns `done()`.
inline bool waitUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(std::chrono::seconds(30));
    while (!done() && !deadline.hasExpired()) QTest::qWait(10);
    return done();
}

// A click or a key as the window system delivers them, so that a modal window blocks them.
inline void clickAsUser(QWidget* widget) {
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(widget->window(), widget->rect().center()));
}
inline void keyAsUser(QWidget* window, Qt::Key key) { QTest::keyClick(window->window()->windowHandle(), key); }
