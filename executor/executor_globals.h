// The executor's global state, alive for the whole run: the program id, the
// switches of the command line, the start-up time, the log stream, and the
// areas and own addresses read from squish.cfg. The configuration lists and
// texts (jobs, area groups, SysopName, SquishCfgPath, LogFile) are the model's.
#pragma once

#include "clock.h"
#include "config_model.h"
#include "fido_address.h"
#include "istring.h"
#include "msgapi.h"
#include "squish_cfg_lines.h"

#include <cstdint>
#include <fstream>

extern const IString ProgramId;

// The exit code after a fatal error; also what a failed copy returns.
constexpr int FATAL = 255;

// Switches: nonzero when set.
extern std::int32_t RunMoveJobs;      // -m
extern std::int32_t RunCopyJobs;      // -c
extern std::int32_t RunForwardJobs;   // -f
extern std::int32_t RunRejectJobs;    // -r
extern std::int32_t RunKillJobs;      // -k
extern std::int32_t ShowCriteria;     // -d
extern std::int32_t ScanAllMessages;  // -a
extern std::int32_t TestMode;         // -t
extern std::int32_t WaitForKey;       // -w

// The local date and time of day (seconds since midnight) at start-up: the
// date of generated messages.
extern const LocalDateTime StartDate;
extern const std::int32_t StartSeconds;

extern std::ofstream LogStream;

using AreaFormat = std::int16_t;  // AREA_FORMAT_MSG or AREA_FORMAT_SQUISH

// One area line of squish.cfg.
struct SquishArea {
    IString tag;
    AreaKind kind = AREA_NET;
    AreaFormat format = 0;
    IString path;  // *.MSG directory or Squish base name without extension
    SquishArea* next = nullptr;
};

// One "Address" line of squish.cfg; the first is the main address.
struct OwnAddressNode {
    FidoAddress address{};
    OwnAddressNode* prev = nullptr;
    OwnAddressNode* next = nullptr;
};

extern RecordList<SquishArea> SquishAreaList;
extern RecordList<OwnAddressNode> OwnAddressList;

// Creates every list of the executor with only its end entry: the job lists,
// the area groups, the areas and the own addresses. Lists created before are
// freed.
void createExecutorLists();

// What freeing the lists of the executor's own records frees.
void freeRecord(SquishArea* area);
void freeRecord(OwnAddressNode* address);

// Appends a fresh end entry and returns the former one, to be filled.
SquishArea* appendSquishArea();
OwnAddressNode* appendOwnAddress();
