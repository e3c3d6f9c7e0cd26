/*
 * Checks a shown window against the layout-fit rule and returns each breach as one line of text.
 * fitProblems walks the window and all its descendants. For each visible widget it checks tab bars
 * and menu bars for items that are cut off, and checks that widget's direct child controls for
 * overlaps. For controls and labels it also compares the size neededSize works out from the font
 * with the widget's real size. Only a widget that is the main widget of an IWindow counts as a
 * control, as found through IWindow::windowFor.
 */
#include "layout_fit.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>

#include "window.h"

namespace {

// Drops mnemonic markers as a button shows its text. A doubled "&&" is parked as QChar(1), so that
// removing the single markers spares it, and is then turned back into one "&". For example, "Save
// && &Exit" becomes "Save & Exit".
QString shownText(const QString& text) {
    QString shown = text;
    shown.replace("&&", QString(QChar(1)));
    shown.remove('&');
    shown.replace(QChar(1), '&');
    return shown;
}

}  // namespace

// Only the main widget of an IWindow gets the id appended, so an inner child of a control reads as
// its bare class name.
std::string describe(const QWidget* widget) {
    const IWindow* window = IWindow::windowFor(widget);
    std::string name = widget->metaObject()->className();
    if (window && window->widget() == widget) name += " " + std::to_string(window->id());
    return name;
}

// Top-level widgets are excluded, so frames and dialogs that own an IWindow are never treated as
// controls.
bool isControl(const QWidget* widget) {
    const IWindow* window = IWindow::windowFor(widget);
    return window && window->widget() == widget && !widget->isWindow();
}

namespace {

// What a widget needs to show its text whole, or an empty size when it does not say.
QSize neededSize(const QWidget* widget) {
    // Text is measured in the widget's own font, so a control with a larger font needs more room.
    const QFontMetrics metrics(widget->font());
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty()) return QSize();
        // A word-wrapped label is judged only on the height its current width gives. A width of 0
        // passes any width.
        if (label->wordWrap()) return QSize(0, label->heightForWidth(label->width()));
        // The widest line sets the width. The height is one line height plus one line spacing for
        // each further line, plus margins. For example, 3 lines with height 16, spacing 18 and no
        // margins need 16 + 2*18 = 52.
        const QStringList lines = label->text().split('\n');
        int width = 0;
        for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
        const QMargins margins = label->contentsMargins();
        return QSize(width + margins.left() + margins.right() + 2 * label->margin(),
                     metrics.height() + (lines.size() - 1) * metrics.lineSpacing() + margins.top() + margins.bottom() +
                         2 * label->margin());
    }
    // The size hint of these controls includes their indicator, so it is used as it stands.
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) return widget->sizeHint();
    if (auto* button = qobject_cast<const QPushButton*>(widget)) {
        // Only the width is measured: the shown text plus the style's button margin on each side.
        // The height is the button's own size hint.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        return QSize(metrics.horizontalAdvance(shownText(button->text())) + 2 * margin, button->sizeHint().height());
    }
    // Only the height is demanded. A width of 0 never exceeds the real width.
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget))
        return QSize(0, widget->sizeHint().height());
    // This takes the minimum size hint, raised to at least the height of the size hint.
    if (qobject_cast<const QSpinBox*>(widget))
        return widget->minimumSizeHint().expandedTo(QSize(0, widget->sizeHint().height()));
    // QLabel is also a QFrame, so this test must stay after the label branch. Any other frame
    // needs one text line plus its frame on top and bottom.
    if (auto* frame = qobject_cast<const QFrame*>(widget)) return QSize(0, metrics.height() + 2 * frame->frameWidth());
    // An empty QSize is -1x-1, so it never exceeds the widget's size and nothing is reported.
    return QSize();
}

void checkTabs(const QTabBar* bar, std::vector<std::string>& problems) {
    const QFontMetrics metrics(bar->font());
    for (int i = 0; i < bar->count(); ++i) {
        const QRect tab = bar->tabRect(i);
        // Mnemonics are shown rather than printed, so an "&" marker adds no width.
        const QSize text = metrics.size(Qt::TextShowMnemonic, bar->tabText(i));
        if (text.width() > tab.width() || text.height() > tab.height())
            problems.push_back("tab \"" + bar->tabText(i).toStdString() + "\" needs " + std::to_string(text.width()) +
                               "x" + std::to_string(text.height()) + ", has " + std::to_string(tab.width()) + "x" +
                               std::to_string(tab.height()));
    }
}

void checkMenuBar(const QMenuBar* bar, std::vector<std::string>& problems) {
    for (QAction* action : bar->actions()) {
        const QRect item = bar->actionGeometry(action);
        // An empty geometry means the bar did not lay the item out, which counts as not whole too.
        if (item.isEmpty() || !bar->rect().contains(item))
            problems.push_back("menu \"" + action->text().toStdString() + "\" is not whole in the menu bar");
    }
}

void checkSiblings(const QWidget* parent, std::vector<std::string>& problems) {
    std::vector<const QWidget*> controls;
    // Only direct, visible controls are compared here. Nested controls are compared when
    // fitProblems reaches their own parent.
    for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (isControl(child) && child->isVisible()) controls.push_back(child);
    // Each unordered pair is tested once, so 4 controls give 6 tests. Geometries are all relative
    // to the same parent, so they can be compared.
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            if (controls[i]->geometry().intersects(controls[j]->geometry()))
                problems.push_back(describe(controls[i]) + " overlaps " + describe(controls[j]));
}

}  // namespace

std::vector<std::string> fitProblems(QWidget* window) {
    std::vector<std::string> problems;
    // findChildren is recursive. The window itself is appended so that its direct children are
    // compared and its menu bar is checked.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.push_back(window);
    for (QWidget* widget : widgets) {
        // isVisible is false under a hidden ancestor, so whole hidden subtrees are skipped.
        if (!widget->isVisible()) continue;
        if (auto* bar = qobject_cast<QTabBar*>(widget)) checkTabs(bar, problems);
        if (auto* bar = qobject_cast<QMenuBar*>(widget)) checkMenuBar(bar, problems);
        // The overlap check runs for every visible widget, not only controls, because it looks at
        // that widget's children.
        checkSiblings(widget, problems);
        // Labels are size-checked even when they are not controls.
        if (!isControl(widget) && !qobject_cast<QLabel*>(widget)) continue;
        const QSize needed = neededSize(widget);
        const QSize has = widget->size();
        // A shortfall in either dimension is reported. For example, needing 80x20 in a 75x24
        // widget gives "… needs 80x20, has 75x24".
        if (needed.width() > has.width() || needed.height() > has.height())
            problems.push_back(describe(widget) + " needs " + std::to_string(needed.width()) + "x" +
                               std::to_string(needed.height()) + ", has " + std::to_string(has.width()) + "x" +
                               std::to_string(has.height()));
    }
    return problems;
}
