#pragma once

#include <QString>
#include <QUrl>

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
    // The local file a URL names (a dropped one, from text/uri-list), its name made of the
    // bytes its percent-escapes stand for, as a listing of its folder names it. QUrl decodes
    // the escapes as UTF-8 and leaves those of any other bytes as escapes ("caf%E9.jpg"), a
    // name no file has. Empty for a URL of no local file; one with a host is named as QUrl
    // names it ("//host/path").
    static QString LocalFile(const QUrl& url);
};
