#pragma once

#include "uninstaller/channel/PartChannel.h"

class UserPart;

// The user's part's side of the talk with the root part: each request is handed to the
// user's part that runs here, and its answer sent back.
class UserPartServer
{
public:
    // Serves over the socket fd (not owned).
    UserPartServer(int fd, UserPart& part);

    // Answers the root part's requests until it ends the talk; false when a request broke
    // the protocol or an answer could not be sent.
    bool Serve();

private:
    bool Answer(char kind, const QStringList& texts);
    // A frame's texts for lines: how many were left out, then each line cut to size.
    static QStringList Lines(int omitted, const QStringList& lines);

    PartChannel channel_;
    UserPart& part_;
};
