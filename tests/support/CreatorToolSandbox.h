#pragma once

#include <QString>

#include "platform/ProgramEnvironment.h"

// Names the program for the photo files the engine reads and writes while it lives, as
// the application does when it starts; afterwards the engine knows no name again.
class CreatorToolSandbox
{
public:
    explicit CreatorToolSandbox(const QString& tool = QStringLiteral("Caskel Ombrel")) { SetCreatorTool(tool); }
    ~CreatorToolSandbox() { SetCreatorTool(QString()); }
    CreatorToolSandbox(const CreatorToolSandbox&) = delete;
    CreatorToolSandbox& operator=(const CreatorToolSandbox&) = delete;
};
