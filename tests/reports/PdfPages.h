#pragma once

// What a test can learn of a PDF file it printed: how many pages it was given, and, where
// poppler's command-line tools are installed, its text and its document information.
#include "../support/RunProcess.h"

#include <QPdfWriter>

#include <string>

namespace test_pages {

// Counts the pages a PDF writer is given, without reading the file. `onNewPage` runs before
// each new page, to act while a job is printing.
class CountingPdf : public QPdfWriter {
public:
    using QPdfWriter::QPdfWriter;
    bool newPage() override {
        ++newPages;
        if (onNewPage) onNewPage();
        return QPdfWriter::newPage();
    }
    int newPages = 0;
    std::function<void()> onNewPage;
};

inline bool havePoppler() {
    return test_support::runCommand("command -v pdftotext && command -v pdffonts && "
                                    "command -v pdfinfo")
               .exitCode == 0;
}

inline std::string run(const std::string& commandLine) {
    return test_support::runCommand(commandLine).output;
}

inline std::string pdfText(const std::string& path) {
    return run("pdftotext -layout '" + path + "' -");
}

// A field of pdfinfo's report ("Pages", "Title"), without its padding.
inline std::string pdfInfo(const std::string& path, const std::string& field) {
    const std::string info = run("pdfinfo '" + path + "'");
    const size_t at = info.find(field + ":");
    if (at == std::string::npos) return {};
    const size_t from = info.find_first_not_of(' ', at + field.size() + 1);
    return info.substr(from, info.find('\n', from) - from);
}

// The page footers of the file's text in order, as "Page 2|Page 3|".
inline std::string pdfFooters(const std::string& path) {
    std::string footers;
    const std::string text = pdfText(path);
    for (size_t at = text.find("Page "); at != std::string::npos; at = text.find("Page ", at + 1))
        footers += text.substr(at, 6) + "|";
    return footers;
}

} // namespace test_pages
