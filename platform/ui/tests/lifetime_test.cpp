// A configuration window is closed while its controls still emit: no
// notification may reach the page once its destruction has begun.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include "button.h"
#include "canvas.h"
#include "combo_box.h"
#include "entry_field.h"
#include "frame_window.h"
#include "handler.h"
#include "list_box.h"
#include "multi_line_edit.h"
#include "spin_button.h"
#include "ui_driver.h"
#include "ui_test_support.h"

namespace {

// Notifications that arrived after a page began to go.
int lateNotifications = 0;

// A page as the configurator builds them: its controls are members, and its
// handlers read them (a page's edit copies the entry's text into the model).
class ChattyPage : public ICanvas, public ICommandHandler, public ISelectHandler, public IEditHandler {
public:
    explicit ChattyPage(IWindow* frame)
        : ICanvas(1001, frame, frame, IRectangle(0, 0, 400, 300)),
          jobs(4101, this, this, IRectangle(10, 150, 200, 290), WS_VISIBLE | CBS_DROPDOWN | WS_TABSTOP),
          areas(4102, this, this, IRectangle(10, 40, 200, 140), WS_VISIBLE | LS_MULTIPLESEL | LS_EXTENDEDSEL),
          name(4103, this, this, IRectangle(210, 260, 390, 280), WS_VISIBLE | WS_TABSTOP),
          text(4104, this, this, IRectangle(210, 100, 390, 250), WS_VISIBLE | MLS_BORDER),
          priority(4105, this, this, IRectangle(210, 60, 260, 80), WS_VISIBLE | WS_TABSTOP),
          onlyNew(4106, this, this, IRectangle(270, 60, 390, 80), WS_VISIBLE | WS_TABSTOP),
          save(4107, this, this, IRectangle(210, 20, 280, 40), WS_VISIBLE | BS_DEFAULT | WS_TABSTOP),
          model_(std::make_unique<std::string>("model")) {
        ICommandHandler::handleEventsFor(this);
        ISelectHandler::handleEventsFor(this);
        IEditHandler::handleEventsFor(this);
        for (const char* line : {"first job", "second job"}) jobs.addAsLast(line);
        for (const char* tag : {"NETMAIL", "BAD", "DUPES"}) areas.addAsLast(tag);
        priority.setRange(IRange(1, 9));
    }
    ~ChattyPage() override { model_.reset(); }

    IComboBox jobs;
    IListBox areas;
    IEntryField name;
    IMultiLineEdit text;
    ISpinButton priority;
    ICheckBox onlyNew;
    IPushButton save;

protected:
    bool command(ICommandEvent&) override { return note(); }
    bool selected(IControlEvent&) override { return note(); }
    bool edit(IControlEvent&) override { return note(); }

private:
    bool note() {
        if (!model_)
            ++lateNotifications;
        else
            model_->assign(name.text().str());
        return true;
    }
    std::unique_ptr<std::string> model_;
};

// Emits a signal of `sender` when `widget` is destroyed. The sender may be
// that widget itself, so the signal is raised by its index, without a call on
// the object whose own destructor has already run: a combo box that loses
// its lines, an entry that loses the focus while they go.
class EmitWhileGoing : public QObject {
public:
    template <class Sender, class... Args>
    EmitWhileGoing(QWidget* widget, QObject* sender, void (Sender::*signal)(Args...), std::decay_t<Args>... args)
        : QObject(widget) {
        const int index = QMetaMethod::fromSignal(signal).methodIndex() - Sender::staticMetaObject.methodOffset();
        emit_ = [sender, index, args...]() mutable {
            void* argv[] = {nullptr, static_cast<void*>(&args)...};
            QMetaObject::activate(sender, &Sender::staticMetaObject, index, argv);
        };
    }
    ~EmitWhileGoing() override { emit_(); }

private:
    std::function<void()> emit_;
};

TEST(Lifetime, ClosingAWindowWhileItsControlsEmitReachesNoPageThatIsGoing) {
    lateNotifications = 0;
    auto* frame =
        new IFrameWindow(1018, nullptr, nullptr, IRectangle(0, 0, 420, 340), IFrameWindow::defaultStyle(), "Lifetime");
    frame->setAutoDeleteObject();
    auto* page = new ChattyPage(frame);
    page->setAutoDeleteObject();
    frame->setClient(page);
    showActive(frame->widget());

    page->jobs.select(1);
    page->areas.select(2);
    page->name.setFocus();
    QTest::keyClicks(page->name.widget(), "Sysop");
    ASSERT_EQ(lateNotifications, 0);

    QWidget* combo = page->jobs.widget();
    QWidget* line = static_cast<QComboBox*>(combo)->lineEdit();
    QWidget* list = page->areas.widget();
    QWidget* entry = page->name.widget();
    QWidget* text = page->text.widget();
    QWidget* spin = page->priority.widget();
    QWidget* check = page->onlyNew.widget();
    QWidget* save = page->save.widget();
    new EmitWhileGoing(combo, combo, &QComboBox::activated, 0);
    new EmitWhileGoing(line, line, &QLineEdit::textEdited, QString("second"));
    new EmitWhileGoing(list, list, &QListWidget::itemSelectionChanged);
    new EmitWhileGoing(entry, entry, &QLineEdit::textEdited, QString("Sysop"));
    new EmitWhileGoing(text, text, &QPlainTextEdit::textChanged);
    new EmitWhileGoing(spin, spin, &QSpinBox::valueChanged, 3);
    new EmitWhileGoing(check, check, &QAbstractButton::clicked, true);
    new EmitWhileGoing(save, save, &QAbstractButton::clicked, false);

    frame->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(visibleFrames(1018).empty());
    EXPECT_EQ(lateNotifications, 0);
}

}  // namespace
