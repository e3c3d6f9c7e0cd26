#include "job_page_base.h"

#include <algorithm>

#include "area_tags.h"
#include "dialog_units.h"
#include "resource_text.h"

namespace {

constexpr IStyle SPIN_STYLE = WS_VISIBLE | SPBS_NUMERICONLY | SPBS_JUSTLEFT | SPBS_MASTER | WS_TABSTOP;

std::unique_ptr<IWindow> createControl(const ControlRow& row, IWindow* page, const IRectangle& rectangle) {
    const IStyle extra = row.extraStyle;
    switch (row.kind) {
    case ControlKind::label:
        return std::make_unique<IStaticText>(row.id, page, page, rectangle, IStaticText::defaultStyle() | extra);
    case ControlKind::combo:
        return std::make_unique<IComboBox>(row.id, page, page, rectangle,
                                           IComboBox::defaultStyle() | WS_TABSTOP | extra);
    case ControlKind::areaCombo:
        return std::make_unique<AreaCombo>(row.id, page, page, rectangle,
                                           IComboBox::defaultStyle() | WS_TABSTOP | extra);
    case ControlKind::entry:
        return std::make_unique<IEntryField>(row.id, page, page, rectangle,
                                             IEntryField::defaultStyle() | WS_TABSTOP | extra);
    case ControlKind::checkBox:
        return std::make_unique<ICheckBox>(row.id, page, page, rectangle,
                                           ICheckBox::defaultStyle() | WS_TABSTOP | extra);
    case ControlKind::spinButton:
        return std::make_unique<ISpinButton>(row.id, page, page, rectangle, SPIN_STYLE | extra);
    case ControlKind::pushButton:
        return std::make_unique<IPushButton>(row.id, page, page, rectangle,
                                             IPushButton::defaultStyle() | WS_TABSTOP | extra);
    }
    return nullptr;
}

}  // namespace

JobPage::JobPage(IWindow* parent, IWindow* owner, const JobPageLayout& layout)
    : ICanvas(layout.windowId, parent, owner), layout_(layout) {
    for (const ControlRow& row : layout.controls)
        controls_.push_back(createControl(row, this, dialogRect(row.dialogUnits)));
    ICommandHandler::handleEventsFor(this);
    ISelectHandler::handleEventsFor(this);
    IEditHandler::handleEventsFor(this);
    sizeTo(dialogRect(IRectangle(IPoint(0, 0), layout.dialogSize)).size());
    setTexts();
}

JobPage::~JobPage() {
    while (!controls_.empty()) controls_.pop_back();
}

IRectangle JobPage::dialogRect(const IRectangle& dialogUnits) { return convertDialogRect(dialogUnits); }

void JobPage::setTexts() {
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (const unsigned long textId = layout_.controls[i].textId)
            static_cast<ITextControl&>(*controls_[i]).setText(resourceText(textId));
    control<ISpinButton>(layout_.priority).setRange(IRange(1, 9));
    if (layout_.destinationCombo != 0) DestinationComboFilled[layout_.type] = 0;
    if (layout_.clearsEverySourceFlag) SourceCombosFilled = 0;
}

IWindow* JobPage::find(unsigned long id) const {
    for (const auto& window : controls_)
        if (window->id() == id) return window.get();
    return nullptr;
}

IWindow& JobPage::setFocus() {
    refresh();
    return ICanvas::setFocus();
}

void JobPage::refresh() {
    fillLists();
    control<IComboBox>(layout_.jobCombo).select(currentLine());
}

void JobPage::followConfiguration() {
    IComboBox& jobs = control<IComboBox>(layout_.jobCombo);
    const std::uint64_t shown = jobLines_.identityOn(jobs.selection());
    FieldEdits::Showing showing(edits_);
    fillLists();
    const long line = jobLines_.lineOf(shown);
    if (line < 0) {
        refresh();  // the job is gone
        return;
    }
    if (jobs.selection() != line) {
        following_ = true;
        jobs.select(line);
        following_ = false;
    }
    enableJobCommands(line < jobs.count() - 1);
    followEntry(line);
}

void JobPage::fillLists() {
    const JobPageType type = layout_.type;
    IComboBox& jobs = control<IComboBox>(layout_.jobCombo);
    if (JobComboFilled[type] == 0 || !jobLinesStandForList()) {
        JobComboFilled[type] = 1;
        fillJobLines(jobs);
    } else {
        showComments(jobs);
    }
    if (layout_.destinationCombo != 0)
        offerAreas(layout_.destinationCombo, DestinationComboFilled[type], 1, areaTags());
    offerAreas(layout_.sourceCombo, SourceCombosFilled, layout_.sourceBit, sourceTexts());
}

void JobPage::offerAreas(unsigned long id, std::int32_t& filled, std::int32_t bit, const std::vector<IString>& texts) {
    AreaCombo& combo = control<AreaCombo>(id);
    if ((filled & bit) == 0 || !combo.offers(texts)) {
        const IString shown = combo.text();
        combo.offer(texts);
        // What the sysop chose stays shown; the load or follow that comes next shows the other.
        if (edits_.isEdited(id)) {
            FieldEdits::Showing showing(edits_);
            combo.show(shown);
        }
    }
    filled |= bit;
}

bool JobPage::selected(IControlEvent& event) {
    const unsigned long id = event.controlId();
    if (id == layout_.jobCombo) {
        jobSelected();
        return true;
    }
    if (particularSelected(id)) return true;
    const IWindow* window = find(id);
    if (!window || (id != layout_.sourceCombo && id != layout_.destinationCombo &&
                    dynamic_cast<const ICheckBox*>(window) == nullptr))
        return false;
    edits_.changed(id);
    return true;
}

void JobPage::jobSelected() {
    if (following_) return;
    if (!jobLinesStandForList()) {
        refresh();
        return;
    }
    makeCurrent(selectedLine());
    // Before the load, so that a load that fails leaves the buttons right.
    enableJobCommands(!currentIsEndEntry());
    loadEntry();
}

void JobPage::enableJobCommands(bool onAJob) {
    control<IPushButton>(layout_.copyButton).enable(onAJob);
    control<IPushButton>(layout_.deleteButton).enable(onAJob);
}

bool JobPage::edit(IControlEvent& event) {
    const IWindow* window = find(event.controlId());
    if (!dynamic_cast<const IEntryField*>(window) && !dynamic_cast<const IComboBox*>(window) &&
        !dynamic_cast<const ISpinButton*>(window))
        return false;
    edits_.changed(event.controlId());
    return true;
}

bool JobPage::command(ICommandEvent& event) {
    const unsigned long id = event.commandId();
    if (id == layout_.helpButton) return true;
    if (id != layout_.insertButton && id != layout_.copyButton && id != layout_.deleteButton &&
        id != layout_.saveButton)
        return false;
    if (!jobLinesStandForList()) {
        setFocus();
        return true;
    }
    const long line = selectedLine();
    makeCurrent(line);
    if (id == layout_.insertButton)
        insertOrCopy(false, line);
    else if (id == layout_.saveButton)
        saveJob();
    else if (currentIsEndEntry())
        return true;  // Copy and Delete need a job
    else if (id == layout_.copyButton)
        insertOrCopy(true, line);
    else
        deleteJob(line);
    configurationChanged(this);
    return true;
}

long JobPage::selectedLine() const { return std::max(0L, control<IComboBox>(layout_.jobCombo).selection()); }

void JobPage::clearSelectorFlags() {
    JobComboFilled[layout_.type] = 0;
    if (layout_.hasTextPage) TextSelectorFilled[layout_.type] = 0;
    ExceptionsSelectorFilled[layout_.type] = 0;
}

void JobPage::insertOrCopy(bool copy, long line) {
    if (copy)
        copyCurrentJob();
    else
        insertJob();
    clearSelectorFlags();
    fillLists();
    control<IComboBox>(layout_.jobCombo).select(line);
    control<IEntryField>(layout_.commentEntry).setFocus();
}

void JobPage::deleteJob(long line) {
    deleteCurrentJob();
    clearSelectorFlags();
    fillLists();
    IComboBox& jobs = control<IComboBox>(layout_.jobCombo);
    jobs.select(line);
    jobs.setFocus();
}

void JobPage::saveJob() {
    saveEntry();
    ConfigModified = 1;
    IComboBox& jobs = control<IComboBox>(layout_.jobCombo);
    jobs.setText(currentComment());
    if (currentIsEndEntry()) {
        appendEndEntry();
        jobs.addAsLast(NEW_ENTRY_LINE);
        if (layout_.hasTextPage) TextSelectorFilled[layout_.type] = 0;
        ExceptionsSelectorFilled[layout_.type] = 0;
        enableJobCommands(true);
    }
    loadEntry();
    jobs.setFocus();
}
