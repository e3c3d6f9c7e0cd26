// A configuration window is closed while its controls still emit: no
// notification may reach the page once its destruction has begun.
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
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
          model_(std::make_unique<std::string>("model"))
    {
        ICommandHandler::handleEventsFor(this);
        ISelectHandler::handleEventsFor(this);
        IEditHandler::handleEventsFor(this);
        for (const char* line : {"first job", "second job"})
            jobs.addAsLast(line);
        for (const char* tag : {"NETMAIL", "BAD", "DUPES"})
            areas.addAsLast(tag);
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
    bool note()
    {
        if (!model_)
            ++lateNotifications;
        else
            model_->assign(name.text().str());
        return true;
    }
    std::unique_ptr<std::string> model_;
};

// Emits one of a control's signals when the control's widget is destroyed, as
// a combo box losing its lines or a focused entry losing its focus does.
class EmitWhileGoing : public QObject {
public:
    EmitWhileGoing(QWidget* widget, std::function<void()> emitSignal) : QObject(widget), emit_(std::move(emitSignal)) {}
    ~EmitWhileGoing() override { emit_(); }

private:
    std::function<void()> emit_;
};

TEST(Lifetime, ClosingAWindowWhileItsControlsEmitReachesNoPageThatIsGoing)
{
    lateNotifications = 0;
    auto* frame = new IFrameWindow(1018, nullptr, nullptr, IRectangle(0, 0, 420, 340), IFrameWindow::defaultStyle(),
                                   "Lifetime");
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

    auto* combo = static_cast<QComboBox*>(page->jobs.widget());
    auto* list = static_cast<QListWidget*>(page->areas.widget());
    auto* entry = static_cast<QLineEdit*>(page->name.widget());
    auto* text = static_cast<QPlainTextEdit*>(page->text.widget());
    auto* spin = static_cast<QSpinBox*>(page->priority.widget());
    auto* check = static_cast<QAbstractButton*>(page->onlyNew.widget());
    auto* save = static_cast<QAbstractButton*>(page->save.widget());
    new EmitWhileGoing(combo, [combo] { emit combo->activated(0); });
    new EmitWhileGoing(combo->lineEdit(), [line = combo->lineEdit()] { emit line->textEdited(QString()); });
    new EmitWhileGoing(list, [list] { emit list->itemSelectionChanged(); });
    new EmitWhileGoing(entry, [entry] { emit entry->textEdited(QString()); });
    new EmitWhileGoing(text, [text] { emit text->textChanged(); });
    new EmitWhileGoing(spin, [spin] { emit spin->valueChanged(3); });
    new EmitWhileGoing(check, [check] { emit check->clicked(); });
    new EmitWhileGoing(save, [save] { emit save->clicked(); });

    frame->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(visibleFrames(1018).empty());
    EXPECT_EQ(lateNotifications, 0);
}

}  // namespace
