// The text pages: the text that Forward and Reject jobs add to the messages
// they write, and whether it goes on top of the message or at its end. The
// two pages behave alike (TextPage) and differ only in what TextPageMember
// holds: their job list, window id, heading and one rectangle.
//
// A page keeps no job of its own: it shows the current job of its list,
// shared with the job and exceptions pages of the type. The job selector's
// line n stands for the n-th job. Before it acts, the page finds the job
// again by the selected line; when the lines no longer stand for the job list
// (New, loading), the page refreshes itself and does nothing else. Save
// stores the text and the position only when the sysop has edited them; while
// the page is visible it follows what another window changes.
#pragma once

#include "button.h"
#include "canvas.h"
#include "config_model.h"
#include "field_edits.h"
#include "following_page.h"
#include "handler.h"
#include "job_selector.h"
#include "multi_line_edit.h"
#include "page_fill_flags.h"
#include "static_text.h"

template <class Job>
struct TextPageMember {
    unsigned long windowId;
    unsigned long headingText;  // string id
    RecordList<Job>* jobList;
    JobPageType type;            // which TextSelectorFilled
    IRectangle jobSelectorRect;  // dialog units
};

template <class Job>
class TextPage : public ICanvas,
                 public ICommandHandler,
                 public ISelectHandler,
                 public IEditHandler,
                 public FollowingPage {
public:
    TextPage(IWindow* parent, IWindow* owner, const TextPageMember<Job>& member);
    ~TextPage() override;

    // The page's refresh: shows the current job (the last job when the list's
    // end entry is current), then takes the focus.
    IWindow& setFocus() override;
    virtual IRectangle dialogRect(const IRectangle& dialogUnits);
    // Keeps the shown job and the sysop's edits; the rest shows what the job stores.
    void followConfiguration() override;

protected:
    bool command(ICommandEvent& event) override;
    bool selected(IControlEvent& event) override;
    bool edit(IControlEvent& event) override;

private:
    void refresh();
    // The current job into the controls; nothing is edited afterwards.
    void loadEntry();
    // What the sysop has not edited, from `job`.
    void showFields(const Job& job);
    // What the sysop has edited, into the current job.
    void saveEntry();
    void setTexts();

    const TextPageMember<Job> member;
    IStaticText heading;
    JobSelector<Job> jobSelector;
    IStaticText textLabel;
    IRadioButton onTopButton;
    IRadioButton atEndButton;
    IMultiLineEdit textEntry;
    IPushButton saveButton;
    IPushButton helpButton;
    FieldEdits edits_;
};

class ForwardTextPage : public TextPage<ForwardJob> {
public:
    ForwardTextPage(IWindow* parent, IWindow* owner);
};

class RejectTextPage : public TextPage<RejectJob> {
public:
    RejectTextPage(IWindow* parent, IWindow* owner);
};
