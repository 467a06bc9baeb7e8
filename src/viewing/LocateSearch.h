#pragma once

#include "core/MessageService.h"
#include "viewing/Matcher.h"

#include <QString>

#include <string>
#include <vector>

namespace core {
struct Settings;
}

namespace viewing {

// A field as the locate window lists it: its title (the grid's caption) and whether the grid
// shows it.
struct LocateField {
    std::string column;
    QString title;
    bool visible = true;
};

// What the locate window asks of the component that shows it: the fields to list, one search
// on the table, and the boxes of locate. The window knows nothing more of the component, so
// either can change without the other.
class LocateSearch {
public:
    // The fields to list, in the order the window shows them.
    virtual std::vector<LocateField> listedFields() const = 0;
    // One search on the bound table; true when the cursor moved to a matching record.
    virtual bool find(LocateFrom from, const std::string& column, const QString& value,
                      MatchType matchType, bool caseSensitive) = 0;
    // The settings whose fonts, zoom and colors the window shows itself in.
    virtual const core::Settings& settings() const = 0;
    // The typed boxes of locate: "Information", "Warning" or "Error" with their icon.
    virtual void tell(core::MessageIcon icon, const QString& text) = 0;

protected:
    ~LocateSearch() = default;
};

} // namespace viewing
