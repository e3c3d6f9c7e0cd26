/*
 * Reads a help library file line by line into panels keyed by number, and renders a panel's text
 * as HTML. read() adds text lines to the open panel until the next ".panel" line or the end of the
 * file. panelHtml turns paragraphs separated by empty lines, and "- " lines, into p and ul
 * elements, escaping all text.
 */
#include "help_library.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

bool parsePanelLine(const std::string& line, HelpPanel& panel) {
    // Skips the six characters of ".panel"; read() calls this only for lines that start with them.
    std::istringstream words(line.substr(6));
    std::string number;
    // Accepts decimal digits only, at most nine, so strtoul cannot overflow: "100" is taken, while
    // "-5", "1e3" and a missing number all fail.
    if (!(words >> number) || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9)
        return false;
    panel.number = std::strtoul(number.c_str(), nullptr, 10);
    // The rest of the line, without its leading whitespace, is the title; it is empty when nothing
    // follows the number.
    std::getline(words >> std::ws, panel.title);
    // The same `current` is reused for each panel, so the previous panel's text must be cleared.
    panel.text.clear();
    return true;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

bool HelpLibrary::read(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    // Runs only after the file has opened, so a failed read keeps the panels that were read
    // before.
    panels_.clear();
    HelpPanel current;
    bool open = false;
    auto finish = [&] {
        // A later panel with the same number replaces the earlier one.
        if (open) panels_[current.number] = current;
    };
    std::string line;
    while (std::getline(in, line)) {
        // Drops the CR of CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Comment lines are skipped everywhere, even inside the text of a panel.
        if (line.rfind("#", 0) == 0) continue;
        // The keyword must end the line or be followed by a space or tab, so a line such as
        // ".panels" is ordinary text.
        if (line.rfind(".panel", 0) == 0 && (line.size() == 6 || line[6] == ' ' || line[6] == '\t')) {
            finish();
            open = parsePanelLine(line, current);
            continue;
        }
        if (open) current.text += line + "\n";
    }
    finish();
    return true;
}

const HelpPanel* HelpLibrary::panel(unsigned long number) const {
    auto it = panels_.find(number);
    return it == panels_.end() ? nullptr : &it->second;
}

std::string panelHtml(const HelpPanel& panel) {
    std::string html = "<h3>" + escaped(panel.title) + "</h3>";
    std::istringstream lines(panel.text);
    std::string line;
    std::string paragraph;
    bool inList = false;
    auto flush = [&] {
        if (!paragraph.empty()) html += "<p>" + escaped(paragraph) + "</p>";
        paragraph.clear();
    };
    while (std::getline(lines, line)) {
        if (line.rfind("- ", 0) == 0) {
            flush();
            if (!inList) html += "<ul>";
            inList = true;
            html += "<li>" + escaped(line.substr(2)) + "</li>";
            continue;
        }
        // Any line that is not a list item closes an open list.
        if (inList) html += "</ul>";
        inList = false;
        if (line.empty())
            flush();
        else
            paragraph += (paragraph.empty() ? "" : " ") + line;
    }
    flush();
    if (inList) html += "</ul>";
    return html;
}
