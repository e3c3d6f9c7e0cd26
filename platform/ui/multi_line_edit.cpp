#include "multi_line_edit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "event.h"

namespace {

// A plain text edit that takes no character its text encoding cannot hold,
// whether typed, composed, pasted or dropped. Tab inserts a tab; Ctrl+Tab and
// Ctrl+Shift+Tab move the focus on, as in Qt's own text editors.
class EncodingTextEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // QPlainTextEdit's own focusNextPrevChild keeps the focus while Tab inserts tabs.
        if (movesFocus(*event))
            QAbstractScrollArea::focusNextPrevChild(event->key() == Qt::Key_Tab &&
                                                    !(event->modifiers() & Qt::ShiftModifier));
        else if (takes(event->text()))
            QPlainTextEdit::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent* event) override {
        if (takes(event->commitString())) QPlainTextEdit::inputMethodEvent(event);
    }

    void insertFromMimeData(const QMimeData* source) override {
        if (takes(source->text())) QPlainTextEdit::insertFromMimeData(source);
    }

private:
    static bool movesFocus(const QKeyEvent& event) {
        return (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) &&
               (event.modifiers() & Qt::ControlModifier);
    }

    bool takes(const QString& text) const { return isEncodable(text, textEncodingOf(this)); }
};

}  // namespace

IMultiLineEdit::IMultiLineEdit(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle,
                               IStyle style)
    : ITextControl(id, parent, owner, new EncodingTextEdit(parentWidgetFor(parent)), style | WS_VISIBLE) {
    auto* edit = static_cast<QPlainTextEdit*>(widget());
    edit->setFrameShape((style & MLS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    edit->setVerticalScrollBarPolicy((style & MLS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy((style & MLS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setLineWrapMode((style & MLS_WORDWRAP) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    edit->setTabChangesFocus(false);
    QObject::connect(edit, &QPlainTextEdit::textChanged, signalContext(), [this] {
        if (programChange_) return;
        IControlEvent event(IEvent::edit, this, this->id());
        raiseEvent(event);
    });
    moveSizeTo(rectangle);
}

IString IMultiLineEdit::text() const {
    // The raw text: the plain text would turn no-break spaces into blanks.
    // Lines end in paragraph separators, or in line separators (Shift+Enter).
    QString text = static_cast<QPlainTextEdit*>(widget())->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, "\r\n");
    text.replace(QChar::LineSeparator, "\r\n");
    return textOf(text, textEncoding());
}

IMultiLineEdit& IMultiLineEdit::setText(const IString& text) {
    QString lines = qtText(text, textEncoding());
    lines.replace("\r\n", "\n");
    lines.replace('\r', '\n');
    programChange_ = true;
    static_cast<QPlainTextEdit*>(widget())->setPlainText(lines);
    programChange_ = false;
    return *this;
}

IMultiLineEdit& IMultiLineEdit::removeAll() { return setText(IString()); }
