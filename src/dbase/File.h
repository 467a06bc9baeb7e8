#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace dbase {

// Byte ranges locked by dBASE programs that share a table. Locks are open-file-description
// locks: they belong to one open of the file, so two tables of one process exclude each other
// as two processes do, and closing another descriptor of the file does not drop them.
namespace lock_range {
constexpr uint64_t kWholeFileStart = 0x40000000; // exclusive use: a write lock on all of it
constexpr uint64_t kWholeFileLength = 0xB0000000;
constexpr uint64_t kOpenMarker = 0x40000000;     // shared use: a read lock on this one byte
constexpr uint64_t kHeader = 0xEFFFFFFE;         // header and appending: these two bytes
constexpr uint64_t kHeaderLength = 2;
constexpr uint64_t kMdx = 0xEFFFFFFE;            // in the .MDX file
// Record n (1-based) is locked at one byte below the header.
constexpr uint64_t record(uint32_t recno) { return 0xEFFFFFFEull - recno; }
} // namespace lock_range

// An open file with positioned reads and writes that report every failure as dbase::Error.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    enum class Mode { Read, ReadWrite, CreateNew };
    // Only a regular file opens: a folder, a device or a FIFO is refused (a FIFO without waiting
    // for a writer). Throws dbase::Error naming the path when the file cannot be opened.
    void open(const std::string& path, Mode mode);
    // Like open, but returns false instead of throwing.
    bool tryOpen(const std::string& path, Mode mode);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    const std::string& path() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); } // after a rename

    uint64_t size() const;
    // Reads up to length bytes; returns how many were read (fewer at the end of the file).
    size_t readAt(void* data, size_t length, uint64_t offset) const;
    void readExact(void* data, size_t length, uint64_t offset) const;
    void writeAt(const void* data, size_t length, uint64_t offset);
    void truncate(uint64_t length);
    void sync();

    bool tryLock(uint64_t start, uint64_t length, bool exclusive);
    void waitLock(uint64_t start, uint64_t length, bool exclusive);
    void unlock(uint64_t start, uint64_t length);

private:
    friend class AtomicFile;

    // open() and tryOpen(): false with the reason in `error` (errno, or not a regular file).
    bool openAs(const std::string& path, Mode mode, int& error);

    int fd_ = -1;
    std::string path_;
};

// A file written anew and put in the place of another in one step. The bytes go to a new file
// beside the target (a unique name, created exclusively); commit() flushes it to the disk,
// renames it over the target and makes the rename durable. Until commit() the target is not
// touched, and an AtomicFile dropped without commit() removes its new file: whatever fails,
// and wherever the process stops, the target is the old file or the new one, never a mix.
//
//     AtomicFile out(path);
//     out.file().writeAt(bytes.data(), bytes.size(), 0);
//     out.commit();
//
// Every failure throws dbase::Error naming the target and the system's reason.
class AtomicFile {
public:
    // Creates the new file beside `target`. A symbolic link is followed: the file it names is
    // replaced and the link stays a link. The new file takes over the permissions (and, where
    // the system allows, the group) of the file it replaces; a file made for the first time
    // gets `newFilePermissions` less the umask. A folder or another file that is not a regular
    // file as target is refused.
    explicit AtomicFile(const std::string& target, unsigned newFilePermissions = 0666);
    // Without commit(), closes and removes the new file.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The new file, for reads, writes, locks and truncation. Its messages name the target.
    File& file() { return file_; }
    // The file that is replaced: the target with its symbolic links followed.
    const std::string& target() const { return target_; }
    // Where the new file is until commit().
    const std::string& temporaryPath() const { return temporary_; }

    // Flushes the new file to the disk, renames it over the target and flushes the folder.
    // The new file stays open (and keeps its locks) under the target's name. A failure of the
    // last step leaves the new file in place already: committed() tells.
    void commit();
    bool committed() const { return committed_; }
    // After commit(): the open new file, for the caller to go on using it as the table.
    File release();

private:
    File file_;
    std::string target_;
    std::string temporary_;
    bool committed_ = false;
};

// A read-only view of the first `length` bytes of an open file, shared with its writers: what
// anyone writes through the file is seen here at once. Copy out of it with copy(): a page that
// is gone because another program cut the file makes copy() return false instead of killing
// the process, as touching such a page does.
class Mapping {
public:
    Mapping() = default;
    ~Mapping() { reset(); }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    // Maps the file; false (and nothing mapped) when the system refuses.
    bool map(const File& file, uint64_t length);
    void reset();
    const char* data() const { return data_; }
    uint64_t length() const { return length_; }
    // Copies bytes at offset (within length()); false when the file no longer holds them.
    bool copy(void* to, uint64_t offset, size_t length) const;

private:
    const char* data_ = nullptr;
    uint64_t length_ = 0;
};

// The file in folder named `name`: the exact name if it exists, otherwise the first entry whose
// name matches without regard to ASCII case. nullopt when there is none.
std::optional<std::string> findFileIgnoringCase(const std::string& folder, const std::string& name);

// The folder part of a path, with its trailing "/" ("" for a bare name).
std::string folderOf(const std::string& path);

// The file name of a table's path without its extension: "/data/home.2024.DBF" gives
// "home.2024". The production index is this name with ".MDX" in the same folder.
std::string tableNameOf(const std::string& path);

// Makes the rename of a file in this folder durable.
void syncFolder(const std::string& folder);

} // namespace dbase
