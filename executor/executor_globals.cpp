/*
 * Defines the executor's switches, start-up time, log stream and squish.cfg lists, and the helpers
 * that create those lists and append records to them.
 */
#include "executor_globals.h"

const IString ProgramId("CORVANDER/2 0.95");

std::int32_t RunMoveJobs = 0;
std::int32_t RunCopyJobs = 0;
std::int32_t RunForwardJobs = 0;
std::int32_t RunRejectJobs = 0;
std::int32_t RunKillJobs = 0;
std::int32_t ShowCriteria = 0;
std::int32_t ScanAllMessages = 0;
std::int32_t TestMode = 0;
std::int32_t WaitForKey = 0;

// StartSeconds is computed from StartDate, so StartDate must stay defined above it in this file:
// within one file, initialisation follows the order of definition.
const LocalDateTime StartDate = localDateTimeNow();
const std::int32_t StartSeconds = secondsOfDay(StartDate);

std::ofstream LogStream;

RecordList<SquishArea> SquishAreaList;
RecordList<OwnAddressNode> OwnAddressList;

namespace {

template <class Record>
Record* appendTo(RecordList<Record>& list) {
    // The fresh record becomes the new end entry, and the caller fills the one it replaced.
    return linkBehindEnd(list.end, new Record());
}

}  // namespace

void freeRecord(SquishArea* area) { delete area; }
void freeRecord(OwnAddressNode* address) { delete address; }

void createExecutorLists() {
    createConfiguration(ConfigProgram::Executor);
    createList(SquishAreaList, new SquishArea());
    createList(OwnAddressList, new OwnAddressNode());
}

SquishArea* appendSquishArea() { return appendTo(SquishAreaList); }
OwnAddressNode* appendOwnAddress() { return appendTo(OwnAddressList); }
