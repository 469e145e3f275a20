#pragma once

#include <QString>

#include "platform/OpenFolder.h"

// Where one output file goes: a folder opened once and a leaf name in it, decided together
// by the batch's one judge (RenderAndSaveToDiskDelegate::GetOutputPlace). Every check on
// the output (does it exist, is it a photo of the batch, a folder, too long a name, a
// folder that takes no file) and the write itself use this pair, so no path is parsed
// twice and a name can never lead out of its folder.
class OutputPlace
{
public:
    OutputPlace() = default;
    OutputPlace(const OpenFolder& folder, const QString& leaf) : folder(folder), leaf(leaf) {}

    bool IsSet() const { return !leaf.isEmpty(); }
    // The file as the user reads it.
    QString ShownPath() const { return folder.ShownPath(leaf); }
    // The text EntryIdentity gives the same entry: two places share it exactly when a
    // file written at one replaces what the other names.
    QString Identity() const { return folder.EntryIdentityOf(leaf); }

    OpenFolder folder;
    QString leaf;
};
