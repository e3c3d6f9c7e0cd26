// The job selector of the text and exceptions pages: a drop-down list whose
// line n stands for the n-th job of a job list, or the single line
// "! NO ENTRY !" while the list holds no job. Its lines are rebuilt when the
// type's fill flag is clear, and also when they no longer stand for the jobs
// they were built from (another configuration window changed the list and
// filled its own selector), so that a line never stands for another job.
#pragma once

#include <cassert>
#include <cstdint>

#include "combo_box.h"
#include "config_model.h"
#include "list_positions.h"
#include "record_lines.h"

template <class Job>
class JobSelector : public IComboBox {
public:
    JobSelector(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle, IStyle style,
                RecordList<Job>& list, std::int32_t& filled)
        : IComboBox(id, parent, owner, rectangle, style), list_(list), filled_(filled) {}

    // Brings the lines up to date and selects the line of the list's current
    // job (the last job while the end entry is current), which raises
    // `selected`. False, with "! NO ENTRY !" selected, when the list has no job.
    bool refresh() {
        const long jobs = recordCount(list_.first, list_.end);
        if (jobs == 0) {
            lines_.forget();
            removeAll();
            addAsLast("! NO ENTRY !");
            select(0);
            return false;
        }
        bringLinesUpToDate();
        long line = positionOf(list_.first, list_.end, list_.current);
        if (line < 0 || line == jobs) line = jobs - 1;
        select(line);
        return true;
    }

    // The job that the selected line stands for (the first job when none is
    // selected, the end entry while "! NO ENTRY !" shows); null when the lines
    // no longer stand for the list.
    Job* selectedJob() const {
        if (!showsJobs()) return list_.first == list_.end ? list_.end : nullptr;
        if (!linesStandForJobs()) return nullptr;
        assert(count() == lines_.count());
        const long line = selection();
        return recordAt(list_.first, list_.end, line < 0 ? 0 : line);
    }

    // The lines stand for jobs, not for an empty list.
    bool showsJobs() const { return lines_.count() != 0; }

    // The job whose line is selected, found by identity also when the lines
    // no longer stand for the list, with its line selected again once the
    // lines are up to date as refresh brings them; `selected` is raised while
    // isReselecting(). Null, changing nothing, when that job is gone or no
    // job is shown.
    Job* keepShownJob() {
        const std::uint64_t identity = lines_.identityOn(selection());
        Job* job = identity == 0 ? nullptr : recordWithIdentity(list_.first, list_.end, identity);
        if (!job || job == list_.end) return nullptr;
        bringLinesUpToDate();
        reselecting_ = true;
        try {
            select(positionOf(list_.first, list_.end, job));
        } catch (...) {
            reselecting_ = false;
            throw;
        }
        reselecting_ = false;
        return job;
    }

    // The line of the shown job is being selected again: no job is chosen.
    bool isReselecting() const { return reselecting_; }

private:
    bool linesStandForJobs() const { return lines_.standFor(list_.first, list_.end, false); }

    // Rebuilds the lines while the fill flag is clear or they stand for other jobs.
    void bringLinesUpToDate() {
        if (filled_ == 0 || !linesStandForJobs()) {
            filled_ = 1;
            fillJobs();
        }
    }

    // One line per job, its Comment, in list order; none for the end entry.
    void fillJobs() {
        removeAll();
        for (Job* job = list_.first; job != list_.end; job = job->next) addAsLast(job->comment);
        lines_.keep(list_.first, list_.end, false);
    }

    RecordList<Job>& list_;
    std::int32_t& filled_;
    RecordLines lines_;
    bool reselecting_ = false;
};
