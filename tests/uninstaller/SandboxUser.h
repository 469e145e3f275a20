#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>

// A user of the machine other than root, for tests in which root works among a user's
// files and the user may change them at any moment.
struct Account
{
    uid_t user = 0;
    gid_t group = 0;
};

// The user nobody; root (zeros) when the machine has none.
Account Nobody();

// What the place itself is (never what a link there leads to); zeros when it is not there.
struct stat StatusOf(const QString& path);

// Gives the place (never what a link there leads to) to the account.
bool GiveTo(const QString& path, const Account& account);

// Runs work in a child process with the account's rights alone and answers its id; the
// child dies with the test.
pid_t StartAs(const Account& account, void (*work)(const void* context), const void* context);

// A memory file holding bytes, made as account would make it (its owner is account's user),
// and sealed against every change as the uninstaller seals the one it hands itself, unless
// told not to; -1 when it cannot be made.
int MemoryFileOf(const Account& account, const QByteArray& bytes, bool sealed = true);

// Gives the place an access control list that lets the user nobody write, with the mask given
// (7 lets that user write, 5 takes the writing away); false when its file system keeps none.
bool LetNobodyWrite(const QString& place, uint16_t mask);
