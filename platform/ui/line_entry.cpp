/*
 * Turns a QLineEdit into a one-line entry. A validator refuses edits that would add a line break
 * or a character the control's encoding cannot hold. A textChanged hook also cuts text set by the
 * program down to its first line.
 */
#include "line_entry.h"

#include <QLineEdit>
#include <QString>
#include <QValidator>

#include "text_encoding.h"

namespace {

// CR, LF, or a Unicode line or paragraph separator.
bool isLineBreak(QChar c) {
    return c == '\n' || c == '\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

qsizetype firstLineBreak(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isLineBreak(text[i])) return i;
    return -1;
}

class LineEntryValidator : public QValidator {
public:
    explicit LineEntryValidator(QWidget* control) : QValidator(control), control_(control) {}

    State validate(QString& input, int&) const override {
        // Invalid, rather than Intermediate, refuses the edit outright. The encoding is taken from
        // the owning control, not from the QLineEdit.
        if (firstLineBreak(input) >= 0 || !isEncodable(input, textEncodingOf(control_))) return Invalid;
        return Acceptable;
    }

private:
    QWidget* control_;
};

// `text` up to its first line break.
QString firstLineOf(const QString& text) {
    const qsizetype lineBreak = firstLineBreak(text);
    return lineBreak < 0 ? text : text.left(lineBreak);
}

}  // namespace

void makeLineEntry(QLineEdit* line, QWidget* control) {
    // A limit of 32767 characters.
    line->setMaxLength(32767);
    line->setValidator(new LineEntryValidator(control));
    QObject::connect(line, &QLineEdit::textChanged, line, [line](const QString& text) {
        const QString first = firstLineOf(text);
        // Cuts "ab\ncd" to "ab". The setText here emits textChanged again, but the sizes then
        // match, so the hook does not run a second time.
        if (first.size() != text.size()) line->setText(first);
    });
}
