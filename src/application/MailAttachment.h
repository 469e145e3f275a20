#pragma once

#include <QString>
#include <memory>

class QTemporaryDir;

// The file to hand the mail helper for the file at filePath: the file itself where its name is
// plain (letters, digits, ".", "_", "-" and single spaces between them), else a copy of it
// under a plain form of its name, in a new folder only its user can open. The helper pastes
// the path into the mail program's command line inside quotes, in a comma-separated list,
// after an unquoted shell expansion: a quote or comma in a name sent with the file ends the
// path and adds recipients, text or attachments of the name's choosing; runs of spaces and
// wildcards change the path.
//
// The copy goes, with its folder, with the last holder of the attachment unless it was kept
// for a mail program that took the message: that program reads it when the message is sent,
// which may be long after, even after this program has ended.
class MailAttachment
{
public:
    explicit MailAttachment(const QString& filePath);

    // The path to hand the helper; empty when the copy cannot be made.
    QString Path() const { return path; }
    // Leaves the copy, if one was made, for the mail program.
    void Keep() const;

private:
    QString path;
    // Shared by the copies of this attachment that the helper's answers hold.
    std::shared_ptr<QTemporaryDir> copyFolder;
};

// The name with every run of characters that are not plain made one "_".
QString PlainAttachmentName(const QString& name);
