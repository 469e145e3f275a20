#pragma once

#include <QByteArray>
#include <QByteArrayList>

// A word as a shell reads it back byte for byte, for a command a user pastes into bash: bare
// where no byte means anything to the shell, in single quotes where every character is printable
// UTF-8, and otherwise as $'...' with every other byte escaped, so that a newline, a control
// character or a byte that is no UTF-8 neither breaks the line it is printed on nor changes
// on its way through a terminal.
QByteArray ShellQuoted(const QByteArray& word);

// The words, each quoted, with a space between them.
QByteArray ShellQuoted(const QByteArrayList& words);
