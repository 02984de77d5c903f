/*
 * Mounts a size-limited tmpfs on a new temporary folder and detaches it on destruction, so that a
 * test can meet a disk that is really full. The constructor leaves either m_mounted set or an
 * error text, and fill() and empty() share one filler file in the folder. Call fill() only when
 * ok() is true: without the mount the filler would grow on the file system behind /tmp.
 */
#include "small_filesystem.h"

#include <QFile>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace testsupport {

namespace small_filesystem {

const char kFiller[] = "relleno.bin";

} // namespace small_filesystem

SmallFilesystem::SmallFilesystem(int megabytes)
    : m_folder(std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/duvdisk-XXXXXX")))
{
    if (!m_folder->isValid()) {
        m_error = QStringLiteral("no se puede crear la carpeta del disco pequeño");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(megabytes) + "m,mode=0700";
    if (::mount("tmpfs", QFile::encodeName(m_folder->path()).constData(), "tmpfs", 0,
                options.constData()) != 0) {
        m_error = QStringLiteral("no se puede montar un disco pequeño (hace falta ser root): ") +
                  QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

SmallFilesystem::~SmallFilesystem()
{
    // Runs before m_folder is destroyed, so QTemporaryDir finds a plain folder to remove;
    // MNT_DETACH succeeds even with files still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder->path()).constData(), MNT_DETACH);
}

QString SmallFilesystem::path() const
{
    return m_folder->path();
}

void SmallFilesystem::fill()
{
    QFile filler(m_folder->filePath(QString::fromLatin1(small_filesystem::kFiller)));
    // Unbuffered, so that write() returns what the system accepted rather than what QFile holds in
    // memory.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    // The last partial block: byte by byte up to the last free one.
    while (filler.write("x", 1) == 1) {
    }
}

void SmallFilesystem::empty()
{
    QFile::remove(m_folder->filePath(QString::fromLatin1(small_filesystem::kFiller)));
}

} // namespace testsupport
