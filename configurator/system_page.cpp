/*
 * Builds the System page's labels, three entry fields and Help button at dialog-unit rectangles
 * converted to window coordinates, then fills the label texts from the string table. Data moves
 * both ways between the entries and the globals: edit copies the changed entry into its global,
 * sets ConfigModified and calls configurationChanged, while showGlobals, run on focus and on
 * followConfiguration, writes the globals back into the entries. The constructor ends in setTexts,
 * which calls setFocus, so a new page already shows the current globals.
 */
#include "system_page.h"

#include "config_model.h"
#include "dialog_units.h"
#include "resource_text.h"

namespace {

// Control ids of the page; the entry ids are what edit switches on, and HELP_BUTTON is the one
// command the page claims.
enum : unsigned long {
    PAGE_ID = 1001,
    SYSOP_NAME_LABEL = 101,
    SYSOP_NAME_ENTRY = 3102,
    SQUISH_CFG_PATH_LABEL = 3,
    SQUISH_CFG_PATH_ENTRY = 3103,
    LOG_FILE_ENTRY = 3104,
    HELP_BUTTON = 3105,
    LOG_FILE_LABEL = 65535,
};

// Label text is left-aligned and vertically centred in its rectangle; entries and the Help button
// take part in tab order.
constexpr IStyle LABEL_STYLE = IStaticText::defaultStyle() | DT_LEFT | DT_VCENTER;
constexpr IStyle ENTRY_STYLE = IEntryField::defaultStyle() | WS_TABSTOP;
constexpr IStyle HELP_STYLE = IPushButton::defaultStyle() | BS_HELP | WS_TABSTOP;

}  // namespace

SystemPage::SystemPage(IWindow* parent, IWindow* owner)
    : ICanvas(PAGE_ID, parent, owner),
      sysopNameLabel(SYSOP_NAME_LABEL, this, this, dialogRect(IRectangle(14, 101, 74, 109)), LABEL_STYLE),
      sysopNameEntry(SYSOP_NAME_ENTRY, this, this, dialogRect(IRectangle(16, 90, 159, 98)), ENTRY_STYLE),
      squishCfgPathLabel(SQUISH_CFG_PATH_LABEL, this, this, dialogRect(IRectangle(14, 71, 92, 79)), LABEL_STYLE),
      squishCfgPathEntry(SQUISH_CFG_PATH_ENTRY, this, this, dialogRect(IRectangle(16, 60, 219, 68)), ENTRY_STYLE),
      logFileEntry(LOG_FILE_ENTRY, this, this, dialogRect(IRectangle(16, 31, 219, 39)), ENTRY_STYLE),
      helpButton(HELP_BUTTON, this, this, dialogRect(IRectangle(181, 6, 221, 20)), HELP_STYLE) {
    // Both entries hold file names, so they use the file-name text encoding; the sysop's name
    // entry keeps the default.
    squishCfgPathEntry.setTextEncoding(ITextEncoding::fileName);
    logFileEntry.setTextEncoding(ITextEncoding::fileName);
    // The page handles its own command and edit events, which is how edit and command below get
    // called.
    ICommandHandler::handleEventsFor(this);
    IEditHandler::handleEventsFor(this);
    // The page's own size is 229 by 115 dialog units.
    sizeTo(dialogRect(IRectangle(0, 0, 229, 115)).size());
    setTexts();
}

SystemPage::~SystemPage() = default;

IRectangle SystemPage::dialogRect(const IRectangle& dialogUnits) { return convertDialogRect(dialogUnits); }

void SystemPage::setTexts() {
    sysopNameLabel.setText(resourceText(10009));
    squishCfgPathLabel.setText(resourceText(10010));
    // This label is not a member: it is created on the heap here and given its text at once.
    IStaticText* logFileLabel =
        new IStaticText(LOG_FILE_LABEL, this, this, dialogRect(IRectangle(14, 42, 46, 50)), LABEL_STYLE);
    logFileLabel->setText(resourceText(10011));
    // Hands the label object to its window, so it goes away with the page and needs no delete.
    logFileLabel->setAutoDeleteObject();
    helpButton.setText(resourceText(10008));
    // Ends the setup through setFocus, which first copies the globals into the entries.
    setFocus();
}

IWindow& SystemPage::setFocus() {
    // Refreshes the entries before the canvas takes the focus, so a page turned to shows what
    // other windows may have changed.
    showGlobals();
    return ICanvas::setFocus();
}

void SystemPage::followConfiguration() { showGlobals(); }

void SystemPage::showGlobals() {
    // Setting an entry to the text it shows would move its cursor.
    const auto show = [](IEntryField& entry, const IString& text) {
        // Writes only when the texts differ, so an entry already showing its global keeps its
        // cursor where it is.
        if (entry.text() != text) entry.setText(text);
    };
    show(sysopNameEntry, SysopName);
    show(squishCfgPathEntry, SquishCfgPath);
    show(logFileEntry, LogFile);
}

// Runs for an edit in any control of the page; only the three entries are copied into globals, and
// any other control id returns false unhandled.
bool SystemPage::edit(IControlEvent& event) {
    switch (event.controlId()) {
    case SYSOP_NAME_ENTRY: SysopName = sysopNameEntry.text(); break;
    case SQUISH_CFG_PATH_ENTRY: SquishCfgPath = squishCfgPathEntry.text(); break;
    case LOG_FILE_ENTRY: LogFile = logFileEntry.text(); break;
    default: return false;
    }
    // Any handled edit marks the configuration as modified, even one that leaves the text as it
    // was.
    ConfigModified = 1;
    // Passes this page, presumably so the other windows' System pages can show the new value while
    // this one is skipped.
    configurationChanged(this);
    return true;
}

// Claims only the Help button's command; any other command id returns false and is left to other
// handlers.
bool SystemPage::command(ICommandEvent& event) { return event.commandId() == HELP_BUTTON; }
