#pragma once

// What the tests read back from a table after its workers are done.

#include "StressTable.h"

#include "dbase/Table.h"

#include <optional>
#include <string>
#include <vector>

namespace stress {

struct RecordState {
    uint32_t recno = 0;
    bool deleted = false;
    std::optional<Signature> signature;
    std::string describe() const; // "record 12 (origin 3.40, version 2)"
};

// Every record of the table in record order, deleted ones included.
std::vector<RecordState> scanRecords(dbase::Table& table);

// Walks every tag in its order with the cursor: each record that is not deleted must come
// exactly once, with keys ascending. Returns what is wrong, tag by tag.
std::vector<std::string> walkTags(dbase::Table& table);

// Problems as lines for a failure message, the first `shown` of them.
std::string listed(const std::vector<std::string>& problems, size_t shown = 12);

} // namespace stress
