/*
 * Turns the global configuration into a file's bytes and back. Saving builds the whole file in
 * memory, then hands it to replaceFileContents. The file holds the magic, the sysop name and
 * squish.cfg path as lines, the log file record, the groups, then each job list with every job
 * followed by its exceptions. Loading checks the magic, clears the configuration, reads the two
 * leading lines and then reads record after record by tag. Exception records attach to the current
 * job, so they must follow their job, as configurationBytes writes them.
 */
#include "config_storage.h"

#include "byte_order.h"
#include "config_file.h"
#include "config_lists.h"
#include "file_path.h"
#include "file_replace.h"

#include <sstream>

namespace {

void readRecords(std::istream& in) {
    // A legacy tag's 8 bytes are skipped unread. An unknown tag is dropped, its false return
    // ignored, and the next byte is taken as a tag.
    constexpr int LEGACY_BODY_BYTES = 8;
    for (int tag = in.get(); tag != std::istream::traits_type::eof(); tag = in.get()) {
        if (tag == TAG_LEGACY)
            in.ignore(LEGACY_BODY_BYTES);
        else
            readConfigurationRecord(tag, in);
    }
}

void writeTag(std::ostream& out, int tag) { out.put(static_cast<char>(tag)); }

void writeGroups(std::ostream& out) {
    RecordList<AreaGroup>& list = AreaGroupList;
    // The walk uses list.current, so afterwards current is the end entry, which is itself never
    // written.
    for (list.current = list.first; list.current != list.end; list.current = list.current->next) {
        writeTag(out, TAG_AREA_GROUP);
        list.current->writeTo(out);
    }
}

template <class Job>
void writeJobs(std::ostream& out, RecordList<Job>& list, int jobTag, int exceptionTag) {
    // Neither the job end entry nor any exception end entry is written, so their data is not
    // saved.
    for (list.current = list.first; list.current != list.end; list.current = list.current->next) {
        writeTag(out, jobTag);
        list.current->writeTo(out);
        const Job& job = *list.current;
        for (const JobException* exception = job.exceptionFirst; exception != job.exceptionEnd;
             exception = exception->next) {
            writeTag(out, exceptionTag);
            exception->writeTo(out);
        }
    }
}

}  // namespace

std::string configurationBytes() {
    std::ostringstream out(std::ios::binary);
    unsigned char magic[4];
    encodeUInt32(magic, CONFIG_MAGIC);
    out.write(reinterpret_cast<const char*>(magic), sizeof magic);
    writeLine(out, SysopName);
    writeLine(out, SquishCfgPath);
    // The log file is the one text that goes out as a tagged record rather than as a leading line.
    writeTag(out, TAG_LOG_FILE);
    writeLine(out, LogFile);
    writeGroups(out);
    writeJobs(out, MoveJobList, TAG_MOVE_JOB, TAG_MOVE_EXCEPTION);
    writeJobs(out, CopyJobList, TAG_COPY_JOB, TAG_COPY_EXCEPTION);
    writeJobs(out, ForwardJobList, TAG_FORWARD_JOB, TAG_FORWARD_EXCEPTION);
    writeJobs(out, RejectJobList, TAG_REJECT_JOB, TAG_REJECT_EXCEPTION);
    writeJobs(out, KillJobList, TAG_KILL_JOB, TAG_KILL_EXCEPTION);
    return out.str();
}

IString notValidFileText(const IString& fileName) {
    return fileName + " is not a valid Corvander/2 configuration file!";
}

IString oldFileConvertedText(const IString& fileName) {
    return fileName + " is an old (v0.8x) Corvander/2 configuration file!" +
           " It'l be converted during load. Save it after loading!";
}

IString saveFailedText(const IString& fileName) {
    return fileName + " could not be written! The configuration is not saved.";
}

bool loadConfiguration(const IString& fileName, ConfigNotices& notices) {
    // The field readers test OldFormatLoad while readRecords runs, so it must be set before them.
    OldFormatLoad = 0;
    std::istringstream in;
    std::uint32_t magic = openConfigurationFile(fileName, in);
    if (magic != CONFIG_MAGIC && magic != CONFIG_MAGIC_V08) {
        notices.notValidFile(fileName);
        return false;
    }
    if (magic == CONFIG_MAGIC_V08) {
        OldFormatLoad = 1;
        notices.oldFileConverted(fileName);
    }
    // Clearing comes only after the magic is accepted, so a rejected file leaves the lists as they
    // were.
    clearConfiguration();
    SysopName = readLine(in);
    SquishCfgPath = readLine(in);
    readRecords(in);
    // After an old-layout load ConfigModified keeps the value it had before.
    if (!OldFormatLoad) ConfigModified = 0;
    return true;
}

void saveConfiguration(const IString& fileName, ConfigNotices& notices) {
    // The whole file is built in memory before anything is written.
    if (replaceFileContents(nativePath(fileName), configurationBytes()))
        ConfigModified = 0;
    else
        notices.saveFailed(fileName);
}
