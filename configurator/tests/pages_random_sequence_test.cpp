// A seeded random sequence of a sysop's steps in two or three configuration
// windows (New, File Open of one of two files, File Save, page turns,
// choosing a line, typing, Insert, Copy, Delete, Save) against a plain model
// of what the sysop intends. After every step each window's visible page
// shows what the model says it shows: the stored fields of the record that
// its selected line stands for, unless the sysop typed over them; after
// every step the configuration holds the model's records, record for record
// (identity, not counts), and a file read back by Open holds what was saved.
//
// TULM_RANDOM_STEPS sets the number of steps (two thousand by default),
// TULM_RANDOM_SEED replays one sequence. A failure prints the seed and the
// shortest sequence of steps found that still fails.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "multi_line_edit.h"
#include "page_fixture.h"

namespace {

// ---- The plain model -------------------------------------------------------------

const std::string INSERTED = "> INSERTED ENTRY <";
const std::string JOB_NEW_ENTRY = "> NEW ENTRY <";
const std::string EXCEPTION_NEW_ENTRY = " > NEW ENTRY <";
const std::string NO_ENTRY = "! NO ENTRY !";

enum Type { MOVE, FORWARD, TYPES };

struct MException {
    int id;
    std::string fromName = "*";
};

struct MJob {
    int id;
    std::string comment, source, destination, fromName = "*", text;
    std::vector<MException> exceptions;
    MException exceptionEnd;
};

struct MList {
    std::vector<MJob> jobs;
    MJob end;
    std::size_t current = 0;  // jobs.size(): the end entry

    MJob& record(std::size_t index) { return index < jobs.size() ? jobs[index] : end; }
    std::vector<int> ids(bool withEnd) const {
        std::vector<int> ids;
        for (const MJob& job : jobs) ids.push_back(job.id);
        if (withEnd) ids.push_back(end.id);
        return ids;
    }
};

// What a file holds of the model's fields.
struct MFile {
    std::string squishCfgPath;
    std::string group;
    std::vector<MJob> jobs[TYPES];
};

std::string lineFor(const std::string& fromName) { return fromName == "*" ? "" : "FROM: " + fromName + ", * | "; }

// Lines of a job selector or job combo: the records they stand for and their texts.
struct Lines {
    std::vector<int> ids;
    std::vector<std::string> texts;
    long selected = -1;
};

struct JobView {
    Lines lines;
    std::string comment, source, destination, fromName;
    std::vector<std::string> sourceLines, destinationLines;
    bool jobCommands = true;
};

struct TextView {
    Lines lines;
    bool noEntry = false;
    std::string text;
};

struct ExceptionsView {
    Lines jobs;
    bool noEntry = false;
    Lines exceptions;
    std::string fromName;
    bool exceptionCommands = true;
};

enum Page { MOVE_PAGE = 2, MOVE_EXCEPTIONS_PAGE = 3, FORWARD_PAGE = 4, FORWARD_TEXT_PAGE = 5 };
const Page PAGES[] = {MOVE_PAGE, MOVE_EXCEPTIONS_PAGE, FORWARD_PAGE, FORWARD_TEXT_PAGE};

struct WindowView {
    IFrameWindow* frame = nullptr;
    Page page = MOVE_PAGE;
    JobView jobPage[TYPES];
    TextView textPage;
    ExceptionsView exceptionsPage;
};

class Model {
public:
    MList lists[TYPES];
    std::vector<std::string> areaTags;
    std::string group;  // the one area group, "" for none
    std::string squishCfgPath;
    std::string usableSquishCfgPath;  // the one directory that holds a squish.cfg
    std::vector<std::string> usableTags;
    bool modified = false;
    std::string fileName;
    std::map<std::string, MFile> files;
    bool jobComboFilled[TYPES] = {};
    bool textSelectorFilled = false;
    bool exceptionsSelectorFilled[TYPES] = {};
    std::vector<WindowView> windows;

    Model() {
        for (MList& list : lists) list.end = newJob();
    }

    MJob newJob() {
        MJob job{nextId++, "", "", "", "*", "", {}, {nextId++, "*"}};
        return job;
    }

    std::vector<std::string> sourceTexts() const {
        std::vector<std::string> texts = areaTags;
        if (!group.empty()) texts.push_back("[" + group + "]");
        return texts;
    }

    void clearFlags() {
        for (int type = 0; type < TYPES; ++type) jobComboFilled[type] = exceptionsSelectorFilled[type] = false;
        textSelectorFilled = false;
    }

    void readAreaTags() { areaTags = squishCfgPath == usableSquishCfgPath ? usableTags : std::vector<std::string>{}; }

    void clearConfiguration() {
        for (MList& list : lists) {
            list.jobs.clear();
            list.current = 0;
        }
        group.clear();
        areaTags.clear();
    }

    void load(const MFile& file) {
        clearConfiguration();
        squishCfgPath = file.squishCfgPath;
        group = file.group;
        for (int type = 0; type < TYPES; ++type) {
            MList& list = lists[type];
            for (const MJob& stored : file.jobs[type]) {
                MJob job = list.end;  // the end entry is filled, keeping its identity
                list.end = newJob();
                job.comment = stored.comment;
                job.source = stored.source;
                job.destination = stored.destination;
                job.fromName = stored.fromName;
                job.text = stored.text;
                for (const MException& exception : stored.exceptions) {
                    job.exceptions.push_back({job.exceptionEnd.id, exception.fromName});
                    job.exceptionEnd = {nextId++, "*"};
                }
                list.jobs.push_back(job);
                list.current = list.jobs.size() - 1;
            }
        }
        modified = false;
        readAreaTags();
    }

    MFile content() const {
        MFile file{squishCfgPath, group, {}};
        for (int type = 0; type < TYPES; ++type) file.jobs[type] = lists[type].jobs;
        return file;
    }

    void save() {
        files[fileName] = content();
        for (MList& list : lists) list.current = list.jobs.size();
        modified = false;
    }

    MJob copyOf(const MJob& source) {
        MJob copy = source;
        copy.id = nextId++;
        for (MException& exception : copy.exceptions) exception.id = nextId++;
        copy.exceptionEnd.id = nextId++;
        return copy;
    }

    int nextException() { return nextId++; }

private:
    int nextId = 1;
};

// What a combo of areas shows for a stored text, and its lines.
std::string shownArea(const std::string& stored, const std::vector<std::string>& offered) {
    if (std::find(offered.begin(), offered.end(), stored) != offered.end()) return stored;
    return stored.empty() && !offered.empty() ? offered[0] : stored;
}

std::vector<std::string> areaLines(const std::string& stored, const std::vector<std::string>& offered) {
    std::vector<std::string> lines = offered;
    if (shownArea(stored, offered) == stored && std::find(offered.begin(), offered.end(), stored) == offered.end())
        lines.push_back(stored);
    return lines;
}

// ---- The pages as the model sees them ------------------------------------------------

// Each operation does what the sysop's step does to the model and to the
// views, including a refresh instead of a command whose lines no longer
// stand for their records.
class ModelPages {
public:
    explicit ModelPages(Model& model) : m(model) {}

    // -- job pages
    void loadJob(JobView& v, Type type) {
        MList& list = m.lists[type];
        const MJob& job = list.record(list.current);
        v.comment = job.comment;
        v.fromName = job.fromName;
        v.source = shownArea(job.source, m.sourceTexts());
        v.sourceLines = areaLines(job.source, m.sourceTexts());
        v.destination = shownArea(job.destination, m.areaTags);
        v.destinationLines = areaLines(job.destination, m.areaTags);
        v.jobCommands = list.current < list.jobs.size();
    }

    void fillJobCombo(JobView& v, Type type) {
        MList& list = m.lists[type];
        if (!m.jobComboFilled[type] || v.lines.ids != list.ids(true)) {
            v.lines.ids = list.ids(true);
            v.lines.texts.clear();
            for (const MJob& job : list.jobs) v.lines.texts.push_back(job.comment);
            v.lines.texts.push_back(JOB_NEW_ENTRY);
        }
        m.jobComboFilled[type] = true;
    }

    void refreshJobPage(JobView& v, Type type) {
        fillJobCombo(v, type);
        chooseJob(v, type, static_cast<long>(m.lists[type].current));
    }

    void chooseJob(JobView& v, Type type, long line) {
        MList& list = m.lists[type];
        if (v.lines.ids != list.ids(true)) return refreshJobPage(v, type);
        v.lines.selected = line;
        list.current = static_cast<std::size_t>(line);
        loadJob(v, type);
    }

    void clearSelectorFlags(Type type) {
        m.jobComboFilled[type] = false;
        if (type == FORWARD) m.textSelectorFilled = false;
        m.exceptionsSelectorFilled[type] = false;
    }

    enum Command { INSERT, COPY, DELETE, SAVE };

    void jobCommand(JobView& v, Type type, Command command) {
        MList& list = m.lists[type];
        if (v.lines.ids != list.ids(true)) return refreshJobPage(v, type);
        const long line = std::max(0L, v.lines.selected);
        list.current = static_cast<std::size_t>(line);
        const bool onEnd = list.current == list.jobs.size();
        switch (command) {
        case INSERT: {
            MJob job = m.newJob();
            job.comment = INSERTED;
            list.jobs.insert(list.jobs.begin() + line, job);
            break;
        }
        case COPY:
            if (onEnd) return;
            list.jobs.insert(list.jobs.begin() + line, m.copyOf(list.jobs[line]));
            break;
        case DELETE:
            if (onEnd) return;
            list.jobs.erase(list.jobs.begin() + line);
            break;
        case SAVE: {
            MJob& job = list.record(list.current);
            job.comment = v.comment;
            job.source = v.source;
            job.destination = v.destination;
            job.fromName = v.fromName;
            m.modified = true;
            v.lines.texts[line] = v.comment;
            if (onEnd) {
                list.jobs.push_back(list.end);
                list.end = m.newJob();
                v.lines.ids.push_back(list.end.id);
                v.lines.texts.push_back(JOB_NEW_ENTRY);
                if (type == FORWARD) m.textSelectorFilled = false;
                m.exceptionsSelectorFilled[type] = false;
            }
            loadJob(v, type);
            return;
        }
        }
        clearSelectorFlags(type);
        fillJobCombo(v, type);
        chooseJob(v, type, line);
    }

    // -- the job selector of the text and exceptions pages
    // Refreshes the selector; false while the list has no job.
    bool refreshSelector(Lines& lines, bool& noEntry, bool& filled, Type type) {
        MList& list = m.lists[type];
        if (list.jobs.empty()) {
            noEntry = true;
            lines = {{}, {NO_ENTRY}, 0};
            list.current = 0;
            return false;
        }
        if (!filled || noEntry || lines.ids != list.ids(false)) {
            lines.ids = list.ids(false);
            lines.texts.clear();
            for (const MJob& job : list.jobs) lines.texts.push_back(job.comment);
        }
        noEntry = false;
        filled = true;
        if (list.current == list.jobs.size()) list.current = list.jobs.size() - 1;
        lines.selected = static_cast<long>(list.current);
        return true;
    }

    bool selectorStands(const Lines& lines, bool noEntry, Type type) const {
        return !noEntry && lines.ids == m.lists[type].ids(false);
    }

    // -- the text page (Forward)
    void refreshTextPage(TextView& v) {
        refreshSelector(v.lines, v.noEntry, m.textSelectorFilled, FORWARD);
        v.text = m.lists[FORWARD].record(m.lists[FORWARD].current).text;
    }

    void chooseText(TextView& v, long line) {
        if (!selectorStands(v.lines, v.noEntry, FORWARD)) return refreshTextPage(v);
        v.lines.selected = line;
        m.lists[FORWARD].current = static_cast<std::size_t>(line);
        v.text = m.lists[FORWARD].jobs[line].text;
    }

    void saveText(TextView& v) {
        MList& list = m.lists[FORWARD];
        if (!selectorStands(v.lines, v.noEntry, FORWARD)) return refreshTextPage(v);
        list.current = static_cast<std::size_t>(std::max(0L, v.lines.selected));
        list.jobs[list.current].text = v.text;
        m.modified = true;
    }

    // -- the exceptions page (Move)
    void fillExceptions(ExceptionsView& v) {
        const MJob& job = shownJob(v);
        v.exceptions.ids.clear();
        v.exceptions.texts.clear();
        for (const MException& exception : job.exceptions) {
            v.exceptions.ids.push_back(exception.id);
            v.exceptions.texts.push_back(lineFor(exception.fromName));
        }
        v.exceptions.ids.push_back(job.exceptionEnd.id);
        v.exceptions.texts.push_back(EXCEPTION_NEW_ENTRY);
    }

    MJob& shownJob(ExceptionsView& v) {
        return m.lists[MOVE].record(v.noEntry ? m.lists[MOVE].jobs.size() : v.jobs.selected);
    }

    bool exceptionsStand(ExceptionsView& v) {
        if (!v.noEntry && !selectorStands(v.jobs, v.noEntry, MOVE)) return false;
        if (v.noEntry && !m.lists[MOVE].jobs.empty()) return false;
        const MJob& job = shownJob(v);
        std::vector<int> ids;
        for (const MException& exception : job.exceptions) ids.push_back(exception.id);
        ids.push_back(job.exceptionEnd.id);
        if (ids != v.exceptions.ids) return false;
        for (std::size_t i = 0; i < job.exceptions.size(); ++i)
            if (v.exceptions.texts[i] != lineFor(job.exceptions[i].fromName)) return false;
        return true;
    }

    void loadException(ExceptionsView& v) {
        MJob& job = shownJob(v);
        const std::size_t line = static_cast<std::size_t>(v.exceptions.selected);
        v.fromName = line < job.exceptions.size() ? job.exceptions[line].fromName : job.exceptionEnd.fromName;
        v.exceptionCommands = line < job.exceptions.size();
    }

    void chooseException(ExceptionsView& v, long line) {
        if (!exceptionsStand(v)) return refreshExceptionsPage(v);
        m.lists[MOVE].current = v.noEntry ? m.lists[MOVE].jobs.size() : static_cast<std::size_t>(v.jobs.selected);
        v.exceptions.selected = line;
        loadException(v);
    }

    void chooseExceptionsJob(ExceptionsView& v, long line) {
        if (v.noEntry ? !m.lists[MOVE].jobs.empty() : !selectorStands(v.jobs, v.noEntry, MOVE))
            return refreshExceptionsPage(v);
        v.jobs.selected = line;
        m.lists[MOVE].current = v.noEntry ? m.lists[MOVE].jobs.size() : static_cast<std::size_t>(line);
        fillExceptions(v);
        chooseException(v, 0);
    }

    void refreshExceptionsPage(ExceptionsView& v) {
        refreshSelector(v.jobs, v.noEntry, m.exceptionsSelectorFilled[MOVE], MOVE);
        chooseExceptionsJob(v, v.jobs.selected);
    }

    void exceptionCommand(ExceptionsView& v, Command command) {
        if (!exceptionsStand(v)) return refreshExceptionsPage(v);
        m.lists[MOVE].current = static_cast<std::size_t>(v.jobs.selected);
        if (v.noEntry) return;
        MJob& job = shownJob(v);
        const long line = std::max(0L, v.exceptions.selected);
        const bool onEnd = static_cast<std::size_t>(line) == job.exceptions.size();
        switch (command) {
        case INSERT: job.exceptions.insert(job.exceptions.begin() + line, MException{m.nextException(), "*"}); break;
        case COPY:
            if (onEnd) return;
            job.exceptions.insert(job.exceptions.begin() + line,
                                  MException{m.nextException(), job.exceptions[line].fromName});
            break;
        case DELETE:
            if (onEnd) return;
            job.exceptions.erase(job.exceptions.begin() + line);
            break;
        case SAVE:
            m.modified = true;
            if (onEnd) {
                job.exceptions.push_back({job.exceptionEnd.id, v.fromName});
                job.exceptionEnd = {m.nextException(), "*"};
                v.exceptions.ids.push_back(job.exceptionEnd.id);
                v.exceptions.texts.push_back(EXCEPTION_NEW_ENTRY);
                v.exceptionCommands = true;
            } else {
                job.exceptions[line].fromName = v.fromName;
            }
            v.exceptions.texts[line] = lineFor(v.fromName);
            loadException(v);
            v.exceptionCommands = true;
            return;
        }
        fillExceptions(v);
        chooseException(v, line);
    }

    // -- every page
    void refresh(WindowView& w) {
        switch (w.page) {
        case MOVE_PAGE: return refreshJobPage(w.jobPage[MOVE], MOVE);
        case FORWARD_PAGE: return refreshJobPage(w.jobPage[FORWARD], FORWARD);
        case FORWARD_TEXT_PAGE: return refreshTextPage(w.textPage);
        case MOVE_EXCEPTIONS_PAGE: return refreshExceptionsPage(w.exceptionsPage);
        }
    }

    void refreshTopPages() {
        for (WindowView& w : m.windows) refresh(w);
    }

private:
    Model& m;
};

// ---- The real pages ------------------------------------------------------------------

struct JobPageIds {
    unsigned long window, jobCombo, comment, source, fromName, destination, insert, copy, remove, save;
};
const JobPageIds JOB_PAGE_IDS[TYPES] = {
    {1003, 5101, 5124, 5106, 5105, 5116, 5126, 101, 5127, 5128},
    {1005, 6101, 6141, 6106, 6105, 6123, 6126, 6144, 6127, 6128},
};
enum : unsigned long {
    TEXT_WINDOW = 1006,
    TEXT_SELECTOR = 1029,
    TEXT_ENTRY = 1039,
    TEXT_SAVE = 1079,
    EXCEPTIONS_WINDOW = 1004,
    EXCEPTIONS_SELECTOR = 101,
    EXCEPTION_LIST = 115,
    EXCEPTION_FROM_NAME = 105,
    EXCEPTION_INSERT = 118,
    EXCEPTION_COPY = 122,
    EXCEPTION_DELETE = 119,
    EXCEPTION_SAVE = 120,
};

std::string str(const IString& text) { return text.str(); }

std::vector<std::string> linesIn(const IComboBox& box) {
    std::vector<std::string> lines;
    for (long i = 0; i < box.count(); ++i) lines.push_back(str(box.itemText(i)));
    return lines;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string text = "{";
    for (const std::string& t : texts) text += "\"" + t + "\" ";
    return text + "}";
}

// ---- Steps -----------------------------------------------------------------------------

enum StepKind { NEW, OPEN, FILE_SAVE, TURN, CHOOSE, TYPE, INSERT, COPY, DELETE, SAVE, STEP_KINDS };
const int STEP_WEIGHTS[STEP_KINDS] = {2, 3, 3, 14, 20, 16, 8, 6, 8, 16};
const char* const STEP_NAMES[STEP_KINDS] = {"New",  "Open",   "File Save", "turn",   "choose",
                                            "type", "Insert", "Copy",      "Delete", "Save"};

struct Step {
    StepKind kind;
    unsigned window, a, b;
};

std::string describe(const Step& step) {
    std::ostringstream out;
    out << STEP_NAMES[step.kind];
    if (step.kind >= TURN)
        out << " (window " << step.window << ", " << step.a << ", " << step.b << ")";
    else if (step.kind != NEW)
        out << " (" << step.a << ")";
    return out.str();
}

std::vector<Step> randomSteps(std::uint32_t seed, std::size_t count) {
    std::mt19937 random(seed);
    std::discrete_distribution<int> kinds(std::begin(STEP_WEIGHTS), std::end(STEP_WEIGHTS));
    std::vector<Step> steps;
    for (std::size_t i = 0; i < count; ++i)
        steps.push_back({static_cast<StepKind>(kinds(random)), static_cast<unsigned>(random() % 3),
                         static_cast<unsigned>(random() % 1000), static_cast<unsigned>(random() % 1000)});
    return steps;
}

class RandomSequenceTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        usable = dir.path().string() + "\\";
        writeFileBytes(dir.file("squish.cfg"), "NetArea NETMAIL net\nEchoArea ECHO.ONE one\nEchoArea ECHO.TWO two\n");
        fileA = dir.file("a.cfg");
        fileB = dir.file("b.cfg");
    }

    // The two files every sequence starts from: A names the usable squish.cfg,
    // B a directory without one; each stores sources that the other offers.
    MFile initialFile(bool a) const {
        MFile file;
        file.squishCfgPath = a ? usable : dir.path().string() + "/nowhere\\";
        file.group = a ? "G1" : "G2";
        auto job = [](std::string comment, std::string source, std::string destination, std::string fromName,
                      std::vector<std::string> exceptions, std::string text) {
            MJob j{0, comment, source, destination, fromName, text, {}, {0, "*"}};
            for (const std::string& e : exceptions) j.exceptions.push_back({0, e});
            return j;
        };
        if (a) {
            file.jobs[MOVE] = {job("m1", "ECHO.ONE", "NETMAIL", "*", {"Joe"}, ""), job("m2", "GONE", "", "Ann", {}, ""),
                               job("m3", "[G2]", "ECHO.TWO", "*", {"A", "B"}, "")};
            file.jobs[FORWARD] = {job("f1", "[G1]", "ECHO.TWO", "*", {}, "hello")};
        } else {
            file.jobs[MOVE] = {job("b1", "[G1]", "ECHO.ONE", "Bea", {"X"}, "")};
        }
        return file;
    }

    // Writes a model file with the model library, as the program writes it.
    static void writeFile(const std::string& path, const MFile& file) {
        clearConfiguration();
        SquishCfgPath = file.squishCfgPath.c_str();
        if (!file.group.empty()) appendEndEntry(AreaGroupList)->name = file.group.c_str();
        writeJobs(MoveJobList, file.jobs[MOVE]);
        writeJobs(ForwardJobList, file.jobs[FORWARD]);
        QuietNotices notices;
        saveConfiguration(path.c_str(), notices);
        clearConfiguration();
    }

    template <class Job>
    static void writeJobs(RecordList<Job>& list, const std::vector<MJob>& jobs) {
        for (const MJob& stored : jobs) {
            Job* job = appendEndEntry(list);
            job->comment = stored.comment.c_str();
            job->source = stored.source.c_str();
            job->destination = stored.destination.c_str();
            job->fromName = stored.fromName.c_str();
            if constexpr (std::is_same_v<Job, ForwardJob>) job->appendText = stored.text.c_str();
            for (const MException& e : stored.exceptions) appendException(*job)->fromName = e.fromName.c_str();
        }
    }

    static constexpr std::size_t WHILE_STARTING = static_cast<std::size_t>(-1);

    // Runs `steps` from a fresh start; returns the index of the failing step
    // (WHILE_STARTING for a failure before the first) or nothing, with the failure in `failure`.
    std::optional<std::size_t> run(const std::vector<Step>& steps, std::size_t windows) {
        for (IFrameWindow* frame : visibleFrames(CONFIGURATION_WINDOW)) frame->close();
        processEvents();
        failure.clear();
        identities.clear();
        realIdentities.clear();
        model = std::make_unique<Model>();
        pages = std::make_unique<ModelPages>(*model);
        model->usableSquishCfgPath = usable;
        model->usableTags = {"NETMAIL", "ECHO.ONE", "ECHO.TWO"};
        for (bool a : {true, false}) {
            const MFile file = initialFile(a);
            writeFile(a ? fileA : fileB, file);
            model->files[a ? fileA : fileB] = file;
        }
        // The model's end entries stand for the real ones from now on.
        mapIdentity(model->lists[MOVE].end.id, MoveJobList.end->identity.value(), "Move end entry");
        mapIdentity(model->lists[FORWARD].end.id, ForwardJobList.end->identity.value(), "Forward end entry");
        mapIdentity(model->lists[MOVE].end.exceptionEnd.id, MoveJobList.end->exceptionEnd->identity.value(), "x");
        mapIdentity(model->lists[FORWARD].end.exceptionEnd.id, ForwardJobList.end->exceptionEnd->identity.value(), "x");
        doStep({OPEN, 0, 0, 0});
        for (std::size_t w = 0; w < windows && failure.empty(); ++w) {
            WindowView view;
            view.frame = openConfigurationWindow();
            model->clearFlags();
            model->windows.push_back(view);
            doStep({TURN, static_cast<unsigned>(w), static_cast<unsigned>(w), 0});
        }
        if (!failure.empty()) return WHILE_STARTING;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            doStep(steps[i]);
            if (!failure.empty()) return i;
        }
        return std::nullopt;
    }

    void fail(const std::string& what) {
        if (failure.empty()) failure = what;
    }

    void doStep(const Step& step) {
        try {
            ModalScript script;
            std::size_t expectedModals = act(step, script);
            if (script.seen().size() != expectedModals || !script.finished())
                fail("unexpected windows: " + std::to_string(script.seen().size()) +
                     (script.seen().empty()
                          ? std::string()
                          : " " + str(script.seen().back().title) + ": " + str(script.seen().back().text)));
        } catch (const std::exception& e) {
            fail(std::string("exception: ") + e.what());
        } catch (...) {
            fail("an exception");
        }
        if (failure.empty()) check();
    }

    // Does the step on the real windows and in the model; returns the number
    // of modal windows it answers.
    std::size_t act(const Step& step, ModalScript& script) {
        Model& m = *model;
        switch (step.kind) {
        case NEW: {
            const bool asks = m.modified;
            if (asks) script.answer(IMessageBox::no);
            sendCommand(5001);
            m.clearConfiguration();
            m.modified = false;
            m.fileName.clear();
            m.readAreaTags();
            m.clearFlags();
            pages->refreshTopPages();
            return asks ? 1 : 0;
        }
        case OPEN: {
            const std::string& file = step.a % 2 == 0 ? fileA : fileB;
            script.chooseFile(file);
            sendCommand(5002);
            m.load(m.files[file]);
            m.fileName = file;
            m.clearFlags();
            pages->refreshTopPages();
            return 1;
        }
        case FILE_SAVE: {
            const bool asks = m.fileName.empty();
            if (asks) {
                m.fileName = step.a % 2 == 0 ? fileA : fileB;
                script.chooseFile(m.fileName);
            }
            sendCommand(5003);
            m.save();
            return asks ? 1 : 0;
        }
        default: break;
        }
        WindowView& w = m.windows[step.window % m.windows.size()];
        if (step.kind == TURN) {
            Page page = PAGES[step.a % 4];
            if (page == w.page && notebookOf(w.frame)->topPage() == notebookOf(w.frame)->pageHandle(page))
                page = PAGES[(step.a + 1) % 4];
            w.page = page;
            turnTo(w.frame, page);
            pages->refresh(w);
            return 0;
        }
        switch (w.page) {
        case MOVE_PAGE: actOnJobPage(w.jobPage[MOVE], MOVE, w.frame, step); break;
        case FORWARD_PAGE: actOnJobPage(w.jobPage[FORWARD], FORWARD, w.frame, step); break;
        case FORWARD_TEXT_PAGE: actOnTextPage(w.textPage, w.frame, step); break;
        case MOVE_EXCEPTIONS_PAGE: actOnExceptionsPage(w.exceptionsPage, w.frame, step); break;
        }
        return 0;
    }

    static void typeCharacter(IWindow* field, std::string& shown, unsigned b) {
        const std::string character(1, "xyzQ7"[b % 5]);
        typeInto(field, character);
        shown += character;
    }

    // Presses a button as a click does, when the sysop can: enabled on an enabled page.
    static bool click(ICanvas* page, unsigned long id) {
        auto* button = findWindowAs<IPushButton>(page, id);
        if (!button || !button->isEnabled() || !page->isEnabled()) return false;
        button->click();
        return true;
    }

    void actOnJobPage(JobView& v, Type type, IFrameWindow* frame, const Step& step) {
        const JobPageIds& ids = JOB_PAGE_IDS[type];
        auto* page = findWindowAs<ICanvas>(frame, ids.window);
        switch (step.kind) {
        case CHOOSE: {
            const unsigned long combos[] = {ids.jobCombo, ids.source, ids.destination};
            auto* combo = findWindowAs<IComboBox>(page, combos[step.a % 3]);
            if (combo->count() == 0) return fail("a combo without lines");
            const long line = static_cast<long>(step.b % combo->count());
            combo->select(line);
            if (step.a % 3 == 0)
                pages->chooseJob(v, type, line);
            else if (step.a % 3 == 1)
                v.source = v.sourceLines.at(line);
            else
                v.destination = v.destinationLines.at(line);
            return;
        }
        case TYPE:
            if (step.a % 2 == 0)
                typeCharacter(findWindow(page, ids.comment), v.comment, step.b);
            else
                typeCharacter(findWindow(page, ids.fromName), v.fromName, step.b);
            return;
        default: {
            const unsigned long buttons[] = {ids.insert, ids.copy, ids.remove, ids.save};
            if (click(page, buttons[step.kind - INSERT]))
                pages->jobCommand(v, type, static_cast<ModelPages::Command>(step.kind - INSERT));
            return;
        }
        }
    }

    void actOnTextPage(TextView& v, IFrameWindow* frame, const Step& step) {
        auto* page = findWindowAs<ICanvas>(frame, TEXT_WINDOW);
        if (!page->isEnabled()) return;
        switch (step.kind) {
        case CHOOSE: {
            auto* selector = findWindowAs<IComboBox>(page, TEXT_SELECTOR);
            const long line = static_cast<long>(step.b % selector->count());
            selector->select(line);
            pages->chooseText(v, line);
            return;
        }
        case TYPE: typeCharacter(findWindow(page, TEXT_ENTRY), v.text, step.b); return;
        case SAVE:
            if (click(page, TEXT_SAVE)) pages->saveText(v);
            return;
        default: return;
        }
    }

    void actOnExceptionsPage(ExceptionsView& v, IFrameWindow* frame, const Step& step) {
        auto* page = findWindowAs<ICanvas>(frame, EXCEPTIONS_WINDOW);
        if (!page->isEnabled()) return;
        switch (step.kind) {
        case CHOOSE: {
            auto* combo = findWindowAs<IComboBox>(page, step.a % 2 == 0 ? EXCEPTIONS_SELECTOR : EXCEPTION_LIST);
            const long line = static_cast<long>(step.b % combo->count());
            combo->select(line);
            if (step.a % 2 == 0)
                pages->chooseExceptionsJob(v, line);
            else
                pages->chooseException(v, line);
            return;
        }
        case TYPE: typeCharacter(findWindow(page, EXCEPTION_FROM_NAME), v.fromName, step.b); return;
        default: {
            const unsigned long buttons[] = {EXCEPTION_INSERT, EXCEPTION_COPY, EXCEPTION_DELETE, EXCEPTION_SAVE};
            if (click(page, buttons[step.kind - INSERT]))
                pages->exceptionCommand(v, static_cast<ModelPages::Command>(step.kind - INSERT));
            return;
        }
        }
    }

    // ---- Checks

    void expectEqual(const std::string& what, const std::string& real, const std::string& expected) {
        if (real != expected) fail(what + ": shows \"" + real + "\", the model \"" + expected + "\"");
    }

    void expectLines(const std::string& what, const IComboBox& box, const std::vector<std::string>& expected,
                     long selected) {
        if (linesIn(box) != expected)
            fail(what + " lines " + joined(linesIn(box)) + ", the model " + joined(expected));
        else if (box.selection() != selected)
            fail(what + " selects line " + std::to_string(box.selection()) + ", the model " + std::to_string(selected));
    }

    void check() {
        for (std::size_t i = 0; i < model->windows.size() && failure.empty(); ++i)
            checkPage(model->windows[i], "window " + std::to_string(i) + " ");
        if (failure.empty()) checkConfiguration();
    }

    void checkPage(WindowView& w, const std::string& where) {
        if (notebookOf(w.frame)->topPage() != notebookOf(w.frame)->pageHandle(w.page))
            return fail(where + "is not on page " + std::to_string(w.page));
        if (w.page == MOVE_PAGE || w.page == FORWARD_PAGE) {
            const Type type = w.page == MOVE_PAGE ? MOVE : FORWARD;
            const JobPageIds& ids = JOB_PAGE_IDS[type];
            const JobView& v = w.jobPage[type];
            auto* page = findWindowAs<ICanvas>(w.frame, ids.window);
            const std::string at = where + (type == MOVE ? "Move page " : "Forward page ");
            expectLines(at + "job combo", *findWindowAs<IComboBox>(page, ids.jobCombo), v.lines.texts,
                        v.lines.selected);
            expectEqual(at + "Comment", str(findWindowAs<IEntryField>(page, ids.comment)->text()), v.comment);
            expectEqual(at + "From name", str(findWindowAs<IEntryField>(page, ids.fromName)->text()), v.fromName);
            auto* source = findWindowAs<IComboBox>(page, ids.source);
            auto* destination = findWindowAs<IComboBox>(page, ids.destination);
            expectEqual(at + "Source", str(source->text()), v.source);
            expectEqual(at + "Destination", str(destination->text()), v.destination);
            if (linesIn(*source) != v.sourceLines)
                fail(at + "Source lines " + joined(linesIn(*source)) + ", the model " + joined(v.sourceLines));
            if (linesIn(*destination) != v.destinationLines)
                fail(at + "Destination lines " + joined(linesIn(*destination)) + ", the model " +
                     joined(v.destinationLines));
            if (findWindowAs<IPushButton>(page, ids.remove)->isEnabled() != v.jobCommands)
                fail(at + "Delete enabled differs");
        } else if (w.page == FORWARD_TEXT_PAGE) {
            const TextView& v = w.textPage;
            auto* page = findWindowAs<ICanvas>(w.frame, TEXT_WINDOW);
            const std::string at = where + "text page ";
            expectLines(at + "selector", *findWindowAs<IComboBox>(page, TEXT_SELECTOR), v.lines.texts,
                        v.lines.selected);
            expectEqual(at + "text", str(findWindowAs<IMultiLineEdit>(page, TEXT_ENTRY)->text()), v.text);
            if (page->isEnabled() == v.noEntry) fail(at + "enabled differs");
        } else {
            const ExceptionsView& v = w.exceptionsPage;
            auto* page = findWindowAs<ICanvas>(w.frame, EXCEPTIONS_WINDOW);
            const std::string at = where + "exceptions page ";
            expectLines(at + "job selector", *findWindowAs<IComboBox>(page, EXCEPTIONS_SELECTOR), v.jobs.texts,
                        v.jobs.selected);
            expectLines(at + "exception list", *findWindowAs<IComboBox>(page, EXCEPTION_LIST), v.exceptions.texts,
                        v.exceptions.selected);
            expectEqual(at + "From name", str(findWindowAs<IEntryField>(page, EXCEPTION_FROM_NAME)->text()),
                        v.fromName);
            if (page->isEnabled() == v.noEntry)
                fail(at + "enabled differs");
            else if (!v.noEntry &&
                     findWindowAs<IPushButton>(page, EXCEPTION_DELETE)->isEnabled() != v.exceptionCommands)
                fail(at + "Delete enabled differs");
        }
    }

    void mapIdentity(int modelId, std::uint64_t real, const std::string& what) {
        auto [at, added] = identities.emplace(modelId, real);
        auto [back, addedBack] = realIdentities.emplace(real, modelId);
        if (at->second != real || back->second != modelId) fail(what + " is another record than the model's");
        (void)added;
        (void)addedBack;
    }

    template <class Job>
    void checkList(RecordList<Job>& list, const MList& expected, const std::string& name) {
        std::size_t index = 0;
        const Job* job = list.first;
        for (; job != list.end && index < expected.jobs.size(); job = job->next, ++index) {
            const MJob& m = expected.jobs[index];
            const std::string at = name + " job " + std::to_string(index) + " ";
            mapIdentity(m.id, job->identity.value(), at);
            expectEqual(at + "comment", str(job->comment), m.comment);
            expectEqual(at + "source", str(job->source), m.source);
            expectEqual(at + "destination", str(job->destination), m.destination);
            expectEqual(at + "From name", str(job->fromName), m.fromName);
            if constexpr (std::is_same_v<Job, ForwardJob>) expectEqual(at + "text", str(job->appendText), m.text);
            std::size_t e = 0;
            const JobException* exception = job->exceptionFirst;
            for (; exception != job->exceptionEnd && e < m.exceptions.size(); exception = exception->next, ++e) {
                mapIdentity(m.exceptions[e].id, exception->identity.value(), at + "exception");
                expectEqual(at + "exception From name", str(exception->fromName), m.exceptions[e].fromName);
            }
            if (exception != job->exceptionEnd || e != m.exceptions.size())
                fail(at + "has another number of exceptions");
            mapIdentity(m.exceptionEnd.id, job->exceptionEnd->identity.value(), at + "exception end");
        }
        if (job != list.end || index != expected.jobs.size()) fail(name + " has another number of jobs");
        mapIdentity(expected.end.id, list.end->identity.value(), name + " end entry");
        long current = 0;
        for (const Job* walk = list.first; walk != list.current && walk != list.end; walk = walk->next) ++current;
        if (current != static_cast<long>(expected.current))
            fail(name + " current job " + std::to_string(current) + ", the model " + std::to_string(expected.current));
    }

    void checkConfiguration() {
        checkList(MoveJobList, model->lists[MOVE], "Move");
        checkList(ForwardJobList, model->lists[FORWARD], "Forward");
        if ((ConfigModified != 0) != model->modified) fail("ConfigModified differs");
    }

    // The shortest sequence found that still fails: drops chunks, then single steps.
    std::vector<Step> shrink(std::vector<Step> steps, std::size_t windows) {
        for (std::size_t chunk = steps.size() / 2; chunk >= 1; chunk /= 2) {
            for (std::size_t start = 0; start + chunk <= steps.size();) {
                std::vector<Step> shorter = steps;
                shorter.erase(shorter.begin() + start, shorter.begin() + start + chunk);
                if (run(shorter, windows))
                    steps = shorter;
                else
                    start += chunk;
            }
        }
        return steps;
    }

    std::string usable, fileA, fileB;
    std::unique_ptr<Model> model;
    std::unique_ptr<ModelPages> pages;
    std::map<int, std::uint64_t> identities;
    std::map<std::uint64_t, int> realIdentities;
    std::string failure;
};

std::size_t environmentNumber(const char* name, std::size_t otherwise) {
    const char* value = std::getenv(name);
    return value ? static_cast<std::size_t>(std::strtoull(value, nullptr, 10)) : otherwise;
}

}  // namespace

TEST_F(RandomSequenceTest, EveryPageShowsItsRecordAndTheConfigurationIsTheModels) {
    constexpr std::size_t SEQUENCE_LENGTH = 150;
    const std::size_t total = environmentNumber("TULM_RANDOM_STEPS", 2000);
    const char* replay = std::getenv("TULM_RANDOM_SEED");
    std::uint32_t seed =
        replay ? static_cast<std::uint32_t>(std::strtoul(replay, nullptr, 10)) : std::random_device{}();
    const std::uint32_t firstSeed = seed;
    std::uint32_t lastSeed = seed;
    std::size_t done = 0;
    while (done < total) {
        lastSeed = seed;
        const std::size_t windows = 2 + seed % 2;
        const std::vector<Step> steps = randomSteps(seed, std::min(SEQUENCE_LENGTH, total - done));
        if (std::optional<std::size_t> failed = run(steps, windows)) {
            if (*failed == WHILE_STARTING)
                FAIL() << "seed " << seed << " (" << windows << " windows) fails while starting: " << failure;
            std::vector<Step> failing(steps.begin(), steps.begin() + *failed + 1);
            failing = shrink(failing, windows);
            run(failing, windows);
            std::string sequence;
            for (const Step& step : failing) sequence += "\n  " + describe(step);
            FAIL() << "seed " << seed << " (" << windows << " windows) fails at step " << *failed + 1 << " ("
                   << done + *failed + 1 << " steps in all): " << failure << "\nshortest failing sequence ("
                   << failing.size() << " steps):" << sequence;
        }
        done += steps.size();
        if (replay) break;
        ++seed;
    }
    RecordProperty("steps", static_cast<int>(done));
    std::cout << "random sequences: " << done << " steps clean, seeds " << firstSeed << " to " << lastSeed << "\n";
}
