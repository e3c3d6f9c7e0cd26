// Configuration windows turned to a page, the job types with their pages, and
// the model prepared in memory and checked through the configuration file.
#pragma once

#include <string>
#include <vector>

#include "combo_box.h"
#include "config_notebook.h"
#include "exceptions_page.h"
#include "program_fixture.h"
#include "text_page.h"

// What the tests know of each job type: its list and the places of its pages.
template <class Job>
struct JobType;

template <>
struct JobType<MoveJob> {
    static RecordList<MoveJob>& list() { return MoveJobList; }
    static constexpr JobPageType pageType = MOVE_PAGES;
    using ExceptionsPageClass = MoveExceptionsPage;
    static constexpr int exceptionsPage = 3;
    static constexpr unsigned long exceptionsWindow = 1004;
    static constexpr const char* name = "Move";
};

template <>
struct JobType<ForwardJob> {
    static RecordList<ForwardJob>& list() { return ForwardJobList; }
    static constexpr JobPageType pageType = FORWARD_PAGES;
    using ExceptionsPageClass = ForwardExceptionsPage;
    static constexpr int exceptionsPage = 6;
    static constexpr unsigned long exceptionsWindow = 1007;
    using TextPageClass = ForwardTextPage;
    static constexpr int textPage = 5;
    static constexpr unsigned long textWindow = 1006;
    static constexpr const char* heading = "Forward-List";
    static constexpr const char* name = "Forward";
};

template <>
struct JobType<RejectJob> {
    static RecordList<RejectJob>& list() { return RejectJobList; }
    static constexpr JobPageType pageType = REJECT_PAGES;
    using ExceptionsPageClass = RejectExceptionsPage;
    static constexpr int exceptionsPage = 9;
    static constexpr unsigned long exceptionsWindow = 1010;
    using TextPageClass = RejectTextPage;
    static constexpr int textPage = 8;
    static constexpr unsigned long textWindow = 1009;
    static constexpr const char* heading = "Reject-List";
    static constexpr const char* name = "Reject";
};

template <>
struct JobType<CopyJob> {
    static RecordList<CopyJob>& list() { return CopyJobList; }
    static constexpr JobPageType pageType = COPY_PAGES;
    using ExceptionsPageClass = CopyExceptionsPage;
    static constexpr int exceptionsPage = 11;
    static constexpr unsigned long exceptionsWindow = 1012;
    static constexpr const char* name = "Copy";
};

template <>
struct JobType<KillJob> {
    static RecordList<KillJob>& list() { return KillJobList; }
    static constexpr JobPageType pageType = KILL_PAGES;
    using ExceptionsPageClass = KillExceptionsPage;
    static constexpr int exceptionsPage = 13;
    static constexpr unsigned long exceptionsWindow = 1014;
    static constexpr const char* name = "Kill";
};

// Names typed tests after the job type.
struct JobTypeName {
    template <class Job>
    static std::string GetName(int) {
        return JobType<Job>::name;
    }
};

// ---- The model -----------------------------------------------------------------

// Appends a job with `comment` (and the defaults of a new job) to its list.
template <class Job>
Job& addJob(const IString& comment) {
    Job* job = appendEndEntry(JobType<Job>::list());
    job->comment = comment;
    return *job;
}

template <class Job>
std::vector<Job*> jobsOf() {
    std::vector<Job*> jobs;
    RecordList<Job>& list = JobType<Job>::list();
    for (Job* job = list.first; job != list.end; job = job->next) jobs.push_back(job);
    return jobs;
}

// Appends an exception (defaults, then From name and Subject) to `job`.
template <class Job>
JobException& addException(Job& job, const IString& fromName = "*", const IString& subject = "*") {
    JobException* exception = appendException(job);
    exception->fromName = fromName;
    exception->subject = subject;
    return *exception;
}

template <class Job>
std::vector<JobException*> exceptionsOf(const Job& job) {
    std::vector<JobException*> exceptions;
    for (JobException* exception = job.exceptionFirst; exception != job.exceptionEnd; exception = exception->next)
        exceptions.push_back(exception);
    return exceptions;
}

// The lines of a combination box.
inline std::vector<IString> linesOf(const IComboBox& box) {
    std::vector<IString> lines;
    for (long i = 0; i < box.count(); ++i) lines.push_back(box.itemText(i));
    return lines;
}

// ---- Windows -------------------------------------------------------------------

class PageTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        writeFileBytes(dir.file("squish.cfg"), "EchoArea MAIL mail\nNetArea NETMAIL net\n");
        SquishCfgPath = dir.path().string().c_str();
    }

    static ConfigNotebook* notebookOf(IFrameWindow* frame) { return dynamic_cast<ConfigNotebook*>(frame->client()); }

    // Turns the notebook of `frame` to page `index`.
    static void turnTo(IFrameWindow* frame, int index) {
        ConfigNotebook* notebook = notebookOf(frame);
        notebook->turnToPage(notebook->pageHandle(index));
    }

    // A new configuration window turned to page `index`.
    IFrameWindow* openOnPage(int index) {
        IFrameWindow* frame = openConfigurationWindow();
        if (frame) turnTo(frame, index);
        return frame;
    }

    // Saves the configuration into a file and loads that file into the model,
    // as the programs read it.
    void saveAndLoad() {
        const std::string path = dir.file("saved.cfg");
        QuietNotices notices;
        saveConfiguration(path.c_str(), notices);
        loadConfiguration(path.c_str(), notices);
    }

    // Sends the command of a push button as a click does.
    static void press(IWindow* page, unsigned long buttonId) {
        auto* button = findWindowAs<IPushButton>(page, buttonId);
        ASSERT_NE(button, nullptr) << buttonId;
        ASSERT_TRUE(button->isEnabled()) << buttonId;
        button->click();
    }
};
