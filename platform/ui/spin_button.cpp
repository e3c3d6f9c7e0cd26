/*
 * Subclasses QSpinBox so that it can show a value outside its range, and builds ISpinButton on
 * that box. While such a value is shown, the subclass keeps it in outside_ and QSpinBox holds the
 * nearest value of the range. textFromValue and stepEnabled read outside_, so the text and the
 * usable arrow follow it until a step or a keystroke drops it. ISpinButton sets programChange_
 * around its setRange and show calls, so its valueChanged handler raises edit only for the user's
 * changes.
 */
#include "spin_button.h"

#include <algorithm>
#include <optional>

#include <QLineEdit>
#include <QSpinBox>

#include "event.h"

namespace {

// A spin box that can show a value outside its range: its own value is then
// the nearest value of the range, and the text shows the other one.
class OutsideValueSpinBox : public QSpinBox {
public:
    explicit OutsideValueSpinBox(QWidget* parent) : QSpinBox(parent) {
        // textEdited comes only from typing, not from setText, so the text written by show keeps
        // outside_, while a keystroke drops it and lets the box read the typed number.
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { outside_.reset(); });
    }

    long shownValue() const { return outside_ ? *outside_ : value(); }

    void show(long shown) {
        if (shown >= minimum() && shown <= maximum())
            outside_.reset();
        else
            outside_ = shown;
        setValue(static_cast<int>(std::clamp<long>(shown, minimum(), maximum())));
        // When the clamped value equals the old one, setValue may leave the text as it was, so the
        // text is written here through textFromValue, which gives the outside number.
        lineEdit()->setText(textFromValue(value()));
    }

    void stepBy(int steps) override {
        if (!outside_) return QSpinBox::stepBy(steps);
        const long from = *outside_;
        outside_.reset();
        const int to = static_cast<int>(std::clamp<long>(from + steps, minimum(), maximum()));
        const bool same = to == value();
        setValue(to);
        lineEdit()->setText(textFromValue(value()));
        // Example: outside 12, range 1..9, box holding 9; Down gives 11, clamped to 9, so setValue
        // stays silent and the signal is sent here.
        if (same) emit valueChanged(value());  // the shown value changed all the same
    }

protected:
    QString textFromValue(int value) const override {
        return outside_ ? QString::number(*outside_) : QSpinBox::textFromValue(value);
    }

    StepEnabled stepEnabled() const override {
        if (!outside_) return QSpinBox::stepEnabled();
        // Only the arrow toward the range works: Down above it, Up below it.
        return *outside_ < minimum() ? StepUpEnabled : StepDownEnabled;
    }

private:
    std::optional<long> outside_;
};

OutsideValueSpinBox* spin(QWidget* widget) { return static_cast<OutsideValueSpinBox*>(widget); }

}  // namespace

ISpinButton::ISpinButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle, IStyle style)
    : IWindow(id, parent, owner, new OutsideValueSpinBox(parentWidgetFor(parent)), style | WS_VISIBLE) {
    QSpinBox* box = spin(widget());
    box->setAlignment((style & SPBS_JUSTLEFT) ? Qt::AlignLeft : Qt::AlignRight);
    QObject::connect(box, &QSpinBox::valueChanged, signalContext(), [this] {
        if (programChange_) return;
        IControlEvent event(IEvent::edit, this, this->id());
        raiseEvent(event);
    });
    moveSizeTo(rectangle);
}

ISpinButton& ISpinButton::setRange(const IRange& range) {
    programChange_ = true;
    spin(widget())->setRange(static_cast<int>(range.lowerBound()), static_cast<int>(range.upperBound()));
    programChange_ = false;
    return *this;
}

int ISpinButton::minimumHeight() const { return widget()->sizeHint().height(); }

IRange ISpinButton::range() const { return IRange(spin(widget())->minimum(), spin(widget())->maximum()); }

long ISpinButton::value() const { return spin(widget())->shownValue(); }

ISpinButton& ISpinButton::spinTo(long value) {
    programChange_ = true;
    spin(widget())->show(value);
    programChange_ = false;
    return *this;
}
