#pragma once

class QString;

// Writes one line of diagnostics where a developer looks for them: the program's debug
// output (standard error unless Qt's message handler sends it elsewhere).
void DebugTrace(const QString& text);
