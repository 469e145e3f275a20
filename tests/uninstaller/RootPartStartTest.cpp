#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "SandboxUser.h"
#include "support/TempFolder.h"
#include "uninstaller/root/PrivilegeSeparation.h"
#include "uninstaller/files/RootEnvironment.h"

namespace {

// The caller's environment as the uninstaller's start hands it on: each variable ended by a
// null byte.
const QByteArray CallersEnvironment = QByteArray("SUDO_UID=4242\0DISPLAY=:7\0", 25);

// The root part believes only the start the program made itself: its own environment, a
// memory file of its own user's that holds the caller's, sealed against every change, and the
// program file the system started, whose place it takes. One who may start the program as root
// (through sudo, which hands standard input on) and gives the root part's mark hands neither:
// the program then runs with the caller's environment, and the file is the caller's making,
// unsealed, or no memory file at all.
TEST(RootPartStart, OnlyTheProgramsOwnStartIsBelieved)
{
    struct Case
    {
        const char* name;
        bool callersOwnEnvironment; // the process runs with a caller's variables
        bool othersFile;            // the memory file belongs to another user
        bool sealed;
        bool memoryFile;            // a memory file, not a file of a folder
        bool programFile;           // the program is handed as a file, not a folder
        bool programRemoved;        // its file was removed since the start: it lies nowhere
        bool believed;
    };
    const Case cases[] = {
        {"the program's own start", false, false, true, true, true, false, true},
        {"in a caller's environment", true, false, true, true, true, false, false},
        {"a memory file of another user's", false, true, true, true, true, false, false},
        {"a memory file without seals", false, false, false, true, true, false, false},
        {"a file of a folder", false, false, false, false, true, false, false},
        {"a folder for the program", false, false, true, true, false, false, false},
        {"a program removed since", false, false, true, true, true, true, true},
    };
    const std::vector<std::string> own = RootEnvironment::ForRootPart();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.othersFile && (::geteuid() != 0 || Nobody().user == 0))
            continue; // only root makes files as another user
        TempFolder folder;
        const Account owner = c.othersFile ? Nobody() : Account{::geteuid(), ::getegid()};
        const QByteArray plainFile = QFile::encodeName(folder.writeFile("environment", CallersEnvironment));
        const int fd = c.memoryFile ? MemoryFileOf(owner, CallersEnvironment, c.sealed)
                                    : ::open(plainFile.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const QByteArray programPath = QFile::encodeName(c.programFile ? folder.writeFile("brevane-uninstall", "program")
                                                                       : folder.path());
        const int program = ::open(programPath.constData(), O_PATH | O_CLOEXEC);
        ASSERT_GE(program, 0);
        if (c.programRemoved) {
            ASSERT_EQ(::unlink(programPath.constData()), 0);
        }
        std::vector<std::string> variables = own;
        if (c.callersOwnEnvironment)
            variables.insert(variables.begin(), "SUDO_UID=1000");
        std::vector<char*> environment;
        for (std::string& variable : variables)
            environment.push_back(variable.data());
        environment.push_back(nullptr);
        std::string descriptor = std::to_string(fd);
        std::string programDescriptor = std::to_string(program);
        std::string name = "brevane-uninstall";
        std::string mark = PrivilegeSeparation::RootPartMark;
        std::string product = "Ombrel";
        char* arguments[] = {name.data(), mark.data(), descriptor.data(), programDescriptor.data(), product.data(),
                             nullptr};

        PrivilegeSeparation::RootPartStart start;
        const bool believed = PrivilegeSeparation::TakeRootPartStart(5, arguments, environment.data(), start);

        EXPECT_EQ(believed, c.believed);
        if (c.believed) {
            EXPECT_EQ(start.arguments, std::vector<std::string>({"brevane-uninstall", "Ombrel"}));
            EXPECT_EQ(start.callersEnvironment, std::vector<std::string>({"SUDO_UID=4242", "DISPLAY=:7"}));
            // Where the file lies, as the system names it; nowhere, once it is removed.
            EXPECT_EQ(start.program, c.programRemoved ? std::string()
                                                      : QFile::encodeName(QFileInfo(QFile::decodeName(programPath))
                                                                              .canonicalFilePath())
                                                            .toStdString());
        }
        ::close(fd); // fails once the start has read and closed it
        ::close(program);
    }
}

} // namespace
