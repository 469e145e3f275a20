#pragma once

#include <QStringList>
#include <optional>

class QTextStream;

// Every argument that starts with '-' is an option, never a photo or a folder: a photo
// with such a name is reached as "./-name".

// --help and --version, looked for before the application object exists, so that both
// answer without a display: the text goes to out and the answer is the exit code 0.
// Nothing when neither was given. arguments are the program's, without its name.
std::optional<int> AnswerInformationOptions(const QStringList& arguments, const QString& programName,
                                            QTextStream& out);

// The arguments without the toolkit's own options (such as "-platform offscreen" or
// "-reverse") and their values, as the application object will take them: what is left is
// the program's to answer, before anything needs a display. An option of the toolkit's
// that lacks its value stays, and is refused as unknown.
QStringList WithoutToolkitOptions(const QStringList& arguments);

// Any option left once the toolkit has taken its own (such as -platform) is unknown: it is
// named with the usage on err and the answer is the exit code 2, before any photo is
// taken or handed to a running instance. Nothing when no argument is an option.
std::optional<int> RefuseUnknownOptions(const QStringList& arguments, const QString& programName, QTextStream& err);
