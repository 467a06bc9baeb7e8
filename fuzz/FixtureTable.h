#pragma once

#include "dbase/Table.h"

#include <string>
#include <utility>
#include <vector>

// The table the index target reads its fuzzed .MDX beside, and that the seeds are made from.
namespace fuzz {

using TagList = std::vector<std::pair<std::string, std::string>>; // name, expression

// A field of each kind a key reads (text, whole number, amount, date) and one it cannot (a
// logical), so that a fuzzed expression meets every case.
std::vector<dbase::FieldDef> fixtureFields();

// Creates the table with `records` records (every tenth one deleted) and these tags. With 90
// records the keys of every kind fill more than one node, so each tag has a root above its
// leaves.
void makeFixtureTable(const std::string& path, int records, const TagList& tags);

} // namespace fuzz
