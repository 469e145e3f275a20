#pragma once

#include <QString>

// Points TMPDIR at a new folder of this run of a test program, made in the temporary folder
// the run was given, with that folder's mode (a world-writable sticky one stays so for the
// users that root's tests run parts as), and removes it with everything in it (RemoveTree)
// as the program exits, after the objects Qt keeps until then have written their last. What
// a test, a program it starts or a child of it that never returns (a death test's) leaves
// in the temporary folder goes with the run; what cannot go is named on standard error.
// Answers the folder; empty where it cannot be made, and TMPDIR is left as it was.
QString MakeTemporaryFolderOfTheRun(const QString& programName);
