// Every file the program replaces as a whole (a table, its index, the settings, a pick list)
// must come through a write that fails at any byte as it was: the old bytes, and nothing new
// lying beside them. The file size limit makes the disk refuse every byte past the first
// `limit`, as a full disk would; each replacement is run under every limit short of its
// largest new file.

#include "core/IniFile.h"
#include "dbase/Error.h"
#include "dbase/File.h"
#include "dbase/Table.h"
#include "editing/PickLists.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using dbase::Access;
using dbase::ShareMode;
using dbase::Table;
using test_support::readAll;
using test_support::TempFolder;
using test_support::writeAll;

namespace {

// Every entry of the folder with its bytes (folders and other entries by kind alone).
using FolderImage = std::map<std::string, std::string>;

FolderImage imageOf(const TempFolder& dir) {
    FolderImage image;
    for (const fs::directory_entry& e : fs::directory_iterator(dir.folder())) {
        const std::string name = e.path().filename().string();
        image[name] = e.is_regular_file() ? readAll(e.path().string()) : "<not a file>";
    }
    return image;
}

void restore(const TempFolder& dir, const FolderImage& image) {
    for (const fs::directory_entry& e : fs::directory_iterator(dir.folder()))
        fs::remove_all(e.path());
    for (const auto& [name, bytes] : image) writeAll(dir.file(name), bytes);
}

size_t firstDifference(const std::string& a, const std::string& b) {
    return static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                               a.begin());
}

// How the old and the new folder differ, in a line.
std::string differences(const FolderImage& before, const FolderImage& after) {
    std::string out;
    for (const auto& [name, bytes] : after) {
        const auto old = before.find(name);
        if (old == before.end()) {
            out += " new " + name + ";";
        } else if (old->second != bytes) {
            out += " changed " + name + " (" + std::to_string(old->second.size()) + " to " +
                   std::to_string(bytes.size()) + " bytes, first difference at byte " +
                   std::to_string(firstDifference(old->second, bytes)) + ");";
        }
    }
    for (const auto& [name, bytes] : before)
        if (!after.count(name)) out += " lost " + name + ";";
    return out;
}

using test_support::FileSizeLimit;

// A small table of three records, the second deleted, indexed on ITEM: its files are a few
// KB, so that cutting every write at every byte stays quick.
void makeTable(const TempFolder& dir) {
    const std::string path = dir.file("T.DBF");
    Table::create(path, std::vector<dbase::ColumnDef>{{"Item", dbase::ColumnKind::Character, 12},
                                                      {"Qty", dbase::ColumnKind::Integer}});
    Table t;
    t.openFile(path, ShareMode::Exclusive, Access::ReadWrite);
    for (const char* item : {"pear", "apple", "fig"}) {
        t.insert();
        t.setText(0, item);
        t.setText(1, "7");
        t.post();
    }
    t.first();
    t.next();
    t.remove(); // apple: pack has a record to drop and record numbers to change
    t.addIndex("ITEM", "Upper(Item)");
    t.close();
}

QString qPath(const std::string& path) { return QFile::decodeName(path.c_str()); }

struct Replacement {
    const char* name;
    std::function<void(const TempFolder&)> makeOldFiles;
    // False, or an exception, when the replacement failed.
    std::function<bool(const TempFolder&)> replace;
};

const Replacement kReplacements[] = {
    {"create_a_table_over_an_existing_one", makeTable,
     [](const TempFolder& dir) {
         Table::create(dir.file("T.DBF"),
                       std::vector<dbase::ColumnDef>{{"Name", dbase::ColumnKind::Character, 30},
                                                     {"Cost", dbase::ColumnKind::Float},
                                                     {"Bought", dbase::ColumnKind::Date}});
         return true;
     }},
    // Two files: the new table and then the index on its new record numbers.
    {"pack_a_table", makeTable,
     [](const TempFolder& dir) {
         Table t;
         t.openFile(dir.file("T.DBF"), ShareMode::Exclusive, Access::ReadWrite);
         t.pack();
         return true;
     }},
    {"add_an_index_tag", makeTable,
     [](const TempFolder& dir) {
         Table t;
         t.openFile(dir.file("T.DBF"), ShareMode::Exclusive, Access::ReadWrite);
         t.addIndex("QTY", "Qty");
         return true;
     }},
    {"save_the_settings",
     [](const TempFolder& dir) { writeAll(dir.file("TALBEX.INI"), "[Misc]\nShow Tips=Yes\n"); },
     [](const TempFolder& dir) {
         core::IniFile ini;
         if (!ini.load(qPath(dir.file("TALBEX.INI")))) return false;
         for (int i = 0; i < 8; ++i)
             ini.setValue("Field Names", "Field" + std::to_string(i), "Name");
         return ini.save(qPath(dir.file("TALBEX.INI")));
     }},
    {"save_a_pick_list",
     [](const TempFolder& dir) { writeAll(dir.file("BRAND.LST"), "Old brand\r\n"); },
     [](const TempFolder& dir) {
         return editing::WriteListFile(qPath(dir.file("BRAND.LST")),
                                       {"First new brand", "Second new brand", "Third"});
     }},
};

bool attempt(const Replacement& r, const TempFolder& dir, std::string& error) {
    try {
        return r.replace(dir);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

TEST(AtomicReplace, AReplacementThatFailsAfterAnyByteKeepsTheOldFiles) {
    for (const Replacement& r : kReplacements) {
        SCOPED_TRACE(r.name);
        // Once without a limit: it works, and its largest new file tells how far to cut.
        uint64_t largest = 0;
        {
            TempFolder dir;
            r.makeOldFiles(dir);
            const FolderImage before = imageOf(dir);
            std::string error;
            ASSERT_TRUE(attempt(r, dir, error)) << error;
            for (const auto& [name, bytes] : imageOf(dir))
                if (!before.count(name) || before.at(name) != bytes)
                    largest = std::max<uint64_t>(largest, bytes.size());
            ASSERT_GT(largest, 0u);
        }

        TempFolder dir;
        r.makeOldFiles(dir);
        const FolderImage before = imageOf(dir);
        // Every byte of the first 4 KB, then every 512th: a larger table repeats the same
        // writes in bigger blocks. A fault tends to repeat at every limit past the one that
        // shows it: ten tell enough.
        std::vector<std::string> faults;
        for (uint64_t limit = 0; limit < largest && faults.size() < 10;
             limit += limit < 4096 ? 1 : 512) {
            std::string error;
            bool replaced = false;
            {
                FileSizeLimit cap(limit);
                ASSERT_TRUE(cap.ok());
                replaced = attempt(r, dir, error);
            }
            const FolderImage after = imageOf(dir);
            if (replaced || after != before) {
                faults.push_back("limit " + std::to_string(limit) + ":" +
                                 (replaced ? " claims success;" : "") + differences(before, after) +
                                 (error.empty() ? "" : " (" + error + ")"));
                restore(dir, before);
            }
        }
        EXPECT_TRUE(faults.empty()) << "a cut write went wrong at " << faults.front() << "\n("
                                    << faults.size() << " limits went wrong before the test "
                                    << "stopped; the last: " << faults.back() << ")";
    }
}

// The primitive itself: what the users above rely on without a byte count to show it.
TEST(AtomicFile, TheNewFileTakesThePlaceAndThePermissionsOfTheOld) {
    TempFolder dir;
    const std::string path = dir.file("T.DBF");
    writeAll(path, "old bytes");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    {
        dbase::AtomicFile out(path);
        out.file().writeAt("new", 3, 0);
        EXPECT_EQ(readAll(path), "old bytes"); // untouched until the commit
        out.commit();
        // Still open under its final name, and still the caller's to write.
        dbase::File kept = out.release();
        EXPECT_EQ(kept.path(), path);
        kept.writeAt("!", 1, 3);
    }
    EXPECT_EQ(readAll(path), "new!");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(imageOf(dir).size(), 1u);
}

TEST(AtomicFile, WithoutACommitNothingChanges) {
    TempFolder dir;
    const std::string path = dir.file("BRAND.LST");
    writeAll(path, "old");
    {
        dbase::AtomicFile out(path);
        out.file().writeAt("new", 3, 0);
        out.file().sync();
    }
    EXPECT_EQ(imageOf(dir), (FolderImage{{"BRAND.LST", "old"}}));
}

TEST(AtomicFile, ALinkToAFileNotMadeYetGetsItsFile) {
    TempFolder dir;
    fs::create_directory(dir.file("dotfiles"));
    fs::create_symlink("dotfiles/TALBEX.INI", dir.file("TALBEX.INI"));
    {
        dbase::AtomicFile out(dir.file("TALBEX.INI"), 0600);
        EXPECT_EQ(out.target(), dir.file("dotfiles/TALBEX.INI"));
        out.file().writeAt("[A]\n", 4, 0);
        out.commit();
    }
    EXPECT_TRUE(fs::is_symlink(dir.file("TALBEX.INI")));
    EXPECT_EQ(readAll(dir.file("TALBEX.INI")), "[A]\n");
    EXPECT_EQ(fs::status(dir.file("dotfiles/TALBEX.INI")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(AtomicFile, OnlyARegularFileIsReplacedAndFailuresNameIt) {
    TempFolder dir;
    fs::create_directory(dir.file("FOLDER.DBF"));
    ASSERT_EQ(::mkfifo(dir.file("PIPE.DBF").c_str(), 0600), 0);
    fs::create_symlink("PIPE.DBF", dir.file("LINK.DBF"));
    const struct {
        const char* path;
        const char* message; // with the path named where %s is
    } cases[] = {
        {"FOLDER.DBF", "Cannot replace %s/FOLDER.DBF: Is a directory"},
        {"PIPE.DBF", "Cannot replace %s/PIPE.DBF: it is not a regular file"},
        {"LINK.DBF", "Cannot replace %s/PIPE.DBF: it is not a regular file"},
        {"missing/T.DBF",
         "Cannot create a new file beside %s/missing/T.DBF: No such file or directory"},
    };
    const FolderImage before = imageOf(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            dbase::AtomicFile out(dir.file(c.path));
            ADD_FAILURE() << "replaced";
        } catch (const dbase::Error& e) {
            std::string expected = c.message;
            expected.replace(expected.find("%s/"), 3, dir.folder());
            EXPECT_EQ(e.what(), expected);
        }
    }
    EXPECT_EQ(imageOf(dir), before);
}

} // namespace
