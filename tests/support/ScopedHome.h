#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The home folder pointed at a folder of the test while this lives, so that a test can put
// photos under the user's home; the home before it comes back after.
class ScopedHome
{
public:
    explicit ScopedHome(const QString& folder) : previous(qgetenv("HOME")) { qputenv("HOME", QFile::encodeName(folder)); }
    ~ScopedHome() { qputenv("HOME", previous); }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    const QByteArray previous;
};
