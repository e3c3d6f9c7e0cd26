// The five job pages: each gives its window, controls and record fields to
// the shared JobPage behaviour; the Copy page adds its switch between a
// destination area and a report file.
#pragma once

#include "job_page_base.h"

class MoveJobPage : public JobPageOf<MoveJob> {
public:
    MoveJobPage(IWindow* parent, IWindow* owner);
};

class ForwardJobPage : public JobPageOf<ForwardJob> {
public:
    ForwardJobPage(IWindow* parent, IWindow* owner);
};

class RejectJobPage : public JobPageOf<RejectJob> {
public:
    RejectJobPage(IWindow* parent, IWindow* owner);
};

class CopyJobPage : public JobPageOf<CopyJob> {
public:
    CopyJobPage(IWindow* parent, IWindow* owner);

protected:
    // "Copy to file": enables the Filename entry or the Destination combo.
    bool particularSelected(unsigned long id) override;
    void showParticular(const CopyJob& job) override;
    void saveParticular(CopyJob& job) override;

private:
    void enableDestination(bool toFile);
};

class KillJobPage : public JobPageOf<KillJob> {
public:
    KillJobPage(IWindow* parent, IWindow* owner);
};
