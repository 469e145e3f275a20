#pragma once

#include <QString>

// Where the batch render and save shows how far it has come: how many photos it holds (a
// file counter shows only for more than one), how many are done, which one renders and how
// far that render has come. The stand-alone window is one. GUI thread only.
class BatchProgress
{
public:
    virtual ~BatchProgress() = default;

    virtual void SetFileCount(int count) = 0;
    virtual void SetFilesProcessed(int count) = 0;
    virtual void SetCurrentFileName(const QString& fileName) = 0;
    // The share of the current photo's render done so far, 0 to 1.
    virtual void SetRenderProgress(double fraction) = 0;
};
