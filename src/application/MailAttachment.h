#pragma once

#include <QString>

// The path to hand the mail helper for the file at filePath: the file's own where its name is
// plain (letters, digits, ".", "_", "-" and single spaces between them), else that of a copy
// of it under a plain form of its name, in a new folder only its user can open, left for the
// mail program to read when the message is sent. The helper pastes the path into the mail
// program's command line inside quotes, in a comma-separated list, after an unquoted shell
// expansion: a quote or comma in a name sent with the file ends the path and adds recipients,
// text or attachments of the name's choosing; runs of spaces and wildcards change the path.
// Empty when the copy cannot be made.
QString MailAttachment(const QString& filePath);

// The name with every run of characters that are not plain made one "_".
QString PlainAttachmentName(const QString& name);
