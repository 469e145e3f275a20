#pragma once

#include <QByteArray>
#include <QString>

// What the program that runs the engine tells it about itself when it starts: the name
// photo files record as the tool that wrote them, and where the user's own data lives.
// The engine cannot ask the application object (it sits above the engine), so the
// application hands both down once; until then the engine knows neither.
//
// Both are read on pool threads (texture and photo metadata, settings folders); setting
// them is safe at any time.

// "Publisher Product", stamped into the XMP packet of every photo read or written.
void SetCreatorTool(const QString& text);
// The text as the file stores it (UTF-8); empty while none was set, and then photo files
// keep whatever creator tool they name.
QByteArray CreatorTool();

// The user's application-data folder, asked anew on every use: the application's answer
// can change with the environment, and it makes the folder when it is missing.
using UserDataFolderQuery = QString (*)();
void SetUserDataFolderQuery(UserDataFolderQuery query);
// The query's answer; empty while no query is installed.
QString UserDataFolder();
