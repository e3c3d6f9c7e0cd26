/*
 * Wraps a QListWidget as a list box. The style picks the selection mode; user selection changes
 * raise `select`, and activation raises `enter`, both as control events with the box's id.
 * programChange_ is set around each change the program makes, which keeps the itemSelectionChanged
 * hook quiet. select() and selectAll() then raise `select` once themselves, while remove,
 * removeAll and deselection raise nothing.
 */
#include "list_box.h"

#include <QListWidget>

#include "event.h"
#include "exception.h"

namespace {
QListWidget* list(QWidget* widget) { return static_cast<QListWidget*>(widget); }

QAbstractItemView::SelectionMode selectionModeOf(IStyle style) {
    // Both flags give extended selection, so this pair is tested before either flag alone.
    if ((style & LS_MULTIPLESEL) && (style & LS_EXTENDEDSEL)) return QAbstractItemView::ExtendedSelection;
    if (style & LS_MULTIPLESEL) return QAbstractItemView::MultiSelection;
    if (style & LS_EXTENDEDSEL) return QAbstractItemView::ExtendedSelection;
    return QAbstractItemView::SingleSelection;
}
}  // namespace

IListBox::IListBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle, IStyle style)
    : IWindow(id, parent, owner, new QListWidget(parentWidgetFor(parent)), style | WS_VISIBLE) {
    QListWidget* lines = list(widget());
    lines->setSelectionMode(selectionModeOf(style));
    QObject::connect(lines, &QListWidget::itemSelectionChanged, signalContext(), [this] {
        // Raised only for changes the program did not make.
        if (!programChange_) raise(IEvent::select);
    });
    QObject::connect(lines, &QListWidget::itemActivated, signalContext(), [this] { raise(IEvent::enter); });
    moveSizeTo(rectangle);
}

void IListBox::raise(int kind) {
    IControlEvent event(static_cast<IEvent::Kind>(kind), this, id());
    raiseEvent(event);
}

long IListBox::addAsLast(const IString& text) {
    list(widget())->addItem(qtText(text, textEncoding()));
    // A new line is appended, so its index is count() - 1.
    return count() - 1;
}

IListBox& IListBox::remove(long index) {
    // An out-of-range index throws, while itemText and isSelected return an empty text or false
    // for one.
    if (index < 0 || index >= count()) throw IAccessError("The list box has no line " + IString::number(index) + ".");
    programChange_ = true;
    // takeItem only detaches the line, so it is deleted here.
    delete list(widget())->takeItem(static_cast<int>(index));
    programChange_ = false;
    return *this;
}

IListBox& IListBox::removeAll() {
    programChange_ = true;
    list(widget())->clear();
    programChange_ = false;
    return *this;
}

long IListBox::count() const { return list(widget())->count(); }

IString IListBox::itemText(long index) const {
    QListWidgetItem* item = list(widget())->item(static_cast<int>(index));
    return item ? textOf(item->text(), textEncoding()) : IString();
}

bool IListBox::isSelected(long index) const {
    QListWidgetItem* item = list(widget())->item(static_cast<int>(index));
    return item && item->isSelected();
}

IListBox& IListBox::select(long index, bool selected) {
    QListWidgetItem* item = list(widget())->item(static_cast<int>(index));
    if (!item) throw IAccessError("The list box has no line " + IString::number(index) + ".");
    programChange_ = true;
    if (selected && list(widget())->selectionMode() == QAbstractItemView::SingleSelection)
        list(widget())->setCurrentItem(item);
    item->setSelected(selected);
    programChange_ = false;
    // Raised after programChange_ is reset, once per call, even if the line was already selected;
    // deselecting raises nothing.
    if (selected) raise(IEvent::select);
    return *this;
}

IListBox& IListBox::selectAll() {
    programChange_ = true;
    list(widget())->selectAll();
    programChange_ = false;
    // An empty list raises no event.
    if (count() > 0) raise(IEvent::select);
    return *this;
}

IListBox& IListBox::deselectAll() {
    programChange_ = true;
    list(widget())->clearSelection();
    programChange_ = false;
    return *this;
}

long IListBox::selection() const {
    const std::vector<long> selected = selectedIndices();
    // selectedIndices is in ascending order, so this is the lowest selected index.
    return selected.empty() ? notFound : selected.front();
}

std::vector<long> IListBox::selectedIndices() const {
    std::vector<long> indices;
    // Checks each line in turn, so the cost grows with the number of lines.
    for (long i = 0; i < count(); ++i)
        if (isSelected(i)) indices.push_back(i);
    return indices;
}
