#pragma once

#include <QList>
#include <QWidget>

#include "product/dialog/OutputDialogs.h"

// A save or upload dialog that records how it was opened and answers as set.
struct RecordingOutputDialog
{
    explicit RecordingOutputDialog(OutputDialogs::Kind kind) : kind(kind)
    {
        OutputDialogs::Register(kind, [this](QWidget* parent, const QList<int>& selected) {
            parents << parent;
            runs << selected;
            return answer;
        });
    }
    ~RecordingOutputDialog() { OutputDialogs::Register(kind, nullptr); }

    OutputDialogs::Kind kind;
    OutputDialogs::Outcome answer;
    QList<QWidget*> parents;
    QList<QList<int>> runs;
};
