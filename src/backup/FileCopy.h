#pragma once

#include "backup/CopyProgress.h"

#include <QString>

namespace backup {

// Copies are made in blocks of this size; no file is read whole into memory.
inline constexpr qint64 kCopyBlock = 2048;

struct CopyResult {
    bool copied = false;
    QString problem{}; // why not, in words for the user; empty on success
};

// One file copied beside its destination under a temporary name, checked, and only then put in
// place. Until commit() the destination is untouched; a copy that is not committed removes its
// temporary file when it is dropped, so a failed or stopped copy never leaves a half file
// behind.
class StagedCopy {
public:
    StagedCopy(QString source, QString destination);
    ~StagedCopy();
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;

    // Writes the source to the temporary file in blocks, forces it to the disk, reads it back
    // and compares it with the source. A destination that is the source file itself is refused.
    CopyResult stage(CopyProgress* progress = nullptr);

    // The temporary file, complete after a successful stage(). Its name ends in the
    // destination's name, so that a table staged here is found with its own extension.
    const QString& stagedPath() const { return staged_; }

    // Renames the staged file over the destination (atomically: a crash leaves one or the
    // other). The replaced file keeps nothing; its permissions pass to the new file.
    CopyResult commit();

    // Removes the staged file; the destination is left as it was.
    void discard();

private:
    QString source_;
    QString destination_;
    QString staged_;
    bool committed_ = false;
};

// stage() and commit() in one.
CopyResult CopyFile(const QString& source, const QString& destination,
                    CopyProgress* progress = nullptr);

// True when the two paths name one and the same existing file (through links too).
bool SameFile(const QString& a, const QString& b);

} // namespace backup
