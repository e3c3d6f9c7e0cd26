#include "spin_button.h"

#include <QSpinBox>

#include "event.h"

namespace {
QSpinBox* spin(QWidget* widget) { return static_cast<QSpinBox*>(widget); }
}  // namespace

ISpinButton::ISpinButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle, IStyle style)
    : IWindow(id, parent, owner, new QSpinBox(parentWidgetFor(parent)), style | WS_VISIBLE) {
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

long ISpinButton::value() const { return spin(widget())->value(); }

ISpinButton& ISpinButton::spinTo(long value) {
    programChange_ = true;
    spin(widget())->setValue(static_cast<int>(value));
    programChange_ = false;
    return *this;
}
