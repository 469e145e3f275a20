#pragma once

#include <QString>

// What tells a file apart from one written in its place or changed since: its device,
// inode, size and modification time.
struct FileVersion
{
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedSeconds = 0;
    long long modifiedNanoseconds = 0;

    // The file path names now (after links); exists is false where there is none.
    static FileVersion Of(const QString& path);
    // The file open at descriptor.
    static FileVersion OfDescriptor(int descriptor);

    bool operator==(const FileVersion& other) const;
    bool operator!=(const FileVersion& other) const { return !(*this == other); }
};
