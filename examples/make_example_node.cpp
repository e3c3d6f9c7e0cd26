// make_example_node DIRECTORY: writes a small FidoNet node into DIRECTORY
// (created when missing): squish.cfg, a netmail area in *.MSG, echo areas in
// Squish, local and bad areas, a few dozen messages and tulm2.cfg, a
// configuration with jobs of all five types that each find messages.
#include "node_builder.h"
#include "node_address.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

// Written as the sysop of tulm2.cfg and used as the recipient name of the Move job.
const IString SYSOP = "Hans Meier";
// Echo messages are addressed here, and main takes the message API's default zone from it.
const FidoAddress MAIN_ADDRESS{2, 240, 5, 0};
const FidoAddress ZONE1_ADDRESS{1, 230, 8, 0};
const FidoAddress ANY{-1, -1, -1, -1};

struct Person {
    const char* name;
    FidoAddress address;
};

const Person UWE{"Uwe Berger", {2, 240, 10, 0}};
const Person ANNA{"Anna Schmidt", {2, 240, 12, 3}};
const Person PETE{"Pete Walsh", {1, 230, 44, 0}};
const Person MARIA{"Maria Rossi", {2, 332, 501, 0}};
const Person SPAMMER{"Quick Cash", {2, 999, 1, 0}};
const Person FRIEND{"Old Friend", {2, 240, 20, 0}};
const Person MODERATOR{"Moderator", {2, 240, 2, 0}};
const Person COORDINATOR{"Coordinator", {2, 240, 1, 0}};
// All carries the node's own address, the one echo messages get anyway.
const Person ALL{"All", {2, 240, 5, 0}};
const Person ME{"Hans Meier", MAIN_ADDRESS};

// Point is appended only when nonzero: ANNA {2,240,12,3} gives "2:240/12.3", UWE gives "2:240/10".
IString msgidAddress(const FidoAddress& a) {
    return IString::number(a.zone) + ":" + IString::number(a.net) + "/" + IString::number(a.node) +
           (a.point ? "." + IString::number(a.point) : IString());
}

// IString positions start at 1 and indexOf gives 0 when absent: "Uwe Berger" has its blank at 4,
// giving subString(1, 3) = "Uwe"; "All" has none and is returned whole.
IString firstName(const IString& name) {
    std::size_t blank = name.indexOf(" ");
    return blank ? name.subString(1, blank - 1) : name;
}

// Builds the messages of one area, each a day apart from the start.
class AreaMessages {
public:
    // echo chooses between echomail (Squish areas, origin and path lines) and netmail-style
    // private messages.
    AreaMessages(const IString& tag, bool echo) : tag_(tag), echo_(echo) {}

    void add(const Person& from, const Person& to, const IString& subject, const IString& body,
             std::uint32_t attributes = 0) {
        NodeMessage message;
        // Day and hour come from the message's index in the area: index 12 gives day 13 at
        // 8:17:30, so the first 28 messages fall on different days.
        DateTimeParts written{
            2026, 11, 1 + static_cast<int>(messages_.size() % 28), 8 + static_cast<int>(messages_.size() % 12), 17, 30};
        // Echo messages always go to the node's own address; other messages go to the recipient's
        // address and are marked private.
        FidoAddress destination = echo_ ? MAIN_ADDRESS : to.address;
        message.header = messageHeader(from.name, from.address, to.name, destination, subject,
                                       attributes | (echo_ ? 0 : ATTR_PRIVATE), written);
        // The MSGID serial grows by one per message of the area, so no two messages of an area
        // share it; each area starts again at the same base.
        message.control = ("\x01MSGID: " + msgidAddress(from.address) + " " +
                           IString::number(0x6a3f0100 + static_cast<long long>(messages_.size())) +
                           "\x01"
                           "CHRS: LATIN-1 2")
                              .str();
        // Lines end in "\r", as message bodies keep them, followed by a tear line.
        IString text = "Hello " + firstName(to.name) + "!\r\r" + body + "\r\rRegards,\r" + from.name +
                       "\r\r--- GoldED+/LNX 1.1.5\r";
        // Echomail adds the origin line with the sender's address, SEEN-BY, and a PATH from the
        // sender's net/node to 240/5.
        if (echo_)
            text += " * Origin: Somewhere in Fidonet (" + msgidAddress(from.address) +
                    ")\rSEEN-BY: 240/5 10 12 20\r\x01PATH: " + IString::number(from.address.net) + "/" +
                    IString::number(from.address.node) + " 240/5\r";
        message.text = text.str();
        messages_.push_back(message);
    }

    // Appends to the area at node/path in the given format; the result is appendMessages' success.
    bool write(const std::filesystem::path& node, const IString& path, std::int16_t format) const {
        return appendMessages((node / path.str()).string(), format, messages_);
    }

private:
    IString tag_;
    bool echo_;
    std::vector<NodeMessage> messages_;
};

// Three subjects hold "for sale", one of them from FRIEND, the sender the Reject job's exception
// names; three letters go to COORDINATOR, the last already marked received.
AreaMessages netmail() {
    AreaMessages area("NETMAIL", false);
    area.add(UWE, ME, "Node list update", "The new nodelist segment is in the file area.");
    area.add(PETE, COORDINATOR, "Routing question", "Which hub routes zone 1 mail for net 240 now?");
    area.add(MARIA, COORDINATOR, "New node application", "I would like to apply for a node number in net 240.");
    area.add(SPAMMER, ME, "Modems for sale", "Cheap modems for sale, 28800 bps, write back today.");
    area.add(FRIEND, ME, "Boat for sale", "My old boat is for sale, you said you wanted one?");
    area.add(ANNA, ME, "Point setup", "My point system is running, thanks for the help.");
    area.add(SPAMMER, ME, "Disks for sale", "Boxes of disks for sale, best price in the region.");
    area.add(UWE, COORDINATOR, "Echo link", "Please link FIDO.CHAT for my node.", ATTR_RECEIVED);
    area.add(PETE, ME, "Crash mail test", "Testing crash mail between the zones.");
    area.add(MARIA, ME, "Thanks", "Thank you for the quick answer.");
    return area;
}

// Twelve messages: three to MODERATOR, one "Make money fast" for the spam Kill job, and one
// written by the sysop.
AreaMessages fidoSysop() {
    AreaMessages area("FIDO.SYSOP", true);
    area.add(UWE, ALL, "Announce: new echo OS2.PROG", "OS2.PROG is now available from the hub.");
    area.add(ANNA, MODERATOR, "Off-topic thread", "The thread about cars should move elsewhere.");
    area.add(PETE, ALL, "Tosser settings", "Which tosser do you use with Squish bases?");
    area.add(MARIA, ME, "Your node entry", "Your nodelist entry lists the wrong phone number.");
    area.add(UWE, MODERATOR, "Rules update", "Please post the updated echo rules monthly.");
    area.add(SPAMMER, ALL, "Make money fast", "Make money fast with this simple trick!");
    area.add(FRIEND, ALL, "Sysop meeting", "The next sysop meeting is on Saturday.");
    area.add(ANNA, ALL, "Re: Tosser settings", "Squish with hpt works well here.");
    area.add(PETE, MODERATOR, "Question on rules", "Are file announcements allowed here?");
    area.add(ME, ALL, "Announce: node 2:240/5 moved", "My node runs on new hardware since Monday.");
    area.add(MARIA, ALL, "Backups", "How often do you back up your message bases?");
    area.add(UWE, ME, "Hub change", "Your mail will be routed through 240/10 soon.");
    return area;
}

// Ten messages, three with "money" in the subject, one of them written by the sysop himself.
AreaMessages fidoChat() {
    AreaMessages area("FIDO.CHAT", true);
    area.add(ANNA, ALL, "Good morning", "Good morning everybody, coffee is ready.");
    area.add(SPAMMER, ALL, "Make money at home", "Work from home and make money!");
    area.add(PETE, ALL, "Weekend plans", "Anyone going to the swap meet?");
    area.add(MARIA, MODERATOR, "Flame war", "Could you please stop the flame war in here?");
    area.add(UWE, ALL, "Re: Weekend plans", "I will be there with a box of old cards.");
    area.add(ME, ALL, "Make money with your hobby?", "Has anybody tried to make money with Fido? Just curious.");
    area.add(FRIEND, ME, "Long time", "Long time no see, how are you?");
    area.add(ANNA, MODERATOR, "Welcome text", "The welcome text of the echo is out of date.");
    area.add(SPAMMER, ALL, "Easy money", "Make money now, reply to this message.");
    area.add(PETE, ALL, "Jokes", "Why did the modem cross the road?");
    return area;
}

AreaMessages os2Prog() {
    AreaMessages area("OS2.PROG", true);
    area.add(UWE, ALL, "Presentation Manager question", "How do I make a notebook with major tabs?");
    area.add(ANNA, ALL, "Re: Presentation Manager question", "Use BKS_MAJORTABLEFT when you create it.");
    area.add(PETE, ME, "Your tosser tool", "Your tool saves me a lot of work, thanks.");
    area.add(SPAMMER, ALL, "Make money programming", "Make money programming from home!");
    area.add(MARIA, ALL, "Announce: REXX library 2.0", "Version 2.0 of my REXX library is out.");
    area.add(UWE, ALL, "Semaphores", "DosRequestMutexSem waits forever, why?");
    area.add(ANNA, ALL, "Re: Semaphores", "Another process still owns the semaphore.");
    area.add(PETE, ALL, "Compilers", "Which C++ compiler do you use on OS/2?");
    return area;
}

// Written without echo lines and marked private; one goes to the sysop, the letter the bad-area
// Kill job's exception names.
AreaMessages badMessages() {
    AreaMessages area("BAD_MSGS", false);
    area.add(UWE, ALL, "Unknown area TEST.ECHO", "This message came in for an area this node does not carry.");
    area.add(PETE, ME, "Duplicate", "A duplicate that the tosser put aside.");
    area.add(SPAMMER, ALL, "Make money", "More spam from an unknown area.");
    return area;
}

// The paths name the same directories and bases that writeAreas fills; "-$" marks the Squish
// areas, the others are *.MSG.
void writeSquishCfg(const std::filesystem::path& node) {
    std::ofstream cfg(node / "squish.cfg");
    cfg << "; squish.cfg of the example node: two addresses, netmail in *.MSG,\n"
           "; echo and local areas in Squish (-$), bad messages in *.MSG.\n"
           "Address 2:240/5\n"
           "Address 1:230/8\n"
           "Origin  Example node for TULM\n"
           "NetArea    NETMAIL     mail\\netmail\n"
           "BadArea    BAD_MSGS    mail\\bad\n"
           "EchoArea   FIDO.SYSOP  mail\\fidosyso -$ 2:240/10\n"
           "EchoArea   FIDO.CHAT   mail\\fidochat -$ 2:240/10\n"
           "EchoArea   OS2.PROG    mail\\os2prog  -$ 2:240/10 1:230/44\n"
           "LocalArea  PERSONAL    mail\\personal -$\n"
           "LocalArea  ARCHIVE     mail\\archive  -$\n";
}

template <class Job>
Job job(const IString& comment, const IString& source, std::int32_t priority) {
    return defaultJob<Job>(comment, source, priority);
}

// Defaults first; each caller then sets the single condition its exception tests.
JobException exception() {
    JobException e;
    e.setDefaults();
    return e;
}

// Each exception record is written directly after a job of its own type; the job priorities fall
// from 9 to 1 in writing order.
bool writeConfiguration(const std::filesystem::path& node) {
    ConfigFileWriter config((node / "tulm2.cfg").string(), SYSOP, ".");
    config.logFile("tulmex.log");

    // The group lists hold area tags, which must match the tags in squish.cfg.
    GroupRecord conferences("Conferences", GROUP_ALL_SELECTED, {"FIDO.SYSOP", "FIDO.CHAT", "OS2.PROG"});
    GroupRecord echos("Echos", GROUP_ECHOS_WITHOUT, {"FIDO.SYSOP"});
    GroupRecord netmailAreas("Netmail", GROUP_NETMAIL_WITHOUT, {});
    GroupRecord everything("Everything", GROUP_AREAS_WITHOUT, {"BAD_MSGS", "ARCHIVE"});
    config.record(TAG_AREA_GROUP, conferences);
    config.record(TAG_AREA_GROUP, echos);
    config.record(TAG_AREA_GROUP, netmailAreas);
    config.record(TAG_AREA_GROUP, everything);

    MoveJob personal = job<MoveJob>("Personal mail from the echos", "[Conferences]", 9);
    personal.toName = SYSOP;
    personal.destination = "PERSONAL";
    config.record(TAG_MOVE_JOB, personal);
    JobException fromMe = exception();
    fromMe.fromSysop = 1;
    config.record(TAG_MOVE_EXCEPTION, fromMe);

    ForwardJob coordinator = job<ForwardJob>("Netmail for the coordinator", "[Netmail]", 8);
    coordinator.toName = "Coordinator";
    coordinator.destination = "NETMAIL";
    coordinator.forwardToName = "Peter Coordinator";
    coordinator.forwardToAddress = parseAddress("2:240/1");
    coordinator.directForward = 0;
    coordinator.textOnTop = 1;
    // Line breaks in the added texts are "\r", as in the message bodies.
    coordinator.appendText = "Peter, this came in for you as coordinator.\rHans";
    config.record(TAG_FORWARD_JOB, coordinator);

    CopyJob archive = job<CopyJob>("Archive letters to the moderator", "FIDO.SYSOP", 7);
    archive.toName = "Moderator";
    archive.destination = "ARCHIVE";
    archive.destinationKind = DESTINATION_AREA;
    config.record(TAG_COPY_JOB, archive);

    CopyJob announcements = job<CopyJob>("Announcements report", "[Everything]", 6);
    announcements.subject = "Announce";
    announcements.destination = "announce.txt";
    announcements.destinationKind = DESTINATION_FILE;
    announcements.setReceived = 0;
    config.record(TAG_COPY_JOB, announcements);

    KillJob spam = job<KillJob>("Kill spam in the echos", "[Echos]", 5);
    spam.subject = "make money";
    config.record(TAG_KILL_JOB, spam);
    JobException mine = exception();
    mine.fromSysop = 1;
    config.record(TAG_KILL_EXCEPTION, mine);

    ForwardJob chatModerator = job<ForwardJob>("Moderator mail from FIDO.CHAT", "FIDO.CHAT", 4);
    chatModerator.toName = "Moderator";
    chatModerator.destination = "NETMAIL";
    chatModerator.forwardToName = "Chat Moderator";
    chatModerator.forwardToAddress = parseAddress("1:230/44");
    // The two Forward jobs differ in directForward and textOnTop, so both settings of each appear
    // in the file.
    chatModerator.directForward = 1;
    chatModerator.textOnTop = 0;
    chatModerator.appendText = "Forwarded by the echo robot of 2:240/5.";
    config.record(TAG_FORWARD_JOB, chatModerator);

    RejectJob adverts = job<RejectJob>("Reject adverts in netmail", "NETMAIL", 3);
    adverts.subject = "for sale";
    adverts.destination = "NETMAIL";
    adverts.textOnTop = 1;
    adverts.appendText = "This node accepts no adverts by netmail.\rYour message has been deleted.";
    config.record(TAG_REJECT_JOB, adverts);
    JobException friendly = exception();
    friendly.fromName = FRIEND.name;
    config.record(TAG_REJECT_EXCEPTION, friendly);

    // No criteria are set on this job, only its exception.
    KillJob bad = job<KillJob>("Clean out bad messages", "BAD_MSGS", 1);
    config.record(TAG_KILL_JOB, bad);
    JobException forMe = exception();
    forMe.toSysop = 1;
    config.record(TAG_KILL_EXCEPTION, forMe);

    return config.close();
}

bool writeAreas(const std::filesystem::path& node) {
    // Creating mail/netmail also creates mail, where the Squish areas are written under their base
    // names.
    std::filesystem::create_directories(node / "mail" / "netmail");
    std::filesystem::create_directories(node / "mail" / "bad");
    // && stops at the first area that fails; PERSONAL and ARCHIVE are written empty so that Move
    // and Copy find their bases.
    return netmail().write(node, "mail/netmail", AREA_FORMAT_MSG) &&
           badMessages().write(node, "mail/bad", AREA_FORMAT_MSG) &&
           fidoSysop().write(node, "mail/fidosyso", AREA_FORMAT_SQUISH) &&
           fidoChat().write(node, "mail/fidochat", AREA_FORMAT_SQUISH) &&
           os2Prog().write(node, "mail/os2prog", AREA_FORMAT_SQUISH) &&
           AreaMessages("PERSONAL", false).write(node, "mail/personal", AREA_FORMAT_SQUISH) &&
           AreaMessages("ARCHIVE", false).write(node, "mail/archive", AREA_FORMAT_SQUISH);
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 for wrong usage, 1 for an unusable directory or a failed write.
    if (argc != 2) {
        std::cerr << "usage: make_example_node DIRECTORY\n";
        return 2;
    }
    std::filesystem::path node(argv[1]);
    std::error_code error;
    // The error_code form does not throw; an existing directory is accepted unless it already
    // holds squish.cfg.
    std::filesystem::create_directories(node, error);
    if (error || std::filesystem::exists(node / "squish.cfg")) {
        std::cerr << "make_example_node: " << node.string() << " must be a new or empty directory\n";
        return 1;
    }
    writeSquishCfg(node);
    ApiInfo info;
    info.defaultZone = static_cast<std::uint16_t>(MAIN_ADDRESS.zone);
    // The message API runs around both writes and is stopped also when one of them fails.
    startMessageApi(info);
    // The configuration is written only when every area was written.
    bool written = writeAreas(node) && writeConfiguration(node);
    stopMessageApi();
    if (!written) {
        std::cerr << "make_example_node: could not write the node in " << node.string() << "\n";
        return 1;
    }
    std::cout << "Example node written to " << node.string() << "\n";
    return 0;
}
