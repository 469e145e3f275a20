#pragma once

#include <QString>

// Text with a zero-width break opportunity inside every long word, so that a label or a
// message box wraps a long file name or path instead of running past its edge: after
// each separator of a path or name ('/', '\', '_', '-', '.') and, where a word has none
// for longer, every few characters. The text reads and copies as it was, but for the
// invisible breaks; short words are left alone.
QString BreakableText(const QString& text);
