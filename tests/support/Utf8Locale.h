#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTextCodec>
#include <fcntl.h>
#include <unistd.h>

#include "platform/ByteExactFileNames.h"
#include "support/TestImageFiles.h"

// The program as it runs under a UTF-8 locale, whatever the tests' own, its file names
// keeping every byte (ByteExactFileNames); the codec before it back at the end.
class Utf8Locale
{
public:
    Utf8Locale() : before_(QTextCodec::codecForLocale())
    {
        QTextCodec::setCodecForLocale(QTextCodec::codecForMib(106));
        ByteExactFileNames::Install();
    }
    ~Utf8Locale() { QTextCodec::setCodecForLocale(before_); }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    QTextCodec* before_;
};

// Writes contents to a new file of the folder whose name is those bytes (made with the
// system's own calls, as an old camera's file is), and answers its path as the program
// holds it; empty when it cannot. The caller removes it with ::unlink, since the toolkit's
// removal of a folder passes over such names under another locale.
inline QString WriteFileNamedByBytes(const QString& folder, const QByteArray& name, const QByteArray& contents)
{
    const QByteArray path = QFile::encodeName(folder) + "/" + name;
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return QString();
    const bool written = ::write(descriptor, contents.constData(), std::size_t(contents.size())) == contents.size();
    ::close(descriptor);
    return written ? QFile::decodeName(path) : QString();
}

// A folder's two photos as an old camera names them: "good.jpg" and "caf\xE9.jpg" (Latin-1,
// no UTF-8), the same test photo; answers the second's path as the program holds it.
inline QString WritePhotosOfAnOldCamera(const QString& folder)
{
    const QString good = folder + "/good.jpg";
    WriteTestJpeg(good, TestJpegOptions{});
    return WriteFileNamedByBytes(folder, "caf\xE9.jpg", ReadFileBytes(good));
}
