#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "SandboxUser.h"

// What root's session holds for a run: its keys, its working folder and its standard
// streams, either a terminal (which is then the run's controlling terminal too) or root's
// own files. The terminal belongs to root, or to the user who logged in on it when root's
// shell came from su, which hands on neither SUDO_UID nor PKEXEC_UID.
struct RootsSession
{
    bool onTerminal = false;
    Account terminalOwner; // root unless told
    QByteArray terminal;
    QByteArray workingFolder;
    QByteArray input;
    QByteArray log;
};

// How a run in root's session ended, and what it wrote on its terminal.
struct SessionRun
{
    int exitCode = -2; // -2: it crashed or did not end in time
    QString terminalText;
};

// Runs the command in root's session; what it writes on the terminal is read meanwhile, so
// it never waits on a full one.
SessionRun RunInRootsSession(RootsSession& session, const QStringList& command, const QProcessEnvironment& environment);
