#include "backup/FileCopy.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace backup {
namespace {

QString failed(const QString& what, const QFile& file) {
    return what + QStringLiteral(": ") + file.errorString();
}

// A hidden name in the destination's folder that no other copy uses at the same time. It ends
// in the destination's own name, extension included.
QString stagingName(const QString& destination, int attempt) {
    const QFileInfo info(destination);
    QString name = QStringLiteral(".~%1-").arg(QCoreApplication::applicationPid());
    if (attempt > 0) name += QString::number(attempt) + QLatin1Char('-');
    return info.absolutePath() + QLatin1Char('/') + name + info.fileName();
}

// Reads as much of a block as the file holds; -1 on a read error.
qint64 readBlock(QFile& file, char* buffer) {
    qint64 total = 0;
    while (total < kCopyBlock) {
        const qint64 got = file.read(buffer + total, kCopyBlock - total);
        if (got < 0) return -1;
        if (got == 0) break;
        total += got;
    }
    return total;
}

} // namespace

bool SameFile(const QString& a, const QString& b) {
    const QFileInfo first(a);
    const QFileInfo second(b);
    return first.exists() && second.exists() &&
           first.canonicalFilePath() == second.canonicalFilePath();
}

StagedCopy::StagedCopy(QString source, QString destination)
    : source_(std::move(source)), destination_(std::move(destination)) {}

StagedCopy::~StagedCopy() {
    if (!committed_) discard();
}

void StagedCopy::discard() {
    if (!staged_.isEmpty()) QFile::remove(staged_);
    staged_.clear();
}

CopyResult StagedCopy::stage(CopyProgress* progress) {
    discard();
    committed_ = false;
    QFile source(source_);
    if (!source.open(QIODevice::ReadOnly)) return {false, failed(source_, source)};
    // Copying a file onto itself would only end in a rename over itself; it is not a backup.
    if (SameFile(source_, destination_)) {
        return {false, QStringLiteral("%1: the source and the destination are the same file")
                           .arg(destination_)};
    }

    // Unbuffered, so that a write the disk refuses is seen at once and not left in a buffer
    // that a later flush would drop.
    QFile out;
    for (int attempt = 0; attempt < 100 && !out.isOpen(); ++attempt) {
        out.setFileName(stagingName(destination_, attempt));
        if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) break;
        if (out.error() != QFileDevice::OpenError || !QFileInfo::exists(out.fileName())) {
            return {false, failed(destination_, out)};
        }
    }
    if (!out.isOpen()) return {false, failed(destination_, out)};
    staged_ = out.fileName();

    const qint64 total = source.size();
    char buffer[kCopyBlock];
    qint64 done = 0;
    for (;;) {
        const qint64 got = readBlock(source, buffer);
        if (got < 0) return {false, failed(source_, source)};
        if (got == 0) break;
        if (out.write(buffer, got) != got) {
            const CopyResult result{false, failed(destination_, out)};
            out.close();
            discard();
            return result;
        }
        done += got;
        if (progress && !progress->advance(done, total)) {
            out.close();
            discard();
            return {false, QStringLiteral("%1: stopped by the user").arg(destination_)};
        }
    }
    if (::fsync(out.handle()) != 0) {
        out.close();
        discard();
        return {false, QStringLiteral("%1: the data did not reach the disk").arg(destination_)};
    }
    out.close();

    // Read back what the disk holds now and compare it with the source, block by block.
    QFile written(staged_);
    if (!source.seek(0) || !written.open(QIODevice::ReadOnly)) {
        discard();
        return {false, failed(destination_, written)};
    }
    char check[kCopyBlock];
    for (;;) {
        const qint64 a = readBlock(source, buffer);
        const qint64 b = readBlock(written, check);
        if (a < 0 || b < 0 || a != b || std::memcmp(buffer, check, static_cast<size_t>(a)) != 0) {
            written.close();
            discard();
            return {
                false,
                QStringLiteral("%1: the copy read back differs from the source").arg(destination_)};
        }
        if (a == 0) break;
    }
    return {true, {}};
}

CopyResult StagedCopy::commit() {
    if (staged_.isEmpty())
        return {false, QStringLiteral("%1: nothing was copied").arg(destination_)};
    // A file that is replaced keeps its rights for its successor; a new one gets the usual ones.
    if (QFileInfo::exists(destination_))
        QFile::setPermissions(staged_, QFile::permissions(destination_));
    if (std::rename(QFile::encodeName(staged_).constData(),
                    QFile::encodeName(destination_).constData()) != 0) {
        return {false, QStringLiteral("%1: %2").arg(destination_,
                                                    QString::fromLocal8Bit(std::strerror(errno)))};
    }
    committed_ = true;
    staged_.clear();
    return {true, {}};
}

CopyResult CopyFile(const QString& source, const QString& destination, CopyProgress* progress) {
    StagedCopy copy(source, destination);
    CopyResult result = copy.stage(progress);
    if (!result.copied) return result;
    return copy.commit();
}

} // namespace backup
