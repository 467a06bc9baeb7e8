#pragma once

#include "reports/ReportDefinition.h"
#include "reports/ReportFileError.h"

#include <QString>

#include <string>
#include <vector>

// TALBEX.URP: the report definitions, one 20,622-byte record each (ReportLayout.h), in the
// order the report list shows them. The record number (from 0) is the only key.
namespace reports {

// TALBEX.URP in the folder (with or without its trailing "/").
QString ReportFilePath(const QString& programDirectory);

// The operations on one report-definition file. Each opens and closes the file itself, so an
// object is only a path. Every failure throws ReportFileError naming the file (and the report,
// where one is at fault):
// - Missing: the file does not exist (load, remove);
// - Damaged: its size is not a whole number of records, or a record read holds values no
//   report can have (ReportProblem); such a file is never written to;
// - Io: the system's reason why the file could not be read or written;
// - Invalid: a record number the file does not have, or a definition that cannot be stored.
//
// Writes replace the whole file in one step (a new file beside it renamed over it), so that a
// crash or a full disk leaves the old file or the new one, never a half-written record.
class ReportFile {
public:
    explicit ReportFile(QString path) : path_(std::move(path)) {}
    const QString& path() const { return path_; }

    // The number of records; 0 when the file does not exist.
    int count() const;
    // Every report's name in file order; empty when the file does not exist. Every record is
    // checked, so that a list that loads has no report that cannot be loaded.
    std::vector<std::string> listNames() const;
    // The record as a checked definition.
    ReportDefinition load(int recordNumber) const;

    // Adds the definition at the end, creating the file when missing; returns its number.
    int append(const ReportDefinition& definition);
    // Writes the definition over record `recordNumber` (a number one past the last appends,
    // and creates a missing file for number 0).
    void replace(int recordNumber, const ReportDefinition& definition);
    // Removes the record; those after it move up one place.
    void remove(int recordNumber);

private:
    QString path_;
};

// What EnsureReportFile did.
struct ReportFileSetup {
    bool created = false; // TALBEX.URP was made with the eight built-in reports
    int converted = 0;    // reports of HOME.URP appended to TALBEX.URP
    int skipped = 0;      // built-in reports of the previous version, left out
    enum class OldFile { Absent, Deleted, Kept } oldFile = OldFile::Absent;
    // One sentence per report of HOME.URP that could not be carried over (and for HOME.URP as a
    // whole when it could not be read, rewritten or deleted). Those reports stay in HOME.URP,
    // which then holds nothing else, so a later start tries them again without appending the
    // others twice.
    std::vector<QString> problems;
};

// At start-up: creates TALBEX.URP with the eight built-in reports when it does not exist (an
// existing file is never touched, however damaged), then carries over the reports of the
// previous version's HOME.URP, if there is one. Throws ReportFileError (Io) only when a new
// TALBEX.URP cannot be created; trouble with HOME.URP is reported in the result.
ReportFileSetup EnsureReportFile(const QString& programDirectory);

} // namespace reports
