#pragma once

// File names are bytes; the program holds them as text. Where the user's locale is UTF-8,
// the toolkit turns a name that is not (an old camera's or a memory stick's "caf\xE9.jpg")
// into text with a stand-in character and back into other bytes, so the file is not found
// by the name the folder listed. Install makes the locale's conversion keep every byte: a
// byte that is no part of UTF-8 becomes a character of its own (U+DC80 to U+DCFF, which no
// UTF-8 text holds) and goes back to that byte, while UTF-8 names and all other text are
// converted as before. Called once the application object exists (it sets the locale),
// before any name is read; it does nothing under a locale that is not UTF-8.
class ByteExactFileNames
{
public:
    static void Install();
};
