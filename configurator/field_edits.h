// The fields of a page that the sysop has changed since the page showed its
// record, by the ids of their controls. A page's Save stores these fields and
// leaves every other field as it is stored; while the page is visible it
// follows what another window stores in the other fields. What the page puts
// into its controls itself, while it shows a record or follows a change, is
// no edit.
#pragma once

#include <set>

class FieldEdits {
public:
    // While a Showing lives, the page changes its controls itself.
    class Showing {
    public:
        explicit Showing(FieldEdits& edits) : edits_(edits) { ++edits_.showing_; }
        ~Showing() { --edits_.showing_; }
        Showing(const Showing&) = delete;
        Showing& operator=(const Showing&) = delete;

    private:
        FieldEdits& edits_;
    };

    // The page shows its record afresh: no field is edited.
    void clear() { edited_.clear(); }
    // The control `id` has changed: an edit, unless the page itself is changing it.
    void changed(unsigned long id) {
        if (showing_ == 0) edited_.insert(id);
    }
    bool isEdited(unsigned long id) const { return edited_.count(id) != 0; }
    bool isShowing() const { return showing_ != 0; }

private:
    std::set<unsigned long> edited_;
    int showing_ = 0;
};
