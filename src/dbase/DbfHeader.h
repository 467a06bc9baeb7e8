#pragma once

#include "Date.h"
#include "Record.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dbase {

// The header of a .DBF file (DbfLayout.h), read and checked by the rules a reader relies on to
// find the records: a known version, a header length that holds whole field descriptors and
// their terminator with nothing but padding after it, descriptors a reader can use, a record
// length that is the widths plus the deletion mark, and a file long enough for every record the
// header counts. The engine opens no file that fails them, and nothing writes into the header
// of such a file: a file that merely starts like a table (a text file given a table's name)
// must stay as it is.
struct DbfHeader {
    // The header length is a 16-bit number: this many bytes always hold the whole header.
    static constexpr size_t kLongestHeader = 65535;

    // Reads the header from the first bytes of a file of `fileSize` bytes. `first` must hold the
    // whole header, which min(fileSize, kLongestHeader) bytes always do; a header longer than
    // `first` is taken as one longer than the file.
    static DbfHeader check(std::span<const unsigned char> first, uint64_t fileSize);

    // Empty for a sound header; otherwise what is wrong, worded to follow the file's name:
    // "is damaged: the record length does not match the fields".
    std::string problem;

    uint8_t version = 0;
    uint16_t headerLength = 0;
    uint16_t recordLength = 0;
    uint32_t recordCount = 0; // as the header counts them
    uint8_t mdxFlag = 0;
    uint8_t languageDriver = 0;
    Date lastUpdate;              // the empty date where the header's is no calendar day
    std::vector<FieldDef> fields; // with their offsets in the record

    bool sound() const { return problem.empty(); }

    // True for the dBASE III/IV versions, whose byte 28 is the production-index flag. The
    // FoxPro versions the engine also reads keep other table flags in that byte.
    bool isDbase() const;
};

} // namespace dbase
