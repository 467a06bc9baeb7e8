/*
 * Finds a table from a typed path, finds its .DBF and .MDX companions whatever their letter case,
 * opens it and checks it has the inventory columns. CheckDBaseFormat ties these steps together.
 * When no .MDX exists it first clears the production-index flag through RemoveMDXByte. It then
 * opens the table read-only, compares its columns with the catalogue and tells the user when they
 * differ. OpenReader gives a second, read-only view of an open table with the same date format and
 * selected index.
 */
#include "core/InventoryFile.h"

#include "core/FieldCatalogue.h"
#include "core/MessageService.h"
#include "core/TextFormat.h"
#include "dbase/DbfHeader.h"
#include "dbase/DbfLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace core {
namespace {

const QString kTableExtension = QStringLiteral(".DBF");
const QString kIndexExtension = QStringLiteral(".MDX");

// Both names go through toNativePath and UpperAscii before comparing, so the comparison is on the
// encoded bytes.
bool sameNameIgnoringAsciiCase(const QString& a, const QString& b) {
    return UpperAscii(toNativePath(a)) == UpperAscii(toNativePath(b));
}

std::runtime_error writeError(const QString& path, const QFile& file) {
    return std::runtime_error("Cannot clear the index flag of " + toNativePath(path) + ": " +
                              file.errorString().toStdString());
}

// Only a file whose whole header is sound may have a byte of its header written, and only a
// dBASE III/IV header keeps the production-index flag at that byte.
bool hasSoundTableHeader(QFile& file) {
    const qint64 size = file.size();
    // Reads no more than the longest header the format allows, less for a shorter file, and also
    // passes check the full file size.
    const QByteArray first = file.read(std::min<qint64>(size, dbase::DbfHeader::kLongestHeader));
    const dbase::DbfHeader header =
        dbase::DbfHeader::check(std::span(reinterpret_cast<const unsigned char*>(first.constData()),
                                          static_cast<size_t>(first.size())),
                                static_cast<uint64_t>(size));
    return header.sound() && header.isDbase();
}

// Fails when the column count differs or when any column's name differs from the catalogue name at
// its position, ignoring case. Column types are not compared.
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

// The path is made absolute and cleaned, then split after its last '/': "C:/data/Home.dbf" gives
// folder "C:/data/" and table name "Home". A name that is only ".DBF" keeps it.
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
    // The exact name is tried first. Only when it fails is the folder listing, sorted by name,
    // searched, and the first match ignoring case wins.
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

    // Opened shared and read-only, and closed again before any message is shown.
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
    // Nothing is written when the flag cannot be read or is already zero.
    if (!file.seek(dbase::layout::kMdxFlag) || !file.getChar(&flag) || flag == 0) return;
    const char zero = 0;
    if (!file.seek(dbase::layout::kMdxFlag) || file.write(&zero, 1) != 1) {
        throw writeError(path, file);
    }
    // An error reported on closing still counts as a failed write and throws.
    file.close();
    if (file.error() != QFileDevice::NoError) throw writeError(path, file);
}

// The reader opens the same file as a separate, shared, read-only table, so moving through it
// leaves the caller's table where it was. The caller owns it.
std::unique_ptr<dbase::Table> OpenReader(const dbase::Table& table, dbase::Table::Filter filter) {
    auto reader = std::make_unique<dbase::Table>();
    reader->openFile(table.path(), dbase::ShareMode::Shared, dbase::Access::ReadOnly);
    reader->setDateFormat(table.dateFormat());
    reader->selectIndex(table.selectedIndex());
    reader->setFilter(std::move(filter));
    return reader;
}

} // namespace core
