// A help library: numbered panels in a text file of our own format.
//   # a comment line
//   .panel 100 Title of the panel
//   Text of the panel; an empty line separates paragraphs,
//   a line starting with "- " is an item of a list.
// A ".panel" line without a valid number opens no panel; its text is skipped.
#pragma once

#include <map>
#include <string>

struct HelpPanel {
    unsigned long number = 0;
    std::string title;
    std::string text;
};

class HelpLibrary {
public:
    // Reads the library; false when the file cannot be read.
    bool read(const std::string& path);
    const HelpPanel* panel(unsigned long number) const;
    const std::map<unsigned long, HelpPanel>& panels() const { return panels_; }

private:
    std::map<unsigned long, HelpPanel> panels_;
};

// The panel as HTML for the help window: escaped paragraphs and lists.
std::string panelHtml(const HelpPanel& panel);
