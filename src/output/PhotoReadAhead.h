#pragma once

#include <QString>
#include <boost/shared_ptr.hpp>
#include <future>

class ImageIO;

// Reads the batch's next photo on a thread of its own while the current one renders and is
// saved, so that the render's cores do not wait for the decoder between two photos. A read
// is handed over only for the file it was started for, and only while that file is still
// the one that was read: one replaced meanwhile (a photo saved over its own file that
// comes again later in the batch) is read afresh by the caller.
class PhotoReadAhead
{
public:
    PhotoReadAhead() = default;
    // Waits for a read still running.
    ~PhotoReadAhead();
    PhotoReadAhead(const PhotoReadAhead&) = delete;
    PhotoReadAhead& operator=(const PhotoReadAhead&) = delete;

    // Starts reading path into an image file of its own, dropping a read not taken. Where no
    // thread can be started, nothing is read ahead.
    void Start(const QString& path);
    // The image file read ahead for path; null when none was, or when the file has changed
    // since (the caller then reads it itself). Throws what reading it threw.
    boost::shared_ptr<ImageIO> Take(const QString& path);
    // Drops a read not taken, waiting for it to end.
    void Drop();

private:
    // What tells a file apart from one written in its place.
    struct FileIdentity
    {
        bool exists = false;
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long size = 0;
        long long modifiedSeconds = 0;
        long long modifiedNanoseconds = 0;

        bool operator==(const FileIdentity& other) const;
    };
    static FileIdentity IdentityOf(const QString& path);

    QString path;
    FileIdentity identity;
    std::future<boost::shared_ptr<ImageIO>> read;
};
