#pragma once

#include <QString>

class OpenFolder;

// What can be a file name here, and what the user is told when a file cannot be made, in
// plain words and never the system's error number. Every new file of the program is judged
// by these before any work is done for it, and a failure during the write is worded alike.

// Why text cannot be (a part of) a file name: a path separator would put the file into
// another folder, NUL would cut the name short, and a control character (a line break, a
// tab) is unreadable in every list of files. Empty when it can.
QString WhyNotInFileName(const QString& text);

// Why leaf cannot be the name of a file in a folder: it is empty, "." or "..", or holds
// what WhyNotInFileName refuses. Empty when it can. The one rule every writer of a file
// into a folder (AtomicFileReplacement) and every judge of a name before the work follow.
QString WhyNoFileName(const QString& leaf);

// Why the file leaf cannot be written into folder by AtomicFileReplacement: leaf is no
// file name, or it or the temporary name the writer first gives the file is longer than
// the folder takes. Empty when it can; the folder's own state is FileWriteSentence's.
QString WhyNameCannotBeMade(const OpenFolder& folder, const QString& leaf);

// The sentence for the system's reason error that a file could not be made or written in
// the folder shown as folder (and named leaf, when the name is at fault).
QString FileWriteSentence(int error, const QString& folder, const QString& leaf = QString());
