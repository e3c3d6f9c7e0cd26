// A drop-down list of the texts that a job's Source or Destination can name
// (area tags, and for a Source the groups in brackets). A stored text that is
// not among them is shown as it is stored, as a line of its own behind them,
// so that a job shows, and stores again, what it holds.
#pragma once

#include <vector>

#include "combo_box.h"

class AreaCombo : public IComboBox {
public:
    using IComboBox::IComboBox;

    // Whether the combo offers exactly `texts`, in this order.
    bool offers(const std::vector<IString>& texts) const { return offered_ == texts; }
    // Offers `texts` instead of what it offered before; no line is selected.
    void offer(const std::vector<IString>& texts);

    // Selects the line that holds `stored`, the first such line. An empty
    // text that no line holds leaves no line selected; any other text is
    // shown on a line of its own behind the offered ones.
    void show(const IString& stored);

private:
    void fill();

    std::vector<IString> offered_;
    bool ownLine_ = false;
};
