#include "core/InventoryFile.h"

#include "core/FieldCatalogue.h"
#include "core/MessageService.h"
#include "core/TextFormat.h"
#include "dbase/DbfLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace core {
namespace {

const QString kTableExtension = QStringLiteral(".DBF");
const QString kIndexExtension = QStringLiteral(".MDX");

bool sameNameIgnoringAsciiCase(const QString& a, const QString& b) {
    return UpperAscii(toNativePath(a)) == UpperAscii(toNativePath(b));
}

std::runtime_error writeError(const QString& path, const QFile& file) {
    return std::runtime_error("Cannot clear the index flag of " + toNativePath(path) + ": " +
                              file.errorString().toStdString());
}

uint32_t littleEndian(const QByteArray& bytes, size_t at, size_t size) {
    uint32_t value = 0;
    for (size_t i = size; i-- > 0;) {
        value = value << 8 | static_cast<uint8_t>(bytes[static_cast<qsizetype>(at + i)]);
    }
    return value;
}

bool isKnownFieldType(char type) {
    return type == 'C' || type == 'N' || type == 'F' || type == 'D' || type == 'L' || type == 'M' ||
           type == 'B' || type == 'G' || type == 'P';
}

// The field list from byte 32 to the header length: whole descriptors the engine would read,
// then the terminator and nothing but zeros up to the header length. Returns the record length
// the fields add up to (the deletion mark included), or 0 when the list is not sound.
uint32_t soundFieldList(const QByteArray& header) {
    namespace layout = dbase::layout;
    const auto length = static_cast<size_t>(header.size());
    uint32_t recordLength = 1;
    size_t pos = layout::kHeaderSize;
    for (; pos < length &&
           static_cast<uint8_t>(header[static_cast<qsizetype>(pos)]) != layout::kHeaderTerminator;
         pos += layout::kDescriptorSize) {
        if (pos + layout::kDescriptorSize > length) return 0;
        const QByteArray d = header.mid(static_cast<qsizetype>(pos), layout::kDescriptorSize);
        const QByteArray name = d.left(layout::kFieldNameSize).split('\0').front();
        const bool printableName =
            !name.isEmpty() && std::all_of(name.begin(), name.end(), [](char c) {
                return static_cast<uint8_t>(c) > 32 && static_cast<uint8_t>(c) < 127;
            });
        char type = d[layout::kFieldType];
        if (type >= 'a' && type <= 'z') type = static_cast<char>(type - 'a' + 'A');
        uint32_t width = static_cast<uint8_t>(d[layout::kFieldWidth]);
        uint32_t decimals = static_cast<uint8_t>(d[layout::kFieldDecimals]);
        if (type == 'C') { // wider than 255: the high byte of the width is in the decimals
            width += decimals * 256;
            decimals = 0;
        }
        const bool widthFits = width > 0 && (type != 'D' || width == 8) &&
                               (type != 'L' || width == 1) &&
                               ((type != 'N' && type != 'F') || decimals < width);
        if (!printableName || !isKnownFieldType(type) || !widthFits) return 0;
        recordLength += width;
    }
    if (pos >= length || pos == layout::kHeaderSize) return 0; // no terminator, or no field
    const QByteArray after = header.mid(static_cast<qsizetype>(pos + 1));
    if (std::any_of(after.begin(), after.end(), [](char c) { return c != 0; })) return 0;
    return recordLength;
}

// Whether the file holds a dBASE III/IV table by the rules the engine opens one by: the header
// length, the field descriptors and their terminator, a record length that is the widths plus
// the deletion mark, and a file long enough for the header and every record it counts. Only
// then may a byte of its header be written: a file that merely starts like one (a text file
// given a table's name) must stay as it is.
bool hasSoundTableHeader(QFile& file) {
    namespace layout = dbase::layout;
    const QByteArray fixed = file.read(layout::kHeaderSize);
    if (fixed.size() < static_cast<qsizetype>(layout::kHeaderSize) ||
        (static_cast<uint8_t>(fixed[layout::kVersion]) & 0x07) != layout::kVersionDbase) {
        return false;
    }
    const uint64_t size = static_cast<uint64_t>(file.size());
    const uint32_t headerLength = littleEndian(fixed, layout::kHeaderLength, 2);
    const uint32_t recordLength = littleEndian(fixed, layout::kRecordLength, 2);
    const uint32_t records = littleEndian(fixed, layout::kRecordCount, 4);
    if (headerLength < layout::kHeaderSize + layout::kDescriptorSize + 1 || headerLength > size ||
        recordLength < 2) {
        return false;
    }
    if (!file.seek(0)) return false;
    const QByteArray header = file.read(headerLength);
    if (header.size() != static_cast<qsizetype>(headerLength)) return false;
    return soundFieldList(header) == recordLength &&
           headerLength + uint64_t(records) * recordLength <= size;
}

bool hasInventoryColumns(const dbase::Table& table) {
    if (table.fieldCount() != kFieldCount) return false;
    for (int number = 1; number <= kFieldCount; ++number) {
        if (UpperAscii(table.field(number - 1).name) != UpperAscii(CatalogueName(number))) {
            return false;
        }
    }
    return true;
}

} // namespace

QString TableLocation::indexPath() const {
    return folder + tableName + kIndexExtension;
}

TableLocation LocateTable(const QString& path) {
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const qsizetype slash = full.lastIndexOf(QLatin1Char('/'));
    TableLocation location{full.left(slash + 1), full.mid(slash + 1)};
    // Only the table extension is dropped, not everything after the first ".": "home.2024.dbf"
    // must open home.2024.DBF and never a neighbouring home.DBF.
    QString& name = location.tableName;
    if (name.size() > kTableExtension.size() &&
        name.endsWith(kTableExtension, Qt::CaseInsensitive)) {
        name.chop(kTableExtension.size());
    }
    return location;
}

std::optional<QString> FindCompanionFile(const QString& folder, const QString& fileName) {
    if (QFileInfo(folder + fileName).isFile()) return folder + fileName;
    const QStringList entries =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries) {
        if (sameNameIgnoringAsciiCase(entry, fileName)) return folder + entry;
    }
    return std::nullopt;
}

std::string toNativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

void OpenTable(dbase::Table& table, const TableLocation& location, dbase::ShareMode share,
               dbase::Access access) {
    table.open(toNativePath(location.folder), toNativePath(location.tableName), share, access);
}

bool CheckDBaseFormat(MessageService& messages, const QString& path) {
    const TableLocation location = LocateTable(path);
    if (!FindCompanionFile(location.folder, location.tableName + kIndexExtension)) {
        // The flag is cleared in the file the engine is about to open, which is not always the
        // path as typed ("MASTER" opens MASTER.DBF).
        if (const auto tableFile =
                FindCompanionFile(location.folder, location.tableName + kTableExtension)) {
            RemoveMDXByte(*tableFile);
        }
    }

    dbase::Table check;
    OpenTable(check, location, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
    const bool passes = hasInventoryColumns(check);
    check.close();

    if (!passes) {
        messages.show({
            .caption = QStringLiteral("Error"),
            .text = QStringLiteral(
                "This DBase file was not created with Vantorel Inventory 95.  It cannot be "
                "opened.  You may, however, import data from this file using the import "
                "function."),
            .buttons = MessageButtons::Ok,
            .icon = MessageIcon::Error,
        });
    }
    return passes;
}

void RemoveMDXByte(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
        return;
    }
    // A zero written into some other file that happens to carry the name would damage it, and
    // the engine refuses that file anyway.
    if (!hasSoundTableHeader(file)) return;
    char flag = 0;
    if (!file.seek(dbase::layout::kMdxFlag) || !file.getChar(&flag) || flag == 0) return;
    const char zero = 0;
    if (!file.seek(dbase::layout::kMdxFlag) || file.write(&zero, 1) != 1) {
        throw writeError(path, file);
    }
    file.close();
    if (file.error() != QFileDevice::NoError) throw writeError(path, file);
}

} // namespace core
