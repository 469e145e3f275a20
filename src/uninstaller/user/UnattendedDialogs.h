#pragma once

#include "uninstaller/user/UninstallerDialogs.h"

// Answers for a run without a person (scripts, the install test): the question is
// answered Yes and every message goes to standard error as "title: text".
class UnattendedDialogs : public UninstallerDialogs
{
public:
    bool AskYesNo(const QString& title, const QString& text) override;
};
