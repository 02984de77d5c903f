#pragma once

#include "test_support.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// A real file system of a few megabytes (a tmpfs mounted on a temporary folder), for tests of a
// full disk: fill() takes every free byte with a filler file, empty() gives them back. Mounting
// needs root; ok() is false elsewhere, with error() saying why.
class SmallFilesystem
{
public:
    explicit SmallFilesystem(int megabytes = 8);
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem &) = delete;
    SmallFilesystem &operator=(const SmallFilesystem &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    // The mounted folder.
    QString path() const;

    // Writes the filler file until the disk refuses a byte more.
    void fill();
    // Removes the filler file.
    void empty();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    bool m_mounted = false;
    QString m_error;
};

} // namespace testsupport

// Skips the current test when no small file system can be mounted here, or fails it in CI.
#define REQUIRE_SMALL_FILESYSTEM(disk)                                                             \
    do {                                                                                           \
        if (!(disk).ok()) {                                                                        \
            if (testsupport::insideCi())                                                           \
                FAIL() << qPrintable((disk).error());                                              \
            GTEST_SKIP() << qPrintable((disk).error());                                            \
        }                                                                                          \
    } while (false)
