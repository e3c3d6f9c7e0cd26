// A seeded random sequence of a sysop's steps in three configuration windows
// against a plain model of what the sysop intends, down to each field. The
// steps: New (the unsaved-changes question answered Yes, No or with Esc),
// File Open of one of two files, File Save, page turns, choosing a line,
// editing a field (typing, an address typed anew, spinning the priority,
// clicking a box, a position or a kind, ADD and DEL of group members, Copy's
// kind and destination), Insert, Copy, Delete and Save on the System, Area
// Groups, Move, Move exceptions, Forward, Forward text and Copy pages. The two
// files start with values that no control shows as they are: priorities 0
// and 12, code page 437 bytes in every text, file names that are no UTF-8, a
// carriage return inside a line, flags and kinds that no box shows.
//
// The model's rule for each field: a page shows the sysop's pending edit
// there, else the stored value; its Save stores the edited fields and no
// other. After every step each window's visible page shows what the model
// says, the configuration holds the model's records (identity and every
// byte), and every File Save writes the file that the model writes from the
// file layout, byte for byte.
//
// TULM_RANDOM_STEPS sets the number of steps (two thousand by default),
// TULM_RANDOM_SEED replays one sequence. A failure prints the seed and the
// shortest sequence of steps found that still fails.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "area_groups_page.h"
#include "config_bytes.h"
#include "config_file.h"
#include "list_box.h"
#include "multi_line_edit.h"
#include "page_fixture.h"
#include "spin_button.h"

namespace {

using Bytes = std::string;

// ---- Values, records and the file layout -------------------------------------------

struct Address {
    // Each part defaults to -1, the stored form of the wildcard "*" in ADDRESSES, so a
    // default-built Address equals ANY; exceptionLine tests only the zone against -1 to tell a
    // wildcard from a set address.
    std::int16_t zone = -1, net = -1, node = -1, point = -1;
    bool operator==(const Address& o) const {
        return zone == o.zone && net == o.net && node == o.node && point == o.point;
    }
};

// The addresses of the sequences: as typed, as stored and as shown.
struct AddressForm {
    const char* typed;
    Address stored;
    const char* shown;
};
// Typed, stored and shown forms can differ: "2:240/5" is typed, stored with point 0 and shown as
// "2:240/5.0". Entry 0 is the wildcard, entry 4 the Forward default, and entries 1 and 2 fill the
// starting files.
const AddressForm ADDRESSES[] = {
    {"*", {-1, -1, -1, -1}, "*"},    {"2:240/5", {2, 240, 5, 0}, "2:240/5.0"}, {"1:2/3.4", {1, 2, 3, 4}, "1:2/3.4"},
    {"3:*", {3, -1, -1, -1}, "3:*"}, {"0:0/0.0", {0, 0, 0, 0}, "0:0/0.0"},
};
const Address ANY = ADDRESSES[0].stored;

// Finds the shown form by looking up the stored address in ADDRESSES. The model only ever holds
// addresses taken from that table, so a "?" in an expectation marks an address the table does not
// hold.
Bytes shownAddress(const Address& address) {
    for (const AddressForm& form : ADDRESSES)
        if (form.stored == address) return form.shown;
    return "?";
}

// The slots of every Record; FIELDS is their count and the size of Record::v. Each record carries
// every field whether or not its type uses it, and writeJobBody and writeExceptionBody choose
// which ones go into the file and in what order.
enum Field {
    COMMENT,
    SOURCE,
    FROM_NAME,
    TO_NAME,
    FROM_ADDRESS,
    TO_ADDRESS,
    SUBJECT,
    PRIORITY,
    DESTINATION,
    UNRECEIVED_ONLY,
    SET_RECEIVED,
    DESTINATION_KIND,
    DIRECT_FORWARD,
    FORWARD_TO_NAME,
    FORWARD_TO_ADDRESS,
    KILL_SENT,
    CRASH,
    HOLD,
    IS_PRIVATE,
    TEXT_ON_TOP,
    APPEND_TEXT,
    FROM_SYSOP,
    TO_SYSOP,
    FIELDS
};

// One field's value. Which member counts depends on the field and on the Kind of the control that
// shows it; a pending edit of an address holds both the typed text and the stored address.
struct Value {
    Bytes text;
    std::int32_t number = 0;
    Address address;
};

// `id` is the model's own identity for the record, paired with the real record's identity by
// mapIdentity. Records built in initialFile keep 0 until Model::load gives them identities.
struct Record {
    int id = 0;
    std::array<Value, FIELDS> v;
    Bytes& text(Field f) { return v[f].text; }
    const Bytes& text(Field f) const { return v[f].text; }
    std::int32_t& number(Field f) { return v[f].number; }
    std::int32_t number(Field f) const { return v[f].number; }
};

// A job with its exceptions and the end entry of its exception list, which has an identity of its
// own and becomes a real exception when it is saved.
struct Job : Record {
    std::vector<Record> exceptions;
    Record exceptionEnd;
};

// In the order in which the file holds the types.
enum Type { MOVE, COPY, FORWARD, REJECT, KILL, TYPES };
// Indexed by Type. The tag of an exception is its job's tag plus one, as fileBytes writes it.
const int JOB_TAGS[TYPES] = {TAG_MOVE_JOB, TAG_COPY_JOB, TAG_FORWARD_JOB, TAG_REJECT_JOB, TAG_KILL_JOB};

// Sets only the fields an exception uses: wildcards for names, subject and addresses, and both
// sysop flags cleared. Every other field keeps the value it already has.
void exceptionDefaults(Record& e) {
    e.text(FROM_NAME) = e.text(TO_NAME) = e.text(SUBJECT) = "*";
    e.v[FROM_ADDRESS].address = e.v[TO_ADDRESS].address = ANY;
    e.number(FROM_SYSOP) = e.number(TO_SYSOP) = 0;
}

// Defaults differ by type: Copy and Forward start with both receive flags set, Copy writes to an
// area, Forward sends to ADDRESSES[4], and Forward and Reject set kill-sent and private. Fields
// not named here keep their value, which on a fresh Record is an empty text, 0 and the wildcard
// address.
void jobDefaults(Record& j, Type type) {
    j.text(COMMENT) = j.text(SOURCE) = "";
    j.text(FROM_NAME) = j.text(TO_NAME) = j.text(SUBJECT) = "*";
    j.v[FROM_ADDRESS].address = j.v[TO_ADDRESS].address = ANY;
    j.number(PRIORITY) = 1;
    if (type == COPY || type == FORWARD) j.number(UNRECEIVED_ONLY) = j.number(SET_RECEIVED) = 1;
    if (type == COPY) j.number(DESTINATION_KIND) = DESTINATION_AREA;
    if (type == FORWARD) j.v[FORWARD_TO_ADDRESS].address = ADDRESSES[4].stored;
    if (type == FORWARD || type == REJECT) {
        j.number(KILL_SENT) = j.number(IS_PRIVATE) = 1;
        j.number(CRASH) = j.number(HOLD) = 0;
    }
}

// The record bodies as the file layout gives them.
struct Out {
    // Appends the file encodings from config_bytes.h in call order, so the order of the calls
    // below is the order of the bytes in the file.
    Bytes bytes;
    void number(std::int32_t n) { bytes += int32Bytes(n); }
    void address(const Address& a) { bytes += addressBytes(a.zone, a.net, a.node, a.point); }
    void line(const Bytes& text) { bytes += lineBytes(text); }
    void tag(int tag) { bytes += tagByte(tag); }
};

// Both addresses always come first, then the type's numbers, the five common texts and the type's
// closing lines. Kill and Move share a layout except for Move's destination line; Forward and
// Reject write their appended text and then a marker line.
void writeJobBody(Out& out, const Job& j, Type type) {
    const auto common = [&] {
        for (Field f : {COMMENT, SOURCE, FROM_NAME, TO_NAME, SUBJECT}) out.line(j.text(f));
    };
    out.address(j.v[FROM_ADDRESS].address);
    out.address(j.v[TO_ADDRESS].address);
    switch (type) {
    case KILL:
    case MOVE:
        out.number(j.number(PRIORITY));
        common();
        if (type == MOVE) out.line(j.text(DESTINATION));
        break;
    case COPY:
        for (Field f : {DESTINATION_KIND, PRIORITY, UNRECEIVED_ONLY, SET_RECEIVED}) out.number(j.number(f));
        common();
        out.line(j.text(DESTINATION));
        break;
    case FORWARD:
        for (Field f : {UNRECEIVED_ONLY, SET_RECEIVED, DIRECT_FORWARD}) out.number(j.number(f));
        out.address(j.v[FORWARD_TO_ADDRESS].address);
        // Forward puts the forward-to address between its first three numbers and its other six;
        // Reject writes the same six numbers with no address before them.
        for (Field f : {KILL_SENT, CRASH, HOLD, IS_PRIVATE, PRIORITY, TEXT_ON_TOP}) out.number(j.number(f));
        common();
        out.line(j.text(DESTINATION));
        out.line(j.text(FORWARD_TO_NAME));
        out.line(j.text(APPEND_TEXT));
        out.line(FORWARD_TEXT_MARKER);
        break;
    case REJECT:
        for (Field f : {KILL_SENT, CRASH, HOLD, IS_PRIVATE, PRIORITY, TEXT_ON_TOP}) out.number(j.number(f));
        common();
        out.line(j.text(DESTINATION));
        out.line(j.text(APPEND_TEXT));
        out.line(REJECT_TEXT_MARKER);
        break;
    // TYPES is only the count and has no layout; the case keeps the switch complete.
    case TYPES: break;
    }
}

// Every job type writes its exceptions with this one layout: two addresses, the two sysop flags as
// numbers, then three texts.
void writeExceptionBody(Out& out, const Record& e) {
    out.address(e.v[FROM_ADDRESS].address);
    out.address(e.v[TO_ADDRESS].address);
    out.number(e.number(FROM_SYSOP));
    out.number(e.number(TO_SYSOP));
    for (Field f : {FROM_NAME, TO_NAME, SUBJECT}) out.line(e.text(f));
}

// `kind` goes into the file as a single raw byte. Only kinds 0 to 3 have a radio button, so a kind
// such as 7 is shown with no button checked and is still written back unchanged.
struct Group {
    int id = 0;
    Bytes name;
    std::uint8_t kind = 0;
    std::vector<Bytes> members;
};

// `current` indexes the current job; it equals jobs.size() when the end entry is current, as it is
// after a save.
struct JobList {
    std::vector<Job> jobs;
    Job end;
    std::size_t current = 0;  // jobs.size(): the end entry

    // Any index at or past jobs.size() gives the end entry, so callers pass jobs.size() to reach
    // it.
    Job& record(std::size_t index) { return index < jobs.size() ? jobs[index] : end; }
    // The identities in line order; `withEnd` adds the end entry's identity as the last line, as
    // the job combos show it.
    std::vector<int> ids(bool withEnd) const {
        std::vector<int> ids;
        for (const Job& job : jobs) ids.push_back(job.id);
        if (withEnd) ids.push_back(end.id);
        return ids;
    }
    // The line of the record `id` (jobs.size() for the end entry); -1 when none has it.
    long lineOf(int id) const {
        // The end entry's identity is always the last entry, so its line comes out as jobs.size().
        const std::vector<int> all = ids(true);
        const auto at = std::find(all.begin(), all.end(), id);
        return at == all.end() ? -1 : static_cast<long>(at - all.begin());
    }
};

// What a file holds: the configuration's texts, groups and jobs.
struct Configuration {
    // The three texts are stored whole; the System page shows and edits only their first line.
    Bytes sysopName, squishCfgPath, logFile;
    std::vector<Group> groups;
    // Only the identity of this entry counts: it stands for the real group list's end entry and
    // passes to the next group that is saved or loaded.
    Group groupEnd;
    // Equals groups.size() while no group line is current.
    std::size_t groupCurrent = 0;
    JobList lists[TYPES];
};

// Writes the magic, the System texts, every group (name, kind byte, members, then a marker line),
// and then every job type in Type order, each job followed by its exceptions. End entries and the
// current positions are never written.
Bytes fileBytes(const Configuration& c) {
    Out out;
    out.bytes = CURRENT_MAGIC_BYTES;
    out.line(c.sysopName);
    out.line(c.squishCfgPath);
    out.tag(TAG_LOG_FILE);
    out.line(c.logFile);
    for (const Group& g : c.groups) {
        out.tag(TAG_AREA_GROUP);
        out.line(g.name);
        // The kind is written raw as one byte, not through Out::number.
        out.bytes += static_cast<char>(g.kind);
        for (const Bytes& member : g.members) out.line(member);
        out.line(MEMBER_LIST_MARKER);
    }
    for (int type = 0; type < TYPES; ++type) {
        for (const Job& j : c.lists[type].jobs) {
            out.tag(JOB_TAGS[type]);
            writeJobBody(out, j, static_cast<Type>(type));
            for (const Record& e : j.exceptions) {
                out.tag(JOB_TAGS[type] + 1);
                writeExceptionBody(out, e);
            }
        }
    }
    return out.bytes;
}

// ---- What the controls show ---------------------------------------------------------

// A one-line entry shows a text up to its first line break.
Bytes firstLine(const Bytes& text) { return text.substr(0, text.find_first_of("\r\n")); }

// A multi-line edit gives its lines back separated by CR LF.
Bytes multiLineText(const Bytes& text) {
    Bytes lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips the CR of a pair so that the pair yields one line break, not two.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines += text[i] == '\r' || text[i] == '\n' ? Bytes("\r\n") : Bytes(1, text[i]);
    }
    return lines;
}

// The keys the sysop types, and the bytes each brings in code page 437 and in a file name.
struct Key {
    const char* typed;
    const char* codePage;
    const char* fileName;
};
// `typed` is what typeInto sends; `codePage` is what a text field stores and `fileName` what a
// file-name field stores. The fourth key is the one key whose three forms differ, so it shows
// whether the right encoding was used.
const Key KEYS[] = {{"x", "x", "x"}, {"Q", "Q", "Q"}, {"7", "7", "7"}, {"\u00e9", "\x82", "\xC3\xA9"}, {" ", " ", " "}};

// The priority after a step up or down from `shown`; none when the step does nothing.
std::optional<std::int32_t> spun(std::int32_t shown, bool up) {
    if (up) {
        if (shown < 9) return std::max(shown + 1, 1);
        return std::nullopt;
    }
    if (shown > 1) return std::min(shown - 1, 9);
    return std::nullopt;
}

// The text of one line in the exception list. A wildcard name with a wildcard zone leaves its part
// out. The exception holding only the from-name "A" gives "FROM: A, * | "; Ann at 1:2/3.4 with
// FROM_SYSOP 2 gives "FROM >SYSOP< | TO: Ann, 1:2/3.4 | ". The subject comes last, with no
// separator after it.
Bytes exceptionLine(const Record& e) {
    Bytes line;
    if (e.text(FROM_NAME) != "*" || e.v[FROM_ADDRESS].address.zone != -1)
        line += "FROM: " + e.text(FROM_NAME) + ", " + shownAddress(e.v[FROM_ADDRESS].address) + " | ";
    if (e.number(FROM_SYSOP) != 0) line += "FROM >SYSOP< | ";
    if (e.text(TO_NAME) != "*" || e.v[TO_ADDRESS].address.zone != -1)
        line += "TO: " + e.text(TO_NAME) + ", " + shownAddress(e.v[TO_ADDRESS].address) + " | ";
    if (e.number(TO_SYSOP) != 0) line += "TO >SYSOP< | ";
    if (e.text(SUBJECT) != "*") line += "SUBJ.: " + e.text(SUBJECT);
    return line;
}

// ---- The pages' controls ---------------------------------------------------------

enum class Kind { text, fileName, address, flag, priority, area, kind };

struct Control {
    unsigned long id;
    Field field;
    Kind kind;
};

// `window` is the page's canvas and `jobCombo` its job selector. Insert, copy, remove and save are
// in the order of ModelPages::Command, which actOnJobPage relies on when it indexes the buttons by
// step kind.
struct JobPageIds {
    Type type;
    unsigned long window, jobCombo, insert, copy, remove, save;
    std::vector<Control> controls;
};

const JobPageIds MOVE_IDS = {MOVE,
                             1003,
                             5101,
                             5126,
                             101,
                             5127,
                             5128,
                             {{5124, COMMENT, Kind::text},
                              {5105, FROM_NAME, Kind::text},
                              {5111, TO_NAME, Kind::text},
                              {5114, SUBJECT, Kind::text},
                              {5108, FROM_ADDRESS, Kind::address},
                              {5112, TO_ADDRESS, Kind::address},
                              {5103, PRIORITY, Kind::priority},
                              {5116, DESTINATION, Kind::area},
                              {5106, SOURCE, Kind::area}}};
const JobPageIds FORWARD_IDS = {FORWARD,
                                1005,
                                6101,
                                6126,
                                6144,
                                6127,
                                6128,
                                {{6141, COMMENT, Kind::text},
                                 {6105, FROM_NAME, Kind::text},
                                 {6111, TO_NAME, Kind::text},
                                 {6114, SUBJECT, Kind::text},
                                 {6108, FROM_ADDRESS, Kind::address},
                                 {6112, TO_ADDRESS, Kind::address},
                                 {6129, FORWARD_TO_NAME, Kind::text},
                                 {6132, FORWARD_TO_ADDRESS, Kind::address},
                                 {6124, KILL_SENT, Kind::flag},
                                 {6134, CRASH, Kind::flag},
                                 {6135, HOLD, Kind::flag},
                                 {6137, IS_PRIVATE, Kind::flag},
                                 {6103, PRIORITY, Kind::priority},
                                 {6142, UNRECEIVED_ONLY, Kind::flag},
                                 {6143, SET_RECEIVED, Kind::flag},
                                 {6145, DIRECT_FORWARD, Kind::flag},
                                 {6123, DESTINATION, Kind::area},
                                 {6106, SOURCE, Kind::area}}};
// Two controls of the Copy page edit DESTINATION. Only the one that "Copy to file" enables is
// stored, and checkJobPage checks that exactly that one is enabled.
constexpr unsigned long COPY_TO_FILE = 8117, FILE_NAME = 8118, COPY_DESTINATION = 8116;
const JobPageIds COPY_IDS = {COPY,
                             1011,
                             8101,
                             8126,
                             8134,
                             8127,
                             8128,
                             {{8124, COMMENT, Kind::text},
                              {8105, FROM_NAME, Kind::text},
                              {8111, TO_NAME, Kind::text},
                              {8114, SUBJECT, Kind::text},
                              {8108, FROM_ADDRESS, Kind::address},
                              {8112, TO_ADDRESS, Kind::address},
                              {8103, PRIORITY, Kind::priority},
                              {8132, UNRECEIVED_ONLY, Kind::flag},
                              {8133, SET_RECEIVED, Kind::flag},
                              {COPY_TO_FILE, DESTINATION_KIND, Kind::kind},
                              {FILE_NAME, DESTINATION, Kind::fileName},
                              {COPY_DESTINATION, DESTINATION, Kind::area},
                              {8106, SOURCE, Kind::area}}};

// Control and canvas identities of the System, Area Groups, Forward text and Move exceptions
// pages.
enum : unsigned long {
    SYSOP_NAME_ENTRY = 3102,
    SQUISH_CFG_PATH_ENTRY = 3103,
    LOG_FILE_ENTRY = 3104,
    GROUPS_WINDOW = 1002,
    GROUP_COMBO = 4114,
    AVAILABLE_LIST = 4115,
    ADD_BUTTON = 4106,
    DEL_BUTTON = 4116,
    SELECTED_LIST = 4108,
    FIRST_KIND = 4117,
    GROUP_SAVE = 4111,
    GROUP_DELETE = 4101,
    TEXT_WINDOW = 1006,
    TEXT_SELECTOR = 1029,
    ON_TOP_BUTTON = 1059,
    AT_END_BUTTON = 1069,
    TEXT_ENTRY = 1039,
    TEXT_SAVE = 1079,
    EXCEPTIONS_WINDOW = 1004,
    EXCEPTIONS_SELECTOR = 101,
    EXCEPTION_LIST = 115,
    EXCEPTION_INSERT = 118,
    EXCEPTION_COPY = 122,
    EXCEPTION_DELETE = 119,
    EXCEPTION_SAVE = 120,
};
// The controls of the Move exceptions page. Its two flags are the sysop boxes, which
// actOnExceptionsPage refuses to check while a name, address or subject is set.
const Control EXCEPTION_CONTROLS[] = {
    {105, FROM_NAME, Kind::text},       {111, TO_NAME, Kind::text},       {114, SUBJECT, Kind::text},
    {108, FROM_ADDRESS, Kind::address}, {112, TO_ADDRESS, Kind::address}, {103, FROM_SYSOP, Kind::flag},
    {106, TO_SYSOP, Kind::flag},
};

// Notebook page indexes as turnTo and pageHandle take them.
enum Page {
    SYSTEM_PAGE = 0,
    GROUPS_PAGE = 1,
    MOVE_PAGE = 2,
    EXCEPTIONS_PAGE = 3,
    FORWARD_PAGE = 4,
    TEXT_PAGE = 5,
    COPY_PAGE = 10
};
// The pages a turn can choose from. Any other notebook page is never visited.
const Page PAGES[] = {SYSTEM_PAGE, GROUPS_PAGE, MOVE_PAGE, EXCEPTIONS_PAGE, FORWARD_PAGE, TEXT_PAGE, COPY_PAGE};

// A null result tells callers that the page is no job page and must be handled by its own branch.
const JobPageIds* jobPageIds(Page page) {
    switch (page) {
    case MOVE_PAGE: return &MOVE_IDS;
    case FORWARD_PAGE: return &FORWARD_IDS;
    case COPY_PAGE: return &COPY_IDS;
    default: return nullptr;
    }
}

// The comment an Insert gives a new job.
const std::string INSERTED = "> INSERTED ENTRY <";
// The last line of every job combo, standing for the end entry.
const std::string JOB_NEW_ENTRY = "> NEW ENTRY <";
// The last line of every exception list; unlike JOB_NEW_ENTRY it starts with a space.
const std::string EXCEPTION_NEW_ENTRY = " > NEW ENTRY <";
// The only line of a job selector while its list has no job.
const std::string NO_ENTRY = "! NO ENTRY !";

// ---- The windows as the model sees them -----------------------------------------------

// An area combo: the texts offered, its lines (perhaps with a stored text's
// own line behind them) and the text shown.
struct AreaComboView {
    std::vector<Bytes> offered, lines;
    Bytes shown;

    // Offering new texts clears the shown text; callers show a text again when they need one.
    void offer(const std::vector<Bytes>& texts) {
        offered = lines = texts;
        shown.clear();
    }
    // A stored source "GONE" that is not among the offered texts adds a line "GONE" after them. An
    // empty text shows nothing and adds no line.
    void show(const Bytes& text) {
        lines = offered;
        shown = text;
        if (!text.empty() && std::find(lines.begin(), lines.end(), text) == lines.end()) lines.push_back(text);
    }
};

// The sysop's pending edits, by control, and what they show.
using Pending = std::map<unsigned long, Value>;

// `shownId` is the identity of the job on screen, the end entry included. `combos` keeps one view
// for each area control of the page.
struct JobView {
    int shownId = 0;
    Pending pending;
    std::map<unsigned long, AreaComboView> combos;
};

// The lines of a job selector: the records they stand for and their texts.
struct SelectorLines {
    std::vector<int> ids;
    std::vector<Bytes> texts;
    bool noEntry = false;
};

struct TextView {
    SelectorLines lines;
    int shownId = 0;
    Pending pending;  // TEXT_ENTRY, ON_TOP_BUTTON
};

// `jobId` names the Move job chosen in the selector, and `exceptionId` the exception shown, which
// may be that job's exception end entry.
struct ExceptionsView {
    SelectorLines lines;
    int jobId = 0;
    int exceptionId = 0;
    Pending pending;
};

// `typed` counts only while groupId is 0. checkedKind -1 means no kind button is checked. The two
// Edited flags keep another window's Save from overwriting this window's unsaved member list or
// kind.
struct GroupsView {
    int groupId = 0;  // 0: no line selected
    Bytes typed;
    std::vector<Bytes> members;
    bool membersEdited = false;
    int checkedKind = -1;
    bool kindEdited = false;
};

// Holds the state of every page of one window; only `page` is on screen, and the other views stay
// as they were until that page is turned to again.
struct WindowView {
    IFrameWindow* frame = nullptr;
    Page page = SYSTEM_PAGE;
    JobView jobs[TYPES];
    TextView text;
    ExceptionsView exceptions;
    GroupsView groups;
};

// ---- The model ----------------------------------------------------------------------------

class Model {
public:
    // The configuration as the real program should hold it.
    Configuration c;
    // Mirrors the real AreaList: the tags read from squish.cfg, in file order.
    std::vector<Bytes> areaTags;
    // The full squish.cfg path that was read last; empty when none was read.
    Bytes loadedSquishCfg;
    // The only directory whose squish.cfg readAreaTags accepts; `usableTags` are the tags that
    // file brings.
    Bytes usableDirectory;  // with its closing backslash
    std::vector<Bytes> usableTags;
    bool modified = false;
    std::string fileName;
    // What each file holds on disk, as the model wrote it or as it was last saved.
    std::map<std::string, Configuration> files;
    // Whether a selector or area combo has been filled since the flags were last cleared. The
    // flags are shared by all windows, and New, Open and opening a window clear every one of them.
    bool textSelectorFilled = false, exceptionsSelectorFilled = false, groupComboFilled = false;
    bool sourceFilled[TYPES] = {}, destinationFilled[TYPES] = {};
    std::vector<WindowView> windows;

    // The end entries take the first identities, before any job or group exists.
    Model() {
        for (int type = 0; type < TYPES; ++type) c.lists[type].end = newJob(static_cast<Type>(type));
        c.groupEnd.id = nextId++;
    }

    // Each job gets its own exception end entry with a fresh identity.
    Job newJob(Type type) {
        Job job;
        job.id = nextId++;
        jobDefaults(job, type);
        job.exceptionEnd = newException();
        return job;
    }
    Record newException() {
        Record e;
        e.id = nextId++;
        exceptionDefaults(e);
        return e;
    }
    // The copy keeps every field and exception value but takes new identities for itself, for each
    // exception and for its exception end entry.
    Job copyOf(const Job& source) {
        Job copy = source;
        copy.id = nextId++;
        for (Record& e : copy.exceptions) e.id = nextId++;
        copy.exceptionEnd.id = nextId++;
        return copy;
    }

    // The texts offered by a Source combo: the area tags, then each group in brackets, such as
    // "[G1]".
    std::vector<Bytes> sourceTexts() const {
        std::vector<Bytes> texts = areaTags;
        for (const Group& g : c.groups) texts.push_back("[" + g.name + "]");
        return texts;
    }

    void clearFlags() {
        textSelectorFilled = exceptionsSelectorFilled = groupComboFilled = false;
        for (int type = 0; type < TYPES; ++type) sourceFilled[type] = destinationFilled[type] = false;
    }

    // "C:\\X" becomes "C:\\X\\", a path already ending in a backslash stays as it is, and an empty
    // path becomes a single backslash.
    static Bytes directory(const Bytes& path) { return !path.empty() && path.back() == '\\' ? path : path + "\\"; }

    // Reads squish.cfg of `path` unless it is the one read; false when it is no usable one.
    bool readAreaTags(const Bytes& path) {
        const Bytes full = directory(path) + "squish.cfg";
        if (full == loadedSquishCfg) return true;
        if (directory(path) != usableDirectory) return false;
        areaTags.insert(areaTags.end(), usableTags.begin(), usableTags.end());
        loadedSquishCfg = full;
        return true;
    }

    // Empties the lists and the area tags but keeps the three System texts and every end entry
    // with its identity.
    void clearConfiguration() {
        for (JobList& list : c.lists) {
            list.jobs.clear();
            list.current = 0;
        }
        c.groups.clear();
        c.groupCurrent = 0;
        areaTags.clear();
        loadedSquishCfg.clear();
    }

    // Each loaded record takes the identity of the end entry it fills, and the end entry gets a
    // fresh one, as the real lists fill their end entries. After loading, the last loaded record
    // of each list and the last group are current; an empty list keeps current 0, its end entry.
    void load(const Configuration& file) {
        clearConfiguration();
        c.sysopName = file.sysopName;
        c.squishCfgPath = file.squishCfgPath;
        c.logFile = file.logFile;
        for (const Group& stored : file.groups) {
            Group g = stored;
            // The first group loaded takes over the group end's identity.
            g.id = c.groupEnd.id;  // the end entry is filled, keeping its identity
            c.groupEnd.id = nextId++;
            c.groups.push_back(g);
            c.groupCurrent = c.groups.size() - 1;
        }
        for (int type = 0; type < TYPES; ++type) {
            JobList& list = c.lists[type];
            for (const Job& stored : file.lists[type].jobs) {
                Job job = stored;
                job.id = list.end.id;
                // After loading, the model holds the appended text without LF bytes, so "a\r\nb"
                // in the file is held as "a\rb".
                job.text(APPEND_TEXT)
                    .erase(std::remove(job.text(APPEND_TEXT).begin(), job.text(APPEND_TEXT).end(), '\n'),
                           job.text(APPEND_TEXT).end());
                // The job takes over the end entry's exception end; each stored exception then
                // takes that end's identity, and a fresh end is made for the next one.
                job.exceptionEnd = list.end.exceptionEnd;
                for (Record& e : job.exceptions) {
                    e.id = job.exceptionEnd.id;
                    job.exceptionEnd = newException();
                }
                list.end = newJob(static_cast<Type>(type));
                list.jobs.push_back(job);
                list.current = list.jobs.size() - 1;
            }
        }
        modified = false;
        // The result is not used: file B's path reads no tags and leaves areaTags empty.
        readAreaTags(c.squishCfgPath);
    }

    // Stores a copy under the current name and puts every list, the groups included, on its end
    // entry.
    void save() {
        files[fileName] = c;
        for (JobList& list : c.lists) list.current = list.jobs.size();
        c.groupCurrent = c.groups.size();
        modified = false;
    }

    // Starts at 1 so that 0 stays free to mean no group selected; every record, end entries
    // included, takes the next number.
    int nextId = 1;
};

// ---- The steps as the model sees them -------------------------------------------------------

// Each operation does to the model and to the views what the sysop's step
// does on the real windows.
class ModelPages {
public:
    explicit ModelPages(Model& model) : m(model) {}

    // -- job pages
    static Value shownValue(const JobView& v, const Control& control, const Job& job) {
        if (const auto at = v.pending.find(control.id); at != v.pending.end()) return at->second;
        const Value& stored = job.v[control.field];
        Value shown;
        switch (control.kind) {
        case Kind::text:
        case Kind::fileName: shown.text = firstLine(stored.text); break;
        case Kind::address: shown.text = shownAddress(stored.address); break;
        case Kind::flag: shown.number = stored.number != 0; break;
        case Kind::priority: shown.number = stored.number; break;
        case Kind::area: shown.text = v.combos.at(control.id).shown; break;
        case Kind::kind: shown.number = stored.number == DESTINATION_FILE; break;
        }
        return shown;
    }

    // When shownId is no longer in the list, lineOf's -1 becomes a huge index and record answers
    // with the end entry.
    Job& shownJob(const JobView& v, Type type) {
        JobList& list = m.c.lists[type];
        return list.record(static_cast<std::size_t>(list.lineOf(v.shownId)));
    }

    // Source combos offer sourceTexts and destination combos the area tags. A combo is offered
    // again when its type's shared flag is cleared or its texts changed. A pending choice keeps
    // its shown text; an unedited combo gets its text afterwards from showUnedited.
    void offerAreas(JobView& v, const JobPageIds& ids) {
        for (const Control& control : ids.controls) {
            if (control.kind != Kind::area) continue;
            const bool source = control.field == SOURCE;
            bool& filled = source ? m.sourceFilled[ids.type] : m.destinationFilled[ids.type];
            const std::vector<Bytes> texts = source ? m.sourceTexts() : m.areaTags;
            AreaComboView& combo = v.combos[control.id];
            if (!filled || combo.offered != texts) {
                const Bytes shown = combo.shown;
                combo.offer(texts);
                if (v.pending.count(control.id)) combo.show(shown);
            }
            filled = true;
        }
    }

    // Area combos without a pending edit show the job's stored text, which adds that text as a
    // line when it is not offered.
    void showUnedited(JobView& v, const JobPageIds& ids, const Job& job) {
        for (const Control& control : ids.controls)
            if (control.kind == Kind::area && !v.pending.count(control.id))
                v.combos[control.id].show(job.text(control.field));
    }

    // Choosing a line discards every pending edit of the page and makes that line the list's
    // current one.
    void loadJob(JobView& v, const JobPageIds& ids, std::size_t line) {
        JobList& list = m.c.lists[ids.type];
        list.current = line;
        v.shownId = list.record(line).id;
        v.pending.clear();
        showUnedited(v, ids, list.record(line));
    }

    // Used when a page comes to the top and after New or Open: it shows the list's current job,
    // whatever job the page showed before.
    void refreshJobPage(JobView& v, const JobPageIds& ids) {
        offerAreas(v, ids);
        loadJob(v, ids, m.c.lists[ids.type].current);
    }

    // Another window changed something. A page whose job still exists keeps that job and its
    // pending edits and updates only its unedited combos; a page whose job is gone shows the
    // current job.
    void followJobPage(JobView& v, const JobPageIds& ids) {
        offerAreas(v, ids);
        const long line = m.c.lists[ids.type].lineOf(v.shownId);
        if (line < 0) return refreshJobPage(v, ids);
        showUnedited(v, ids, m.c.lists[ids.type].record(static_cast<std::size_t>(line)));
    }

    // The kind box's shown value, pending or stored, is read first because it decides which Copy
    // destination control counts. With the box shown checked, a FILE_NAME edit is stored and a
    // COPY_DESTINATION edit is dropped.
    void storeJob(const JobView& v, const JobPageIds& ids, Job& job) {
        bool toFile = false;
        for (const Control& control : ids.controls)
            if (control.kind == Kind::kind) toFile = shownValue(v, control, job).number != 0;
        for (const Control& control : ids.controls) {
            const auto at = v.pending.find(control.id);
            if (at == v.pending.end()) continue;
            if (ids.type == COPY && control.field == DESTINATION && (control.id == FILE_NAME) != toFile)
                continue;  // the destination control that "Copy to file" does not enable
            Value& stored = job.v[control.field];
            switch (control.kind) {
            case Kind::text:
            case Kind::fileName:
            case Kind::area: stored.text = at->second.text; break;
            case Kind::address: stored.address = at->second.address; break;
            case Kind::flag:
            case Kind::priority: stored.number = at->second.number; break;
            // Only the box's state is stored: checked gives DESTINATION_FILE, unchecked
            // DESTINATION_AREA, so a loaded kind 3 or 4 is written back only when the box was
            // clicked.
            case Kind::kind: stored.number = at->second.number ? DESTINATION_FILE : DESTINATION_AREA; break;
            }
        }
    }

    // The Forward list feeds the text page's selector and the Move list feeds the exceptions
    // page's selector, so a change to either list makes its selector fill again.
    void clearSelectorFlags(Type type) {
        if (type == FORWARD) m.textSelectorFilled = false;
        if (type == MOVE) m.exceptionsSelectorFilled = false;
    }

    enum Command { INSERT, COPY_COMMAND, DELETE, SAVE };

    // False when the command does nothing, not even tell the other windows.
    bool jobCommand(JobView& v, const JobPageIds& ids, Command command) {
        JobList& list = m.c.lists[ids.type];
        const std::size_t line = static_cast<std::size_t>(list.lineOf(v.shownId));
        list.current = line;
        const bool onEnd = line == list.jobs.size();
        switch (command) {
        case INSERT: {
            Job job = m.newJob(ids.type);
            job.text(COMMENT) = INSERTED;
            list.jobs.insert(list.jobs.begin() + static_cast<long>(line), job);
            break;
        }
        case COPY_COMMAND:
            // Copy and Delete on the end entry do nothing, so the other windows are not told.
            if (onEnd) return false;
            list.jobs.insert(list.jobs.begin() + static_cast<long>(line), m.copyOf(list.jobs[line]));
            break;
        case DELETE:
            if (onEnd) return false;
            list.jobs.erase(list.jobs.begin() + static_cast<long>(line));
            break;
        case SAVE:
            storeJob(v, ids, list.record(line));
            m.modified = true;
            // Saving the end entry turns it into a job that keeps its identity, and a fresh end
            // entry follows it; the page goes on showing the saved job.
            if (onEnd) {
                list.jobs.push_back(list.end);
                list.end = m.newJob(ids.type);
                clearSelectorFlags(ids.type);
            }
            loadJob(v, ids, line);
            return true;
        }
        clearSelectorFlags(ids.type);
        offerAreas(v, ids);
        loadJob(v, ids, line);
        return true;
    }

    // -- the job selectors of the text and exceptions pages
    // Refreshes the lines; false, showing "! NO ENTRY !", while the list has no job.
    bool refreshSelector(SelectorLines& lines, bool& filled, JobList& list) {
        if (list.jobs.empty()) {
            lines = {{}, {NO_ENTRY}, true};
            list.current = 0;
            return false;
        }
        rebuildSelector(lines, filled, list);
        if (list.current == list.jobs.size()) list.current = list.jobs.size() - 1;
        return true;
    }

    // Lines are filled again only when unfilled, when showing NO_ENTRY, or when the jobs'
    // identities changed. A changed comment alone leaves the old line text, and the texts are the
    // whole comments, not their first lines.
    void rebuildSelector(SelectorLines& lines, bool& filled, const JobList& list) {
        if (!filled || lines.noEntry || lines.ids != list.ids(false)) {
            lines.ids = list.ids(false);
            lines.texts.clear();
            for (const Job& job : list.jobs) lines.texts.push_back(job.text(COMMENT));
        }
        lines.noEntry = false;
        filled = true;
    }

    // -- the Forward text page
    void refreshTextPage(TextView& v) {
        JobList& list = m.c.lists[FORWARD];
        refreshSelector(v.lines, m.textSelectorFilled, list);
        v.shownId = list.record(list.current).id;
        v.pending.clear();
    }

    // The page is filled afresh when it showed NO_ENTRY, when its job is gone, or when it points
    // at the end entry; otherwise it keeps its job and its pending edits.
    void followTextPage(TextView& v) {
        JobList& list = m.c.lists[FORWARD];
        const long line = list.lineOf(v.shownId);
        if (v.lines.noEntry || line < 0 || line == static_cast<long>(list.jobs.size())) return refreshTextPage(v);
        rebuildSelector(v.lines, m.textSelectorFilled, list);
    }

    // `line` is a job index, since the selector has no end entry line.
    void chooseText(TextView& v, std::size_t line) {
        JobList& list = m.c.lists[FORWARD];
        list.current = line;
        v.shownId = list.jobs[line].id;
        v.pending.clear();
    }

    // The entry shows the pending text when there is one, otherwise the stored text with every
    // line break as CR LF.
    Bytes shownText(const TextView& v) {
        if (const auto at = v.pending.find(TEXT_ENTRY); at != v.pending.end()) return at->second.text;
        return multiLineText(shownForwardJob(v).text(APPEND_TEXT));
    }
    bool shownOnTop(const TextView& v) {
        if (const auto at = v.pending.find(ON_TOP_BUTTON); at != v.pending.end()) return at->second.number != 0;
        return shownForwardJob(v).number(TEXT_ON_TOP) != 0;
    }
    Job& shownForwardJob(const TextView& v) {
        JobList& list = m.c.lists[FORWARD];
        return list.record(static_cast<std::size_t>(list.lineOf(v.shownId)));
    }

    // The shown job must be a real job; only a pending text or a pending position is stored.
    void saveText(TextView& v) {
        JobList& list = m.c.lists[FORWARD];
        list.current = static_cast<std::size_t>(list.lineOf(v.shownId));
        Job& job = list.jobs[list.current];
        if (const auto at = v.pending.find(TEXT_ENTRY); at != v.pending.end()) job.text(APPEND_TEXT) = at->second.text;
        if (const auto at = v.pending.find(ON_TOP_BUTTON); at != v.pending.end())
            job.number(TEXT_ON_TOP) = at->second.number;
        m.modified = true;
        v.pending.clear();
    }

    // -- the Move exceptions page
    Job& exceptionsJob(const ExceptionsView& v) {
        JobList& list = m.c.lists[MOVE];
        return list.record(static_cast<std::size_t>(list.lineOf(v.jobId)));
    }
    static std::vector<int> exceptionIds(const Job& job) {
        std::vector<int> ids;
        for (const Record& e : job.exceptions) ids.push_back(e.id);
        ids.push_back(job.exceptionEnd.id);
        return ids;
    }
    // The line of exception `id` in `job`'s list, counting the end entry as the last line; -1 when
    // no line has it.
    static long exceptionLine(const Job& job, int id) {
        const std::vector<int> ids = exceptionIds(job);
        const auto at = std::find(ids.begin(), ids.end(), id);
        return at == ids.end() ? -1 : static_cast<long>(at - ids.begin());
    }
    static Record& exceptionOn(Job& job, std::size_t line) {
        return line < job.exceptions.size() ? job.exceptions[line] : job.exceptionEnd;
    }
    Record& shownException(ExceptionsView& v) {
        Job& job = exceptionsJob(v);
        return exceptionOn(job, static_cast<std::size_t>(exceptionLine(job, v.exceptionId)));
    }

    // Choosing also makes the shown job the current Move job, and discards the pending edits.
    void chooseException(ExceptionsView& v, std::size_t line) {
        JobList& list = m.c.lists[MOVE];
        list.current = static_cast<std::size_t>(list.lineOf(v.jobId));
        v.exceptionId = exceptionOn(exceptionsJob(v), line).id;
        v.pending.clear();
    }

    // A newly chosen job shows its first exception, which is its end entry when it has none.
    void chooseExceptionsJob(ExceptionsView& v, std::size_t line) {
        JobList& list = m.c.lists[MOVE];
        list.current = line;
        v.jobId = list.record(line).id;
        chooseException(v, 0);
    }

    // With no Move job, current is 0 and the page stands on the list's end entry and that entry's
    // exception end.
    void refreshExceptionsPage(ExceptionsView& v) {
        JobList& list = m.c.lists[MOVE];
        refreshSelector(v.lines, m.exceptionsSelectorFilled, list);
        chooseExceptionsJob(v, list.current);
    }

    // Like followTextPage, with one more rule: when the shown exception is gone from a job that
    // still exists, the page shows that job's first exception.
    void followExceptionsPage(ExceptionsView& v) {
        JobList& list = m.c.lists[MOVE];
        const long line = list.lineOf(v.jobId);
        if (v.lines.noEntry || line < 0 || line == static_cast<long>(list.jobs.size())) return refreshExceptionsPage(v);
        rebuildSelector(v.lines, m.exceptionsSelectorFilled, list);
        if (exceptionLine(exceptionsJob(v), v.exceptionId) < 0) {
            list.current = static_cast<std::size_t>(line);
            chooseException(v, 0);
        }
    }

    Value shownExceptionValue(const ExceptionsView& v, const Control& control, const Record& e) {
        if (const auto at = v.pending.find(control.id); at != v.pending.end()) return at->second;
        Value shown;
        if (control.kind == Kind::text) shown.text = firstLine(e.text(control.field));
        if (control.kind == Kind::address) shown.text = shownAddress(e.v[control.field].address);
        if (control.kind == Kind::flag) shown.number = e.number(control.field) != 0;
        return shown;
    }

    // Insert, Copy and Delete work on the shown line as jobCommand does and then show that line.
    // Save stores the pending fields; on the end entry it appends that entry, which keeps its
    // identity, so the page still shows the saved exception. Only Save marks the configuration
    // modified.
    void exceptionCommand(ExceptionsView& v, Command command) {
        JobList& list = m.c.lists[MOVE];
        list.current = static_cast<std::size_t>(list.lineOf(v.jobId));
        Job& job = exceptionsJob(v);
        const std::size_t line = static_cast<std::size_t>(exceptionLine(job, v.exceptionId));
        const bool onEnd = line == job.exceptions.size();
        switch (command) {
        case INSERT: job.exceptions.insert(job.exceptions.begin() + static_cast<long>(line), m.newException()); break;
        case COPY_COMMAND:
            if (onEnd) return;
            {
                Record copy = job.exceptions[line];
                copy.id = m.nextId++;
                job.exceptions.insert(job.exceptions.begin() + static_cast<long>(line), copy);
            }
            break;
        case DELETE:
            if (onEnd) return;
            job.exceptions.erase(job.exceptions.begin() + static_cast<long>(line));
            break;
        case SAVE: {
            Record& e = exceptionOn(job, line);
            for (const Control& control : EXCEPTION_CONTROLS) {
                const auto at = v.pending.find(control.id);
                if (at == v.pending.end()) continue;
                if (control.kind == Kind::text) e.text(control.field) = at->second.text;
                if (control.kind == Kind::address) e.v[control.field].address = at->second.address;
                if (control.kind == Kind::flag) e.number(control.field) = at->second.number;
            }
            m.modified = true;
            if (onEnd) {
                job.exceptions.push_back(job.exceptionEnd);
                job.exceptionEnd = m.newException();
            }
            v.pending.clear();
            return;
        }
        }
        chooseException(v, line);
    }

    // -- the Area Groups page
    long groupLine(int id) const {
        for (std::size_t i = 0; i < m.c.groups.size(); ++i)
            if (m.c.groups[i].id == id) return static_cast<long>(i);
        return -1;
    }

    // A kind above 3, such as 7, shows no checked button. Showing a group discards typed text and
    // the member and kind edits.
    void showGroup(GroupsView& v, std::size_t line) {
        const Group& g = m.c.groups[line];
        m.c.groupCurrent = line;
        v.groupId = g.id;
        v.typed.clear();
        v.members = g.members;
        v.checkedKind = g.kind < 4 ? g.kind : -1;
        v.membersEdited = v.kindEdited = false;
    }

    // Leaves checkedKind as it was.
    void showNoGroup(GroupsView& v) {
        m.c.groupCurrent = m.c.groups.size();
        v.groupId = 0;
        v.typed.clear();
        v.members.clear();
        v.membersEdited = v.kindEdited = false;
    }

    // The first fill of the group combo shows the first group; after that the current group is
    // shown, or none when the current position is past the last group.
    void refreshGroupsPage(GroupsView& v) {
        if (!m.groupComboFilled) {
            m.groupComboFilled = true;
            if (!m.c.groups.empty()) return showGroup(v, 0);
        }
        if (m.c.groupCurrent == m.c.groups.size())
            showNoGroup(v);
        else
            showGroup(v, m.c.groupCurrent);
    }

    // A window that shows no group line, typed text included, stays as it is. Otherwise only the
    // member list and kind it has not edited follow the stored group.
    void followGroupsPage(GroupsView& v) {
        if (v.groupId == 0) return;
        const long line = groupLine(v.groupId);
        if (line < 0) return refreshGroupsPage(v);
        const Group& g = m.c.groups[static_cast<std::size_t>(line)];
        if (!v.membersEdited) v.members = g.members;
        if (!v.kindEdited) v.checkedKind = g.kind < 4 ? g.kind : -1;
    }

    Bytes groupComboText(const GroupsView& v) const {
        return v.groupId != 0 ? m.c.groups[static_cast<std::size_t>(groupLine(v.groupId))].name : v.typed;
    }

    // False when Save changes nothing and tells no window (no name).
    bool saveGroup(GroupsView& v) {
        m.modified = true;
        for (bool& filled : m.sourceFilled) filled = false;
        const Bytes name = groupComboText(v);
        if (name.empty()) return false;
        if (v.groupId == 0) {
            Group g{m.c.groupEnd.id, name, static_cast<std::uint8_t>(v.checkedKind >= 0 ? v.checkedKind : 0),
                    v.members};
            m.c.groupEnd.id = m.nextId++;
            m.c.groups.push_back(g);
            showGroup(v, m.c.groups.size() - 1);
        } else {
            const std::size_t line = static_cast<std::size_t>(groupLine(v.groupId));
            Group& g = m.c.groups[line];
            if (v.membersEdited) g.members = v.members;
            if (v.kindEdited && v.checkedKind >= 0) g.kind = static_cast<std::uint8_t>(v.checkedKind);
            showGroup(v, line);
        }
        return true;
    }

    void deleteGroup(GroupsView& v) {
        for (bool& filled : m.sourceFilled) filled = false;
        const std::size_t line = static_cast<std::size_t>(groupLine(v.groupId));
        const std::size_t after = line + 1 == m.c.groups.size() ? line - 1 : line;
        m.c.groups.erase(m.c.groups.begin() + static_cast<long>(line));
        if (m.c.groups.empty())
            showNoGroup(v);
        else
            showGroup(v, after);
    }

    // -- every page
    void refresh(WindowView& w) {
        if (const JobPageIds* ids = jobPageIds(w.page)) return refreshJobPage(w.jobs[ids->type], *ids);
        switch (w.page) {
        case TEXT_PAGE: return refreshTextPage(w.text);
        case EXCEPTIONS_PAGE: return refreshExceptionsPage(w.exceptions);
        case GROUPS_PAGE: return refreshGroupsPage(w.groups);
        default: return;
        }
    }

    void follow(WindowView& w) {
        if (const JobPageIds* ids = jobPageIds(w.page)) return followJobPage(w.jobs[ids->type], *ids);
        switch (w.page) {
        case TEXT_PAGE: return followTextPage(w.text);
        case EXCEPTIONS_PAGE: return followExceptionsPage(w.exceptions);
        case GROUPS_PAGE: return followGroupsPage(w.groups);
        default: return;
        }
    }

    // Refreshes the visible page of every window, after New and Open.
    void refreshTopPages() {
        for (WindowView& w : m.windows) refresh(w);
    }

    // The visible page of every window but `changer` follows, in the order the windows were opened.
    void followOthers(const WindowView& changer) {
        for (WindowView& w : m.windows)
            if (&w != &changer) follow(w);
    }

private:
    Model& m;
};

// ---- Steps -----------------------------------------------------------------------------

enum StepKind { NEW, OPEN, FILE_SAVE, TURN, CHOOSE, EDIT, INSERT, COPY_STEP, DELETE, SAVE, STEP_KINDS };
// The weights add up to 100, so each one is a per cent chance: an edit is 30 in 100 steps, New 2.
const int STEP_WEIGHTS[STEP_KINDS] = {2, 3, 3, 14, 18, 30, 5, 4, 5, 16};
const char* const STEP_NAMES[STEP_KINDS] = {"New",  "Open",   "File Save", "turn",   "choose",
                                            "edit", "Insert", "Copy",      "Delete", "Save"};

struct Step {
    StepKind kind;
    // `window` and the choice numbers `a` and `b` are reduced by modulo where they are used, so
    // one step replays the same way in any state that has the same counts.
    unsigned window, a, b;
};

std::string describe(const Step& step) {
    std::ostringstream out;
    out << STEP_NAMES[step.kind];
    // Steps that act on a window print their window; New and Open print only their choices; File
    // Save prints nothing more.
    if (step.kind >= TURN)
        out << " (window " << step.window << ", " << step.a << ", " << step.b << ")";
    else if (step.kind != FILE_SAVE)
        out << " (" << step.a << ", " << step.b << ")";
    return out.str();
}

// The same seed always gives the same steps. The draws of each step happen in a fixed order (kind,
// window, a, b), since braced initialisation is evaluated left to right.
std::vector<Step> randomSteps(std::uint32_t seed, std::size_t count) {
    std::mt19937 random(seed);
    std::discrete_distribution<int> kinds(std::begin(STEP_WEIGHTS), std::end(STEP_WEIGHTS));
    std::vector<Step> steps;
    for (std::size_t i = 0; i < count; ++i)
        steps.push_back({static_cast<StepKind>(kinds(random)), static_cast<unsigned>(random() % 3),
                         static_cast<unsigned>(random() % 1000), static_cast<unsigned>(random() % 1000)});
    return steps;
}

std::string str(const IString& text) { return text.str(); }

std::vector<Bytes> linesIn(const IComboBox& box) {
    std::vector<Bytes> lines;
    for (long i = 0; i < box.count(); ++i) lines.push_back(str(box.itemText(i)));
    return lines;
}

std::vector<Bytes> linesIn(const IListBox& list) {
    std::vector<Bytes> lines;
    for (long i = 0; i < list.count(); ++i) lines.push_back(str(list.itemText(i)));
    return lines;
}

// Printable ASCII other than the backslash stays as it is; every other byte is written as hex, so
// a CR shows as "\xd" and a backslash as "\x5c".
std::string quoted(const Bytes& text) {
    std::ostringstream out;
    out << '"';
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\')
            out << c;
        else
            out << "\\x" << std::hex << static_cast<int>(c) << std::dec;
    }
    return out.str() + '"';
}

// Where two files differ: the offset of the first byte that differs and the bytes around it.
std::string difference(const Bytes& real, const Bytes& expected) {
    std::size_t at = 0;
    while (at < real.size() && at < expected.size() && real[at] == expected[at]) ++at;
    const std::size_t from = at < 24 ? 0 : at - 24;
    return "differ at byte " + std::to_string(at) + " of " + std::to_string(real.size()) + ": " +
           quoted(real.substr(from, 64)) + ", the model " + quoted(expected.substr(from, 64));
}

std::string joined(const std::vector<Bytes>& texts) {
    std::string text = "{";
    for (const Bytes& t : texts) text += quoted(t) + " ";
    return text + "}";
}

// ---- The test ------------------------------------------------------------------------------

class RandomSequenceTest : public PageTest {
protected:
    // The usable directory ends in a backslash, as Model::readAreaTags expects. Its squish.cfg
    // brings the four tags that run gives the model as usableTags.
    void SetUp() override {
        PageTest::SetUp();
        usable = dir.path().string() + "\\";
        writeFileBytes(dir.file("squish.cfg"),
                       "NetArea NETMAIL net\nEchoArea ECHO.ONE one\nEchoArea ECHO.TWO two\n"
                       "EchoArea ECHO.\x84 four\n");
        fileA = dir.file("a.cfg");
        fileB = dir.file("b.cfg");
    }

    // The two files every sequence starts from: A names the usable squish.cfg,
    // B a directory without one; each stores sources that the other offers.
    Configuration initialFile(bool a) const {
        Configuration c;
        const auto job = [](Type type, std::vector<std::pair<Field, Value>> values, std::vector<Record> exceptions) {
            Job j;
            jobDefaults(j, type);
            for (auto& [field, value] : values) j.v[field] = value;
            j.exceptions = exceptions;
            exceptionDefaults(j.exceptionEnd);
            return j;
        };
        const auto text = [](Bytes t) { return Value{t, 0, {}}; };
        const auto number = [](std::int32_t n) { return Value{{}, n, {}}; };
        const auto address = [](int form) { return Value{{}, 0, ADDRESSES[form].stored}; };
        const auto exception = [&](std::vector<std::pair<Field, Value>> values) {
            Record e;
            exceptionDefaults(e);
            for (auto& [field, value] : values) e.v[field] = value;
            return e;
        };
        if (a) {
            c.sysopName = "Sysop \x8E";
            // A's path is the usable directory, so opening A reads the four area tags.
            c.squishCfgPath = usable;
            c.logFile =
                "C:\\LOG\\\x9A"
                "BER.LOG";
            // The member "GONE\x81" is among no area tags, and the kind 7 of the second group has
            // no radio button.
            c.groups = {{0, "G1", 0, {"ECHO.ONE", "GONE\x81"}}, {0, "Gr\x81ppe", 7, {}}};
            c.lists[MOVE].jobs = {
                job(MOVE,
                    {{COMMENT, text("m1 \x80")},
                     {SOURCE, text("ECHO.ONE")},
                     {DESTINATION, text("NETMAIL")},
                     {FROM_NAME, text("J\x94rg")},
                     {FROM_ADDRESS, address(1)},
                     {SUBJECT, text("make\rmoney")},
                     {PRIORITY, number(0)}},
                    {exception({{FROM_NAME, text("Joe \x81")}}),
                     exception({{TO_NAME, text("Ann")}, {TO_ADDRESS, address(2)}, {FROM_SYSOP, number(2)}})}),
                job(MOVE,
                    {{COMMENT, text("m2")},
                     {SOURCE, text("GONE")},
                     {TO_NAME, text("B\x82"
                                    "a")},
                     {SUBJECT, text("\xB3 box")},
                     {PRIORITY, number(12)}},
                    {}),
                job(MOVE,
                    {{COMMENT, text("m3")},
                     {SOURCE, text("[Gr\x81ppe]")},
                     {DESTINATION, text("ECHO.\x84")},
                     {PRIORITY, number(5)}},
                    {exception({{FROM_NAME, text("A")}}), exception({{SUBJECT, text("S\x9A\rX")}})})};
            c.lists[COPY].jobs = {job(COPY,
                                      {{COMMENT, text("rep\rort")},
                                       {SOURCE, text("NETMAIL")},
                                       {DESTINATION_KIND, number(4)},
                                       {DESTINATION, text("C:\\REP\\\x9A"
                                                          "BER.TXT\rOLD")},
                                       {UNRECEIVED_ONLY, number(7)},
                                       {SET_RECEIVED, number(0)},
                                       {PRIORITY, number(12)}},
                                      {}),
                                  job(COPY,
                                      {{COMMENT, text("c2")},
                                       {SOURCE, text("[G1]")},
                                       {DESTINATION_KIND, number(3)},
                                       {DESTINATION, text("ECHO\rTWO")},
                                       {PRIORITY, number(3)}},
                                      {})};
            c.lists[FORWARD].jobs = {job(FORWARD,
                                         {{COMMENT, text("f1")},
                                          {SOURCE, text("[G1]")},
                                          {DESTINATION, text("ECHO.TWO")},
                                          {FORWARD_TO_NAME, text("Bob \x84")},
                                          {FORWARD_TO_ADDRESS, address(2)},
                                          {SET_RECEIVED, number(0)},
                                          {DIRECT_FORWARD, number(1)},
                                          {KILL_SENT, number(0)},
                                          {CRASH, number(1)},
                                          {HOLD, number(3)},
                                          {PRIORITY, number(9)},
                                          {TEXT_ON_TOP, number(5)},
                                          {APPEND_TEXT, text("hello\r\x82t\x82\rthird")}},
                                         {exception({{FROM_NAME, text("X")}})}),
                                     job(FORWARD, {{COMMENT, text("f2")}, {PRIORITY, number(-3)}}, {})};
            c.lists[REJECT].jobs = {job(REJECT,
                                        {{COMMENT, text("r1")},
                                         {DESTINATION, text("NETMAIL")},
                                         {APPEND_TEXT, text("no\rthanks")},
                                         {TEXT_ON_TOP, number(1)}},
                                        {exception({{SUBJECT, text("\xE1")}})})};
            c.lists[KILL].jobs = {job(KILL,
                                      {{COMMENT, text("k1")},
                                       {SOURCE, text("ECHO.ONE")},
                                       {SUBJECT, text("spam\x9A")},
                                       {PRIORITY, number(12)}},
                                      {})};
        } else {
            c.sysopName = "Other";
            // A directory with no squish.cfg, which readAreaTags refuses; leaving the System page
            // with this path is refused too.
            c.squishCfgPath = dir.path().string() + "/nowhere\\";
            c.logFile = "b.log";
            c.groups = {{0, "G2", 1, {"NETMAIL"}}};
            c.lists[MOVE].jobs = {job(MOVE,
                                      {{COMMENT, text("b1")},
                                       {SOURCE, text("[G1]")},
                                       {DESTINATION, text("ECHO.ONE")},
                                       {FROM_NAME, text("Bea")}},
                                      {exception({{FROM_NAME, text("X")}})})};
            c.lists[COPY].jobs = {job(COPY, {{COMMENT, text("b2")}, {DESTINATION, text("NETMAIL")}}, {})};
        }
        return c;
    }

    static constexpr std::size_t WHILE_STARTING = static_cast<std::size_t>(-1);

    // Runs `steps` from a fresh start; returns the index of the failing step
    // (WHILE_STARTING for a failure before the first) or nothing, with the failure in `failure`.
    std::optional<std::size_t> run(const std::vector<Step>& steps) {
        for (IFrameWindow* frame : visibleFrames(CONFIGURATION_WINDOW)) frame->close();
        processEvents();
        failure.clear();
        identities.clear();
        realIdentities.clear();
        model = std::make_unique<Model>();
        pages = std::make_unique<ModelPages>(*model);
        model->usableDirectory = usable;
        model->usableTags = {"NETMAIL", "ECHO.ONE", "ECHO.TWO", "ECHO.\x84"};
        for (bool a : {true, false}) {
            const Configuration file = initialFile(a);
            writeFileBytes(a ? fileA : fileB, fileBytes(file));
            model->files[a ? fileA : fileB] = file;
        }
        // The model's end entries stand for the real ones from now on.
        mapEnd(MoveJobList, model->c.lists[MOVE], "Move");
        mapEnd(CopyJobList, model->c.lists[COPY], "Copy");
        mapEnd(ForwardJobList, model->c.lists[FORWARD], "Forward");
        mapEnd(RejectJobList, model->c.lists[REJECT], "Reject");
        mapEnd(KillJobList, model->c.lists[KILL], "Kill");
        // The real group list's end entry is paired with the model's the same way.
        mapIdentity(model->c.groupEnd.id, AreaGroupList.end->identity.value(), "group end entry");
        // Opens A before any window is open, so there is no page to refresh.
        doStep({OPEN, 0, 0, 0});
        for (unsigned w = 0; w < WINDOWS && failure.empty(); ++w) {
            WindowView view;
            view.frame = openConfigurationWindow();
            // A new window brings unfilled controls, so the model marks every selector and combo
            // unfilled.
            model->clearFlags();
            model->windows.push_back(view);
            doStep({TURN, w, 1 + 2 * w, 0});
        }
        if (!failure.empty()) return WHILE_STARTING;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            doStep(steps[i]);
            if (!failure.empty()) return i;
        }
        return std::nullopt;
    }

    template <class Real>
    void mapEnd(RecordList<Real>& real, const JobList& list, const std::string& name) {
        // Pairs both end entries of a list: the job list's end and that end entry's exception end.
        mapIdentity(list.end.id, real.end->identity.value(), name + " end entry");
        mapIdentity(list.end.exceptionEnd.id, real.end->exceptionEnd->identity.value(), name + " exception end");
    }

    // Only the first failure counts; later checks cannot overwrite it.
    void fail(const std::string& what) {
        if (failure.empty()) failure = what;
    }

    // The script answers the modal windows the step raises; more or fewer than act predicts, or
    // answers left over, fail the step. Any exception also counts as a failure, and the pages and
    // configuration are checked only after a clean step.
    void doStep(const Step& step) {
        try {
            ModalScript script;
            const std::size_t expectedModals = act(step, script);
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

    // File Save with the name in the model, or the Save-as dialog's choice `b`.
    std::size_t saveFile(ModalScript& script, unsigned b, unsigned long command) {
        Model& m = *model;
        const bool asks = m.fileName.empty();
        if (asks) {
            m.fileName = b % 2 == 0 ? fileA : fileB;
            script.chooseFile(m.fileName);
        }
        sendCommand(command);
        m.save();
        expectFile(m.fileName);
        return asks ? 1 : 0;
    }

    void expectFile(const std::string& path) {
        const Bytes written = readFileBytes(path);
        const Bytes expected = fileBytes(model->files[path]);
        if (written != expected) fail("the file " + path + " and the model " + difference(written, expected));
    }

    // Does the step on the real windows and in the model; returns the number
    // of modal windows it answers.
    std::size_t act(const Step& step, ModalScript& script) {
        Model& m = *model;
        switch (step.kind) {
        case NEW: {
            std::size_t modals = 0;
            // Only a modified configuration asks. Yes brings a Save-as dialog even when a name is
            // known, so two modals; No gives one; Esc gives one and leaves everything as it was.
            if (m.modified) {
                modals = 1;
                switch (step.a % 3) {
                case 0:
                    script.answer(IMessageBox::yes);
                    m.fileName = step.b % 2 == 0 ? fileA : fileB;
                    script.chooseFile(m.fileName);
                    modals = 2;
                    break;
                case 1: script.answer(IMessageBox::no); break;
                default:
                    script.pressEscape();
                    sendCommand(5001);
                    return modals;
                }
            }
            sendCommand(5001);
            if (modals == 2) {
                m.save();
                expectFile(m.fileName);
            }
            // New keeps the three System texts and reads squish.cfg again for the kept path.
            m.clearConfiguration();
            m.modified = false;
            m.fileName.clear();
            m.readAreaTags(m.c.squishCfgPath);
            m.clearFlags();
            pages->refreshTopPages();
            return modals;
        }
        case OPEN: {
            const std::string& file = step.a % 2 == 0 ? fileA : fileB;
            script.chooseFile(file);
            // Open answers only the file dialog, even while the configuration is modified.
            sendCommand(5002);
            m.load(m.files[file]);
            m.fileName = file;
            m.clearFlags();
            pages->refreshTopPages();
            return 1;
        }
        case FILE_SAVE: return saveFile(script, step.b, 5003);
        default: break;
        }
        WindowView& w = m.windows[step.window % m.windows.size()];
        if (step.kind == TURN) return turn(w, step, script);
        switch (w.page) {
        // On the System page every step kind but a turn types into one of its entries.
        case SYSTEM_PAGE: actOnSystemPage(w, step); return 0;
        case GROUPS_PAGE: actOnGroupsPage(w, step); return 0;
        case TEXT_PAGE: actOnTextPage(w, step); return 0;
        case EXCEPTIONS_PAGE: return actOnExceptionsPage(w, step, script);
        default: actOnJobPage(w, *jobPageIds(w.page), step); return 0;
        }
    }

    // The page comes from `a`; when that is the page already shown, the next one in PAGES is used.
    // Leaving the System page reads squish.cfg for the path typed; a refusal shows a message and
    // the window stays on the System page.
    std::size_t turn(WindowView& w, const Step& step, ModalScript& script) {
        Model& m = *model;
        Page page = PAGES[step.a % std::size(PAGES)];
        if (page == w.page) page = PAGES[(step.a + 1) % std::size(PAGES)];
        if (w.page == SYSTEM_PAGE) {
            const std::vector<Bytes> before = m.areaTags;
            if (!m.readAreaTags(m.c.squishCfgPath)) {
                script.answer(IMessageBox::ok);
                turnTo(w.frame, page);
                return 1;  // the refusal, and back on the System page
            }
            // Newly read tags change the area combos and Available lists, so the other windows
            // follow.
            if (m.areaTags != before) pages->followOthers(w);
        }
        turnTo(w.frame, page);
        w.page = page;
        pages->refresh(w);
        return 0;
    }

    // Presses a button as a click does, when the sysop can: enabled on an enabled page.
    static bool click(ICanvas* page, unsigned long id) {
        auto* button = findWindowAs<IPushButton>(page, id);
        if (!button || !button->isEnabled() || !page->isEnabled()) return false;
        button->click();
        return true;
    }

    // Each choice types at the end of an entry's first line, and the model stores it at once: the
    // text after the first line break is lost, as the entry never showed it. Choice 3 retypes the
    // path as the usable directory, with or without its closing backslash.
    void actOnSystemPage(WindowView& w, const Step& step) {
        Model& m = *model;
        auto* page = findWindowAs<ICanvas>(w.frame, 1001);
        const Key& key = KEYS[step.b % std::size(KEYS)];
        switch (step.a % 4) {
        case 0:
            typeInto(findWindow(page, SYSOP_NAME_ENTRY), key.typed);
            m.c.sysopName = firstLine(m.c.sysopName) + key.codePage;
            break;
        case 1:
            typeInto(findWindow(page, LOG_FILE_ENTRY), key.typed);
            m.c.logFile = firstLine(m.c.logFile) + key.fileName;
            break;
        case 2:
            typeInto(findWindow(page, SQUISH_CFG_PATH_ENTRY), key.typed);
            m.c.squishCfgPath = firstLine(m.c.squishCfgPath) + key.fileName;
            break;
        default: {
            const Bytes path = step.b % 2 == 0 ? usable : usable.substr(0, usable.size() - 1);
            clearByKeyboard(findWindow(page, SQUISH_CFG_PATH_ENTRY));
            typeInto(findWindow(page, SQUISH_CFG_PATH_ENTRY), path);
            m.c.squishCfgPath = path;
            break;
        }
        }
        m.modified = true;
        pages->followOthers(w);
    }

    void actOnGroupsPage(WindowView& w, const Step& step) {
        Model& m = *model;
        GroupsView& v = w.groups;
        auto* page = findWindowAs<ICanvas>(w.frame, GROUPS_WINDOW);
        auto* combo = findWindowAs<IComboBox>(page, GROUP_COMBO);
        // Insert, Copy and other steps do nothing on this page.
        switch (step.kind) {
        case CHOOSE:
            if (combo->count() == 0) return;
            combo->select(static_cast<long>(step.b % combo->count()));
            pages->showGroup(v, step.b % combo->count());
            return;
        case EDIT:
            switch (step.a % 4) {
            case 0: {
                const Key& key = KEYS[step.b % std::size(KEYS)];
                // Typing edits the name: no group line stays selected, and member list and kind
                // count as edited, so a Save makes a new group with what the page shows.
                typeInto(combo, key.typed);
                v.typed = pages->groupComboText(v) + key.codePage;
                v.groupId = 0;
                m.c.groupCurrent = m.c.groups.size();
                v.membersEdited = v.kindEdited = true;
                return;
            }
            case 1: {
                auto* available = findWindowAs<IListBox>(page, AVAILABLE_LIST);
                available->deselectAll();
                for (long line = 0; line < available->count(); ++line) {
                    if ((step.b >> line) % 2 == 0) continue;
                    available->select(line);
                    // Available shows the area tags in order, as checkGroupsPage checks, so a line
                    // index is a tag index.
                    const Bytes& tag = m.areaTags[static_cast<std::size_t>(line)];
                    if (std::find(v.members.begin(), v.members.end(), tag) == v.members.end()) {
                        v.members.push_back(tag);
                        v.membersEdited = true;
                    }
                }
                findWindowAs<IPushButton>(page, ADD_BUTTON)->click();
                return;
            }
            case 2: {
                auto* selected = findWindowAs<IListBox>(page, SELECTED_LIST);
                selected->deselectAll();
                std::vector<Bytes> kept;
                for (long line = 0; line < selected->count(); ++line) {
                    // With members A, B, C and b = 2, B goes and A, C stay; the list counts as
                    // edited only when some line goes.
                    if ((step.b >> line) % 2 == 0) {
                        kept.push_back(v.members[static_cast<std::size_t>(line)]);
                        continue;
                    }
                    selected->select(line);
                    v.membersEdited = true;
                }
                v.members = kept;
                findWindowAs<IPushButton>(page, DEL_BUTTON)->click();
                return;
            }
            default:
                // Kind buttons have consecutive identities starting at FIRST_KIND.
                findWindowAs<IRadioButton>(page, FIRST_KIND + step.b % 4)->click();
                v.checkedKind = static_cast<int>(step.b % 4);
                v.kindEdited = true;
                return;
            }
        case SAVE:
            findWindowAs<IPushButton>(page, GROUP_SAVE)->click();
            if (pages->saveGroup(v)) pages->followOthers(w);
            return;
        case DELETE:
            if (click(page, GROUP_DELETE)) {
                pages->deleteGroup(v);
                pages->followOthers(w);
            }
            return;
        default: return;
        }
    }

    void actOnJobPage(WindowView& w, const JobPageIds& ids, const Step& step) {
        JobView& v = w.jobs[ids.type];
        auto* page = findWindowAs<ICanvas>(w.frame, ids.window);
        Job& job = pages->shownJob(v, ids.type);
        switch (step.kind) {
        case CHOOSE: {
            std::vector<const Control*> combos;
            for (const Control& control : ids.controls)
                if (control.kind == Kind::area && findWindow(page, control.id)->isEnabled()) combos.push_back(&control);
            // `a` picks the job combo or one of the enabled area combos: with two enabled, a % 3
            // gives 0 for the job combo, 1 for the first area and 2 for the second.
            if (step.a % (combos.size() + 1) == 0) {
                auto* jobs = findWindowAs<IComboBox>(page, ids.jobCombo);
                const std::size_t line = step.b % static_cast<std::size_t>(jobs->count());
                jobs->select(static_cast<long>(line));
                pages->loadJob(v, ids, line);
                return;
            }
            const Control& control = *combos[step.a % (combos.size() + 1) - 1];
            auto* combo = findWindowAs<IComboBox>(page, control.id);
            if (combo->count() == 0) return;
            const std::size_t line = step.b % static_cast<std::size_t>(combo->count());
            combo->select(static_cast<long>(line));
            AreaComboView& view = v.combos[control.id];
            // Choosing a line makes its text the pending edit, the line holding the stored text
            // included.
            view.shown = view.lines.at(line);
            v.pending[control.id].text = view.shown;
            return;
        }
        case EDIT: {
            std::vector<const Control*> fields;
            for (const Control& control : ids.controls)
                if (control.kind != Kind::area && findWindow(page, control.id)->isEnabled()) fields.push_back(&control);
            const Control& control = *fields[step.a % fields.size()];
            editJobField(v, control, job, findWindow(page, control.id), step.b);
            return;
        }
        default: {
            const unsigned long buttons[] = {ids.insert, ids.copy, ids.remove, ids.save};
            // A command runs in the model only when the click did; followOthers runs only when the
            // command changed something.
            if (click(page, buttons[step.kind - INSERT]) &&
                pages->jobCommand(v, ids, static_cast<ModelPages::Command>(step.kind - INSERT)))
                pages->followOthers(w);
            return;
        }
        }
    }

    // Each edit starts from what the control shows now, pending or stored.
    void editJobField(JobView& v, const Control& control, const Job& job, IWindow* field, unsigned b) {
        const Value shown = ModelPages::shownValue(v, control, job);
        Value edited = shown;
        switch (control.kind) {
        case Kind::text:
        case Kind::fileName: {
            const Key& key = KEYS[b % std::size(KEYS)];
            typeInto(field, key.typed);
            edited.text += control.kind == Kind::text ? key.codePage : key.fileName;
            break;
        }
        case Kind::address: {
            const AddressForm& form = ADDRESSES[b % std::size(ADDRESSES)];
            // An address is retyped whole. The entry then shows the typed form, "2:240/5", not the
            // stored form "2:240/5.0".
            clearByKeyboard(field);
            typeInto(field, form.typed);
            edited.text = form.typed;
            edited.address = form.stored;
            break;
        }
        case Kind::flag:
        case Kind::kind:
            static_cast<ICheckBox*>(field)->click();
            edited.number = !shown.number;
            break;
        case Kind::priority: {
            const bool up = b % 2 == 0;
            spinBy(field, up ? 1 : -1);
            const std::optional<std::int32_t> to = spun(shown.number, up);
            // A spin past its range changes nothing, and an earlier pending priority stays.
            if (!to) return;  // the step does nothing: no edit
            edited.number = *to;
            break;
        }
        case Kind::area: return;
        }
        v.pending[control.id] = edited;
    }

    void actOnTextPage(WindowView& w, const Step& step) {
        TextView& v = w.text;
        auto* page = findWindowAs<ICanvas>(w.frame, TEXT_WINDOW);
        // The page is disabled while the Forward list has no job.
        if (!page->isEnabled()) return;
        switch (step.kind) {
        case CHOOSE: {
            auto* selector = findWindowAs<IComboBox>(page, TEXT_SELECTOR);
            const std::size_t line = step.b % static_cast<std::size_t>(selector->count());
            selector->select(static_cast<long>(line));
            pages->chooseText(v, line);
            return;
        }
        case EDIT:
            if (step.a % 3 == 0) {
                const bool onTop = step.b % 2 == 0;
                findWindowAs<IRadioButton>(page, onTop ? ON_TOP_BUTTON : AT_END_BUTTON)->click();
                v.pending[ON_TOP_BUTTON].number = onTop;
            } else {
                const Bytes before = pages->shownText(v);
                // One choice of `b` in six types a line break, which the entry gives back as CR
                // LF.
                if (step.b % 6 == 5) {
                    typeInto(findWindow(page, TEXT_ENTRY), "\n");
                    v.pending[TEXT_ENTRY].text = before + "\r\n";
                } else {
                    const Key& key = KEYS[step.b % std::size(KEYS)];
                    typeInto(findWindow(page, TEXT_ENTRY), key.typed);
                    v.pending[TEXT_ENTRY].text = before + key.codePage;
                }
            }
            return;
        case SAVE:
            if (click(page, TEXT_SAVE)) {
                pages->saveText(v);
                pages->followOthers(w);
            }
            return;
        default: return;
        }
    }

    std::size_t actOnExceptionsPage(WindowView& w, const Step& step, ModalScript& script) {
        ExceptionsView& v = w.exceptions;
        auto* page = findWindowAs<ICanvas>(w.frame, EXCEPTIONS_WINDOW);
        if (!page->isEnabled()) return 0;
        switch (step.kind) {
        case CHOOSE: {
            const bool jobs = step.a % 2 == 0;
            auto* combo = findWindowAs<IComboBox>(page, jobs ? EXCEPTIONS_SELECTOR : EXCEPTION_LIST);
            const std::size_t line = step.b % static_cast<std::size_t>(combo->count());
            combo->select(static_cast<long>(line));
            if (jobs)
                pages->chooseExceptionsJob(v, line);
            else
                pages->chooseException(v, line);
            return 0;
        }
        case EDIT: {
            const Control& control = EXCEPTION_CONTROLS[step.a % std::size(EXCEPTION_CONTROLS)];
            const Record& e = pages->shownException(v);
            IWindow* field = findWindow(page, control.id);
            Value edited = pages->shownExceptionValue(v, control, e);
            if (control.kind == Kind::flag) {
                const bool checking = edited.number == 0;
                bool refused = false;
                for (const Control& other : EXCEPTION_CONTROLS)
                    if (other.kind != Kind::flag && pages->shownExceptionValue(v, other, e).text != "*") refused = true;
                if (checking && refused) {
                    script.answer(IMessageBox::ok);
                    static_cast<ICheckBox*>(field)->click();
                    return 1;  // the refusal: the box unchecked again, no edit
                }
                static_cast<ICheckBox*>(field)->click();
                edited.number = checking;
            } else if (control.kind == Kind::address) {
                const AddressForm& form = ADDRESSES[step.b % std::size(ADDRESSES)];
                clearByKeyboard(field);
                typeInto(field, form.typed);
                edited.text = form.typed;
                edited.address = form.stored;
            } else {
                const Key& key = KEYS[step.b % std::size(KEYS)];
                typeInto(field, key.typed);
                edited.text += key.codePage;
            }
            v.pending[control.id] = edited;
            return 0;
        }
        default: {
            const unsigned long buttons[] = {EXCEPTION_INSERT, EXCEPTION_COPY, EXCEPTION_DELETE, EXCEPTION_SAVE};
            // Unlike the job pages, the other windows follow after every click that happens, even
            // one that changes nothing.
            if (click(page, buttons[step.kind - INSERT])) {
                pages->exceptionCommand(v, static_cast<ModelPages::Command>(step.kind - INSERT));
                pages->followOthers(w);
            }
            return 0;
        }
        }
    }

    // ---- Checks

    void expectEqual(const std::string& what, const Bytes& real, const Bytes& expected) {
        if (real != expected) fail(what + ": shows " + quoted(real) + ", the model " + quoted(expected));
    }

    void expectNumber(const std::string& what, long real, long expected) {
        if (real != expected)
            fail(what + ": shows " + std::to_string(real) + ", the model " + std::to_string(expected));
    }

    void expectLines(const std::string& what, const std::vector<Bytes>& real, const std::vector<Bytes>& expected) {
        if (real != expected) fail(what + " lines " + joined(real) + ", the model " + joined(expected));
    }

    // Windows are checked in order and stop at the first failure; the configuration is checked
    // after the windows.
    void check() {
        for (std::size_t i = 0; i < model->windows.size() && failure.empty(); ++i)
            checkPage(model->windows[i], "window " + std::to_string(i) + " ");
        if (failure.empty()) checkConfiguration();
    }

    void checkPage(WindowView& w, const std::string& where) {
        // The notebook must show the model's page before any control of it is compared.
        if (notebookOf(w.frame)->topPage() != notebookOf(w.frame)->pageHandle(w.page))
            return fail(where + "is not on page " + std::to_string(w.page));
        if (const JobPageIds* ids = jobPageIds(w.page)) return checkJobPage(w, *ids, where);
        switch (w.page) {
        case SYSTEM_PAGE: return checkSystemPage(w, where + "System page ");
        case GROUPS_PAGE: return checkGroupsPage(w, where + "Area Groups page ");
        case TEXT_PAGE: return checkTextPage(w, where + "text page ");
        default: return checkExceptionsPage(w, where + "exceptions page ");
        }
    }

    void checkSystemPage(WindowView& w, const std::string& at) {
        auto* page = findWindowAs<ICanvas>(w.frame, 1001);
        const Configuration& c = model->c;
        expectEqual(at + "sysop", str(findWindowAs<IEntryField>(page, SYSOP_NAME_ENTRY)->text()),
                    firstLine(c.sysopName));
        expectEqual(at + "path", str(findWindowAs<IEntryField>(page, SQUISH_CFG_PATH_ENTRY)->text()),
                    firstLine(c.squishCfgPath));
        expectEqual(at + "log file", str(findWindowAs<IEntryField>(page, LOG_FILE_ENTRY)->text()),
                    firstLine(c.logFile));
    }

    // The job combo lists the whole comments, not their first lines, and ends with JOB_NEW_ENTRY.
    // Its selection must be the shown job's line, and Delete is enabled only on a real job.
    void checkJobPage(WindowView& w, const JobPageIds& ids, const std::string& where) {
        const JobView& v = w.jobs[ids.type];
        const JobList& list = model->c.lists[ids.type];
        auto* page = findWindowAs<ICanvas>(w.frame, ids.window);
        const std::string at = where + "job page " + std::to_string(ids.window) + " ";
        std::vector<Bytes> comments;
        for (const Job& job : list.jobs) comments.push_back(job.text(COMMENT));
        comments.push_back(JOB_NEW_ENTRY);
        auto* jobs = findWindowAs<IComboBox>(page, ids.jobCombo);
        expectLines(at + "job combo", linesIn(*jobs), comments);
        const long line = list.lineOf(v.shownId);
        expectNumber(at + "job combo's line", jobs->selection(), line);
        if (!failure.empty() || line < 0) return fail(at + "shows a record that is gone");
        const Job& job = model->c.lists[ids.type].record(static_cast<std::size_t>(line));
        bool toFile = false;
        for (const Control& control : ids.controls) {
            const Value shown = ModelPages::shownValue(v, control, job);
            const std::string what = at + "control " + std::to_string(control.id);
            IWindow* window = findWindow(page, control.id);
            switch (control.kind) {
            case Kind::text:
            case Kind::fileName:
            case Kind::address: expectEqual(what, str(static_cast<IEntryField*>(window)->text()), shown.text); break;
            case Kind::flag:
            case Kind::kind:
                expectNumber(what, static_cast<ICheckBox*>(window)->isSelected(), shown.number);
                if (control.kind == Kind::kind) toFile = shown.number != 0;
                break;
            case Kind::priority: expectNumber(what, static_cast<ISpinButton*>(window)->value(), shown.number); break;
            case Kind::area: {
                auto* combo = static_cast<IComboBox*>(window);
                expectEqual(what, str(combo->text()), shown.text);
                expectLines(what, linesIn(*combo), v.combos.at(control.id).lines);
                break;
            }
            }
        }
        // "Copy to file" checked must enable the file name only, unchecked the destination combo
        // only.
        if (ids.type == COPY) {
            if (findWindow(page, FILE_NAME)->isEnabled() != toFile ||
                findWindow(page, COPY_DESTINATION)->isEnabled() == toFile)
                fail(at + "enables the other destination control");
        }
        if (findWindowAs<IPushButton>(page, ids.remove)->isEnabled() != (line < static_cast<long>(list.jobs.size())))
            fail(at + "Delete enabled differs");
    }

    // The page is enabled exactly while its selector has jobs. Then the selection is the shown
    // job's line, and exactly one of the two position buttons is checked.
    void checkTextPage(WindowView& w, const std::string& at) {
        const TextView& v = w.text;
        auto* page = findWindowAs<ICanvas>(w.frame, TEXT_WINDOW);
        auto* selector = findWindowAs<IComboBox>(page, TEXT_SELECTOR);
        expectLines(at + "selector", linesIn(*selector), v.lines.texts);
        if (page->isEnabled() == v.lines.noEntry) return fail(at + "enabled differs");
        const long line = v.lines.noEntry ? 0 : model->c.lists[FORWARD].lineOf(v.shownId);
        expectNumber(at + "selector's line", selector->selection(), line);
        if (!failure.empty()) return;
        expectEqual(at + "text", str(findWindowAs<IMultiLineEdit>(page, TEXT_ENTRY)->text()), pages->shownText(v));
        expectNumber(at + "on top", findWindowAs<IRadioButton>(page, ON_TOP_BUTTON)->isSelected(),
                     pages->shownOnTop(v));
        expectNumber(at + "at end", findWindowAs<IRadioButton>(page, AT_END_BUTTON)->isSelected(),
                     !pages->shownOnTop(v));
    }

    void checkExceptionsPage(WindowView& w, const std::string& at) {
        ExceptionsView& v = w.exceptions;
        auto* page = findWindowAs<ICanvas>(w.frame, EXCEPTIONS_WINDOW);
        auto* selector = findWindowAs<IComboBox>(page, EXCEPTIONS_SELECTOR);
        expectLines(at + "job selector", linesIn(*selector), v.lines.texts);
        if (page->isEnabled() == v.lines.noEntry) return fail(at + "enabled differs");
        expectNumber(at + "job selector's line", selector->selection(),
                     v.lines.noEntry ? 0 : model->c.lists[MOVE].lineOf(v.jobId));
        if (!failure.empty()) return;
        const Job& job = pages->exceptionsJob(v);
        std::vector<Bytes> lines;
        for (const Record& e : job.exceptions) lines.push_back(exceptionLine(e));
        lines.push_back(EXCEPTION_NEW_ENTRY);
        auto* list = findWindowAs<IComboBox>(page, EXCEPTION_LIST);
        expectLines(at + "exception list", linesIn(*list), lines);
        const long line = ModelPages::exceptionLine(job, v.exceptionId);
        expectNumber(at + "exception list's line", list->selection(), line);
        if (!failure.empty()) return;
        const Record& e = pages->shownException(v);
        for (const Control& control : EXCEPTION_CONTROLS) {
            const Value shown = pages->shownExceptionValue(v, control, e);
            const std::string what = at + "control " + std::to_string(control.id);
            if (control.kind == Kind::flag)
                expectNumber(what, findWindowAs<ICheckBox>(page, control.id)->isSelected(), shown.number);
            else
                expectEqual(what, str(findWindowAs<IEntryField>(page, control.id)->text()), shown.text);
        }
        // Delete is compared only while the page has jobs, and must be enabled only on a real
        // exception.
        if (!v.lines.noEntry && findWindowAs<IPushButton>(page, EXCEPTION_DELETE)->isEnabled() !=
                                    (line < static_cast<long>(job.exceptions.size())))
            fail(at + "Delete enabled differs");
    }

    // With no group line selected the combo's selection must be -1. Available always lists the
    // area tags, Selected the window's members, and Delete is enabled only with a group line.
    void checkGroupsPage(WindowView& w, const std::string& at) {
        const GroupsView& v = w.groups;
        auto* page = findWindowAs<ICanvas>(w.frame, GROUPS_WINDOW);
        auto* combo = findWindowAs<IComboBox>(page, GROUP_COMBO);
        std::vector<Bytes> names;
        for (const Group& g : model->c.groups) names.push_back(g.name);
        expectLines(at + "group combo", linesIn(*combo), names);
        expectNumber(at + "group combo's line", combo->selection(), v.groupId == 0 ? -1 : pages->groupLine(v.groupId));
        expectEqual(at + "name", str(combo->text()), pages->groupComboText(v));
        expectLines(at + "Available", linesIn(*findWindowAs<IListBox>(page, AVAILABLE_LIST)), model->areaTags);
        expectLines(at + "Selected", linesIn(*findWindowAs<IListBox>(page, SELECTED_LIST)), v.members);
        for (int kind = 0; kind < 4; ++kind)
            expectNumber(at + "kind " + std::to_string(kind),
                         findWindowAs<IRadioButton>(page, FIRST_KIND + static_cast<unsigned long>(kind))->isSelected(),
                         v.checkedKind == kind);
        if (findWindow(page, GROUP_DELETE)->isEnabled() != (v.groupId != 0)) fail(at + "Delete enabled differs");
    }

    // Pairs are kept both ways for the whole run. A model record that meets another real record,
    // or a real record that meets another model record, fails, so replacing a record by an equal
    // new one fails too.
    void mapIdentity(int modelId, std::uint64_t real, const std::string& what) {
        const auto [at, added] = identities.emplace(modelId, real);
        const auto [back, addedBack] = realIdentities.emplace(real, modelId);
        if (at->second != real || back->second != modelId) fail(what + " is another record than the model's");
        (void)added;
        (void)addedBack;
    }

    // Walks the real linked list next to the model's jobs and pairs each job, its exceptions and
    // its exception end. It then counts the lines before the real current job, which gives
    // jobs.size() when the end entry is current.
    template <class Real>
    void checkList(RecordList<Real>& real, const JobList& list, const std::string& name) {
        std::size_t index = 0;
        Real* job = real.first;
        for (; job != real.end && index < list.jobs.size(); job = job->next, ++index) {
            const Job& m = list.jobs[index];
            const std::string at = name + " job " + std::to_string(index) + " ";
            mapIdentity(m.id, job->identity.value(), at);
            std::size_t e = 0;
            const JobException* exception = job->exceptionFirst;
            for (; exception != job->exceptionEnd && e < m.exceptions.size(); exception = exception->next, ++e)
                mapIdentity(m.exceptions[e].id, exception->identity.value(), at + "exception");
            if (exception != job->exceptionEnd || e != m.exceptions.size())
                fail(at + "has another number of exceptions");
            mapIdentity(m.exceptionEnd.id, job->exceptionEnd->identity.value(), at + "exception end");
        }
        if (job != real.end || index != list.jobs.size()) return fail(name + " has another number of jobs");
        mapIdentity(list.end.id, real.end->identity.value(), name + " end entry");
        std::size_t current = 0;
        for (const Real* walk = real.first; walk != real.current && walk != real.end; walk = walk->next) ++current;
        if (current != list.current)
            fail(name + " current job " + std::to_string(current) + ", the model " + std::to_string(list.current));
    }

    // Identities and current positions are checked first; only when they agree are the
    // configuration's bytes compared with what the model would write. The area tags, the
    // squish.cfg path read and the modified flag come last.
    void checkConfiguration() {
        const Model& m = *model;
        checkList(MoveJobList, m.c.lists[MOVE], "Move");
        checkList(CopyJobList, m.c.lists[COPY], "Copy");
        checkList(ForwardJobList, m.c.lists[FORWARD], "Forward");
        checkList(RejectJobList, m.c.lists[REJECT], "Reject");
        checkList(KillJobList, m.c.lists[KILL], "Kill");
        std::size_t index = 0;
        const AreaGroup* group = AreaGroupList.first;
        for (; group != AreaGroupList.end && index < m.c.groups.size(); group = group->next, ++index)
            mapIdentity(m.c.groups[index].id, group->identity.value(), "group " + std::to_string(index));
        if (group != AreaGroupList.end || index != m.c.groups.size()) return fail("another number of groups");
        mapIdentity(m.c.groupEnd.id, AreaGroupList.end->identity.value(), "group end entry");
        std::size_t current = 0;
        for (const AreaGroup* walk = AreaGroupList.first; walk != AreaGroupList.current && walk != AreaGroupList.end;
             walk = walk->next)
            ++current;
        if (current != m.c.groupCurrent) fail("current group differs");
        if (!failure.empty()) return;
        const Bytes real = configurationBytesNow();
        const Bytes expected = fileBytes(m.c);
        if (real != expected) fail("the configuration and the model " + difference(real, expected));
        std::vector<Bytes> tags;
        for (const AreaListNode* area = AreaList.first; area != AreaList.end; area = area->next)
            tags.push_back(str(area->tag));
        expectLines("AreaList", tags, m.areaTags);
        expectEqual("LoadedSquishCfg", str(LoadedSquishCfg), m.loadedSquishCfg);
        if ((ConfigModified != 0) != m.modified) fail("ConfigModified differs");
    }

    // The shortest sequence found that still fails: drops chunks, then single steps.
    std::vector<Step> shrink(std::vector<Step> steps) {
        for (std::size_t chunk = steps.size() / 2; chunk >= 1; chunk /= 2) {
            for (std::size_t start = 0; start + chunk <= steps.size();) {
                std::vector<Step> shorter = steps;
                shorter.erase(shorter.begin() + static_cast<long>(start),
                              shorter.begin() + static_cast<long>(start + chunk));
                if (run(shorter))
                    steps = shorter;
                else
                    start += chunk;
            }
        }
        return steps;
    }

    // The number of configuration windows every run opens.
    static constexpr unsigned WINDOWS = 3;
    std::string usable, fileA, fileB;
    std::unique_ptr<Model> model;
    std::unique_ptr<ModelPages> pages;
    std::map<int, std::uint64_t> identities;
    std::map<std::uint64_t, int> realIdentities;
    std::string failure;
};

// An unset variable gives `otherwise`; text strtoull cannot read gives 0, and TULM_RANDOM_STEPS of
// 0 runs no sequence.
std::size_t environmentNumber(const char* name, std::size_t otherwise) {
    const char* value = std::getenv(name);
    return value ? static_cast<std::size_t>(std::strtoull(value, nullptr, 10)) : otherwise;
}

}  // namespace

TEST_F(RandomSequenceTest, EveryPageShowsItsFieldsAndEverySavedFileIsTheModels) {
    // Steps are cut into sequences of at most 150, each with its own seed, the next seed one
    // higher: 2000 steps run 13 sequences of 150 and one of 50.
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
        const std::vector<Step> steps = randomSteps(seed, std::min(SEQUENCE_LENGTH, total - done));
        if (std::optional<std::size_t> failed = run(steps)) {
            if (*failed == WHILE_STARTING) FAIL() << "seed " << seed << " fails while starting: " << failure;
            // Only the steps up to and including the failing one are shrunk; the shortest sequence
            // is run once more so that `failure` describes it.
            std::vector<Step> failing(steps.begin(), steps.begin() + static_cast<long>(*failed) + 1);
            failing = shrink(failing);
            run(failing);
            std::string sequence;
            for (const Step& step : failing) sequence += "\n  " + describe(step);
            FAIL() << "seed " << seed << " fails at step " << *failed + 1 << " (" << done + *failed + 1
                   << " steps in all): " << failure << "\nshortest failing sequence (" << failing.size()
                   << " steps):" << sequence;
        }
        done += steps.size();
        // A replayed seed runs its one sequence only.
        if (replay) break;
        ++seed;
    }
    RecordProperty("steps", static_cast<int>(done));
    std::cout << "random sequences: " << done << " steps clean, seeds " << firstSeed << " to " << lastSeed << "\n";
}
