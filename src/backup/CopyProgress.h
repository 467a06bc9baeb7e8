#pragma once

#include <QtGlobal>

namespace backup {

// How a copy tells its window how far it has come and learns that the user wants it to stop.
// The window keeps processing events so that it is never frozen; the copy calls it once per
// block.
class CopyProgress {
public:
    virtual ~CopyProgress() = default;

    // `done` bytes of `total` copied so far. False when the user has cancelled: the copy stops
    // before the next block and leaves the destination as it was.
    virtual bool advance(qint64 done, qint64 total) = 0;
};

} // namespace backup
