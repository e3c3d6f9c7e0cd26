/*
 * Holds the program's compiled-in strings as id and text pairs in a fixed array and hands each
 * pair to the resource library under its own id. The ids are the keys that code such as
 * resourceText looks up, so an entry's id, not its place in the array, decides where its text
 * shows.
 */
#include "program_resources.h"
#include "resource_library.h"

namespace {

// One string resource; the text is a string literal, so the pointer stays valid for the whole run.
struct StringEntry {
    unsigned long id;
    const char* text;
};

// Ids need not be contiguous: 10059 to 10061 have no entry, and each text is stored under its own
// id. Texts may repeat under different ids, as "except" does. Worked example for the notebook
// rule: page 4 has status text 1019 + 8 = 1027 "Forward Configuration" and tab text 1028
// "Forward".
const StringEntry stringTable[] = {
    // Frame titles
    {1000, "Execute"},
    {1015, "About Corvander/2"},
    {1016, "Corvander/2"},
    {1018, "Corvander/2 - Configuration"},
    // Notebook pages: status text 1019 + 2i, tab text 1020 + 2i
    {1019, "System Configuration"},
    {1020, "System"},
    {1021, "Group Configuration"},
    {1022, "A-Groups"},
    {1023, "Move Configuration"},
    {1024, "Move"},
    {1025, "Exceptions from Move"},
    {1026, "except"},
    {1027, "Forward Configuration"},
    {1028, "Forward"},
    {1029, "Text to append to forward-messages"},
    {1030, "Text"},
    {1031, "Exceptions from Forward"},
    {1032, "except"},
    {1033, "Reject Configuration"},
    {1034, "Reject"},
    {1035, "Text to append to rejected messages"},
    {1036, "Text"},
    {1037, "Exceptions from Reject"},
    {1038, "except"},
    {1039, "Copy Configuration"},
    {1040, "Copy"},
    {1041, "Exceptions from Copy"},
    {1042, "except"},
    {1043, "Kill configuration"},
    {1044, "Kill"},
    {1045, "Exceptions from Kill"},
    {1046, "except"},
    // Help window
    {6000, "Corvander/2 - Help Window"},
    // Labels and buttons
    {10000, "Move"},
    {10001, "Forward"},
    {10002, "Reject"},
    {10003, "Kill"},
    {10004, "~Copy"},
    {10005, "Do it!"},
    {10006, "Test"},
    {10007, "Cancel"},
    {10008, "Help"},
    {10009, "Sysop's Name"},
    {10010, "Path to squish.cfg"},
    {10011, "Logfile"},
    {10012, "Groupname"},
    {10013, "Available"},
    {10014, "~Select all"},
    {10015, "~ADD ->"},
    {10016, "<- ~DEL"},
    {10017, "Selected"},
    {10018, "All selected"},
    {10019, "All Echos without"},
    {10020, "All Netmail without"},
    {10021, "All Areas without"},
    {10022, "~Save"},
    {10023, "~Delete"},
    {10024, "Move-List"},
    {10025, "Comment"},
    {10026, "Source"},
    {10027, "From"},
    {10028, "Name"},
    {10029, "Address"},
    {10030, "To"},
    {10031, "Subj"},
    {10032, "Destination"},
    {10033, "Priority"},
    {10034, "~Insert"},
    {10035, "Exception-List"},
    {10036, "Exception from (Comment)"},
    {10037, "From Sysop"},
    {10038, "To Sysop"},
    {10039, "Forward-List"},
    {10040, "Forward to (Name)"},
    {10041, "unreceived only"},
    {10042, "Set rcvd"},
    {10043, "Direct Forward"},
    {10044, "Kill/Sent"},
    {10045, "Crash"},
    {10046, "Hold"},
    {10047, "Private"},
    {10048, "Text to append"},
    {10049, "on top"},
    {10050, "at end of message"},
    {10051, "Reject-List"},
    {10052, "Copy-List"},
    {10053, "unreceivd only"},
    {10054, "Filename"},
    {10055, "Copy to file"},
    {10056, "Kill-List"},
    {10057, "Corvander/2"},
    {10058, "Configuration Utility"},
    {10062, "OK"},
};

}  // namespace

void loadStringTable(IResourceLibrary& library)
{
    // Adds the entries in array order, one addString call per entry; how the library treats an id
    // added twice is its own business.
    for (const StringEntry& entry : stringTable)
        library.addString(entry.id, entry.text);
}
