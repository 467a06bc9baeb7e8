#include "DbfHeader.h"

#include "Bytes.h"
#include "DbfLayout.h"

#include <algorithm>

namespace dbase {
namespace {

constexpr uint8_t kVersionFoxPro = 0xF5;       // FoxPro 2 with memo
constexpr uint8_t kVersionVisualFoxPro = 0x30; // and 0x31 with an autoincrement field
constexpr uint8_t kVersionVisualFoxProAuto = 0x31;
// Visual FoxPro leaves this many bytes after the terminator for the name of its database.
constexpr size_t kVisualFoxProBacklink = 263;

bool isKnownVersion(uint8_t version) {
    return (version & 0x07) == layout::kVersionDbase || version == kVersionFoxPro ||
           version == kVersionVisualFoxPro || version == kVersionVisualFoxProAuto;
}

bool isKnownType(char t) {
    return t == 'C' || t == 'N' || t == 'F' || t == 'D' || t == 'L' || t == 'M' || t == 'B' ||
           t == 'G' || t == 'P';
}

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// One descriptor as a reader takes it; false when a reader could not use it.
bool readDescriptor(const unsigned char* d, FieldDef& f) {
    size_t nameLength = 0;
    while (nameLength < layout::kFieldNameSize && d[layout::kFieldName + nameLength] != 0)
        ++nameLength;
    f.name.assign(reinterpret_cast<const char*>(d + layout::kFieldName), nameLength);
    f.type = upperAscii(static_cast<char>(d[layout::kFieldType]));
    f.width = d[layout::kFieldWidth];
    f.decimals = d[layout::kFieldDecimals];
    // Character fields wider than 255 keep the high byte of the width in the decimals.
    if (f.type == 'C') {
        f.width += f.decimals * 256;
        f.decimals = 0;
    }
    const bool printableName =
        !f.name.empty() && std::all_of(f.name.begin(), f.name.end(), [](char c) {
            return static_cast<unsigned char>(c) > 32 && static_cast<unsigned char>(c) < 127;
        });
    // Widths a reader relies on: a date is 8 characters, a logical 1, and a number has room for
    // its decimals.
    const bool widthOk = f.width > 0 && (f.type != 'D' || f.width == 8) &&
                         (f.type != 'L' || f.width == 1) &&
                         ((f.type != 'N' && f.type != 'F') || f.decimals < f.width);
    return printableName && isKnownType(f.type) && widthOk;
}

} // namespace

bool DbfHeader::isDbase() const {
    return (version & 0x07) == layout::kVersionDbase;
}

DbfHeader DbfHeader::check(std::span<const unsigned char> first, uint64_t fileSize) {
    DbfHeader h;
    const auto fail = [&h](std::string problem) {
        h.problem = std::move(problem);
        return h;
    };
    const size_t available = static_cast<size_t>(std::min<uint64_t>(first.size(), fileSize));
    if (fileSize < layout::kHeaderSize + layout::kDescriptorSize + 1 ||
        available < layout::kHeaderSize)
        return fail("is not a dBASE table: the file is too short");
    const unsigned char* fixed = first.data();
    h.version = fixed[layout::kVersion];
    if (!isKnownVersion(h.version)) return fail("is not a dBASE table: unknown version byte");
    h.headerLength = bytes::get16(fixed + layout::kHeaderLength);
    h.recordLength = bytes::get16(fixed + layout::kRecordLength);
    h.recordCount = bytes::get32(fixed + layout::kRecordCount);
    h.mdxFlag = fixed[layout::kMdxFlag];
    h.languageDriver = fixed[layout::kLanguageDriver];
    h.lastUpdate = Date{fixed[layout::kUpdateYear] + 1900, fixed[layout::kUpdateMonth],
                        fixed[layout::kUpdateDay]};
    if (!h.lastUpdate.isValid()) h.lastUpdate = Date{};
    if (h.headerLength < layout::kHeaderSize + layout::kDescriptorSize + 1 ||
        h.headerLength > available)
        return fail("is damaged: the header length is wrong");
    if (h.recordLength < 2) return fail("is damaged: the record length is wrong");

    const unsigned char* header = first.data();
    size_t pos = layout::kHeaderSize;
    int offset = 1; // the deletion mark comes first
    bool terminated = false;
    while (pos < h.headerLength) {
        if (header[pos] == layout::kHeaderTerminator) {
            terminated = true;
            break;
        }
        if (pos + layout::kDescriptorSize > h.headerLength) break;
        FieldDef f;
        if (!readDescriptor(header + pos, f))
            return fail("is damaged: field " + std::to_string(h.fields.size() + 1) +
                        " has a bad descriptor");
        f.offset = offset;
        offset += f.width;
        h.fields.push_back(std::move(f));
        pos += layout::kDescriptorSize;
    }
    if (!terminated) return fail("is damaged: the field list is not terminated");
    if (h.fields.empty()) return fail("is not a dBASE table: it has no fields");
    // The records start right after the terminator. Some writers leave room after it: zeros, or
    // Visual FoxPro's fixed backlink; anything else means the records are not where the header
    // says.
    const size_t end = pos + 1;
    const bool backlink =
        (h.version == kVersionVisualFoxPro || h.version == kVersionVisualFoxProAuto) &&
        h.headerLength == end + kVisualFoxProBacklink;
    if (!backlink &&
        !std::all_of(header + end, header + h.headerLength, [](unsigned char b) { return b == 0; }))
        return fail("is damaged: the header length does not match the fields");
    if (offset != h.recordLength)
        return fail("is damaged: the record length does not match the fields");

    const uint64_t present = (fileSize - h.headerLength) / h.recordLength;
    if (h.recordCount > present)
        return fail("is damaged: the header counts " + std::to_string(h.recordCount) +
                    " records but the file holds " + std::to_string(present));
    return h;
}

} // namespace dbase
