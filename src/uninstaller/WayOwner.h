#pragma once

#include <QString>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// Who can change the way to a folder: walks its path part by part as the system does,
// through links, and collects the owner of every folder and link it passes. Root alone
// when nobody else owns any of them; another single user when that user does; none
// (refused) when several users do, or when a folder on the way lets anyone change it.
// Work on a user's files is done with that user's rights (FileSystemIdentity).
class WayOwner
{
public:
    enum class Found
    {
        Owner,
        Missing,
        Refused
    };

    Found Walk(const std::string& folder, QString& refusal);

    uid_t user = 0;
    gid_t group = 0;

private:
    bool Pass(const std::string& path, QString& refusal);
    bool Note(const struct stat& status, const std::string& path, QString& refusal);
    static Found Refuse(const std::string& path, const QString& reason, QString& refusal);
};
