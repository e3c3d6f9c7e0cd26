// A configuration window on a small node (four areas and one group) with one
// job page turned to, and what the tests read of the page and of its job list.
#pragma once

#include <string>
#include <vector>

#include "combo_box.h"
#include "config_notebook.h"
#include "job_pages.h"
#include "program_fixture.h"

// The common fields of a job and the count of its exceptions.
struct JobView {
    IString comment;
    IString source;
    IString fromName;
    FidoAddress fromAddress;
    FidoAddress toAddress;
    std::int32_t priority;
    std::vector<const JobException*> exceptions;
};

// One job page as the shared tests see it.
struct PageCase {
    const char* name;
    int index;  // in the notebook
    unsigned long windowId;
    JobPageType type;
    bool hasTextPage;
    unsigned long jobCombo, comment, source, fromName, fromAddress, toAddress, priority;
    unsigned long insert, copy, remove, save;
    std::vector<JobView> (*jobs)();
    long (*currentLine)();
    // Appends a job with its defaults, the comment and fromName given, and `exceptions` exceptions.
    void (*addJob)(const IString& comment, const IString& fromName, int exceptions);
};

inline void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

template <class Job, RecordList<Job>* List>
struct JobListAccess {
    static std::vector<JobView> jobs() {
        std::vector<JobView> views;
        for (Job* job = List->first; job != List->end; job = job->next) {
            JobView view{job->comment, job->source, job->fromName, job->fromAddress, job->toAddress, job->priority, {}};
            for (JobException* e = job->exceptionFirst; e != job->exceptionEnd; e = e->next)
                view.exceptions.push_back(e);
            views.push_back(view);
        }
        return views;
    }
    static long currentLine() {
        long line = 0;
        for (Job* job = List->first; job != List->current; job = job->next) ++line;
        return line;
    }
    static void addJob(const IString& comment, const IString& fromName, int exceptions) {
        Job* job = appendEndEntry(*List);
        job->comment = comment;
        job->fromName = fromName;
        for (int i = 0; i < exceptions; ++i) appendException(*job)->fromName = "exception " + IString::number(i);
        List->current = job;
    }
};

template <class Job, RecordList<Job>* List>
PageCase pageCase(const char* name, int index, unsigned long windowId, JobPageType type, bool hasTextPage,
                  std::vector<unsigned long> ids) {
    using Access = JobListAccess<Job, List>;
    return PageCase{name,          index,  windowId, type,    hasTextPage,  ids[0],
                    ids[1],        ids[2], ids[3],   ids[4],  ids[5],       ids[6],
                    ids[7],        ids[8], ids[9],   ids[10], Access::jobs, Access::currentLine,
                    Access::addJob};
}

// The five pages: job combo, Comment, Source, From name, From and To address,
// Priority, then Insert, Copy, Delete, Save.
inline std::vector<PageCase> jobPageCases() {
    return {
        pageCase<MoveJob, &MoveJobList>("Move", 2, 1003, MOVE_PAGES, false,
                                        {5101, 5124, 5106, 5105, 5108, 5112, 5103, 5126, 101, 5127, 5128}),
        pageCase<ForwardJob, &ForwardJobList>("Forward", 4, 1005, FORWARD_PAGES, true,
                                              {6101, 6141, 6106, 6105, 6108, 6112, 6103, 6126, 6144, 6127, 6128}),
        pageCase<RejectJob, &RejectJobList>("Reject", 7, 1008, REJECT_PAGES, true,
                                            {7101, 7136, 7106, 7105, 7108, 7112, 7115, 7126, 7135, 7127, 7128}),
        pageCase<CopyJob, &CopyJobList>("Copy", 10, 1011, COPY_PAGES, false,
                                        {8101, 8124, 8106, 8105, 8108, 8112, 8103, 8126, 8134, 8127, 8128}),
        pageCase<KillJob, &KillJobList>("Kill", 12, 1013, KILL_PAGES, false,
                                        {9101, 9103, 9106, 9105, 9108, 9112, 9120, 9126, 9117, 9127, 9128}),
    };
}

inline PageCase caseOf(const std::string& name) {
    for (const PageCase& c : jobPageCases())
        if (name == c.name) return c;
    ADD_FAILURE() << name;
    return {};
}

// The Destination combo of a page; 0 for the Kill page, which has none.
inline unsigned long destinationComboOf(const PageCase& c) {
    switch (c.type) {
    case MOVE_PAGES: return 5116;
    case FORWARD_PAGES: return 6123;
    case REJECT_PAGES: return 7123;
    case COPY_PAGES: return 8116;
    default: return 0;
    }
}

const char* const NEW_ENTRY = "> NEW ENTRY <";
const char* const INSERTED_ENTRY = "> INSERTED ENTRY <";
const std::vector<IString> AREA_TAGS = {"NETMAIL", "FIDO.SYSOP", "OS2.PROG", "PERSONAL"};

class JobPageTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        writeFileBytes(dir.file("squish.cfg"),
                       "NetArea NETMAIL net\n"
                       "EchoArea FIDO.SYSOP sysop -$\n"
                       "EchoArea OS2.PROG prog -$\n"
                       "LocalArea PERSONAL personal -$\n");
        SquishCfgPath = dir.path().string().c_str();
        AreaGroup* group = appendEndEntry(AreaGroupList);
        group->name = "Conferences";
        appendMember(*group)->tag = "FIDO.SYSOP";
    }

    // Opens a configuration window and turns it to the page of `c`.
    void openOn(const PageCase& c) {
        frame = openConfigurationWindow();
        ASSERT_NE(frame, nullptr);
        notebook = dynamic_cast<ConfigNotebook*>(frame->client());
        ASSERT_NE(notebook, nullptr);
        turnTo(c);
    }

    // Turns the window's notebook to the page of `c`.
    void turnTo(const PageCase& c) {
        pageCaseInUse = c;
        notebook->turnToPage(notebook->pageHandle(c.index));
        page = findWindowAs<JobPage>(frame, c.windowId);
        ASSERT_NE(page, nullptr);
    }

    // Turns away from the page and back, which refreshes it.
    void turnAwayAndBack() {
        notebook->turnToPage(notebook->pageHandle(pageCaseInUse.index + 1));
        notebook->turnToPage(notebook->pageHandle(pageCaseInUse.index));
    }

    template <class Control>
    Control& control(unsigned long id) {
        Control* window = findWindowAs<Control>(page, id);
        EXPECT_NE(window, nullptr) << id;
        return *window;
    }
    IComboBox& jobCombo() { return control<IComboBox>(pageCaseInUse.jobCombo); }
    IEntryField& entry(unsigned long id) { return control<IEntryField>(id); }
    void press(unsigned long id) { control<IPushButton>(id).click(); }
    void choose(long line) { jobCombo().select(line); }
    // Chooses the line of a Source or Destination combo that holds `text`.
    void chooseLine(unsigned long combo, const IString& text) {
        IComboBox& box = control<IComboBox>(combo);
        const long line = box.locateText(text);
        ASSERT_NE(line, IComboBox::notFound) << text.c_str();
        box.select(line);
    }
    void retype(unsigned long id, const std::string& text) {
        clearByKeyboard(&control<IWindow>(id));
        typeInto(&control<IWindow>(id), text);
    }

    static std::vector<IString> lines(const IComboBox& combo) {
        std::vector<IString> texts;
        for (long i = 0; i < combo.count(); ++i) texts.push_back(combo.itemText(i));
        return texts;
    }
    std::vector<IString> comments() const {
        std::vector<IString> texts;
        for (const JobView& job : pageCaseInUse.jobs()) texts.push_back(job.comment);
        return texts;
    }

    // Saves the configuration file and loads it again with the model, as File Open does.
    void saveAndLoad() {
        const IString file = dir.file("saved.cfg").c_str();
        QuietNotices notices;
        saveConfiguration(file, notices);
        loadConfiguration(file, notices);
        clearPageFillFlags();
    }

    // Marks every text and exceptions selector as filled.
    static void setSelectorFlags() {
        for (int type = 0; type < JOB_PAGE_TYPES; ++type) TextSelectorFilled[type] = ExceptionsSelectorFilled[type] = 1;
    }
    // Whether exactly the selectors of the page's type have been cleared (or none, with `cleared` false).
    ::testing::AssertionResult selectorsCleared(bool cleared) const {
        for (int type = 0; type < JOB_PAGE_TYPES; ++type) {
            const bool own = cleared && type == pageCaseInUse.type;
            const bool textCleared = own && pageCaseInUse.hasTextPage;
            if ((ExceptionsSelectorFilled[type] == 0) != own || (TextSelectorFilled[type] == 0) != textCleared)
                return ::testing::AssertionFailure() << "selector flags of type " << type;
        }
        return ::testing::AssertionSuccess();
    }

    PageCase pageCaseInUse{};
    IFrameWindow* frame = nullptr;
    ConfigNotebook* notebook = nullptr;
    JobPage* page = nullptr;
};
