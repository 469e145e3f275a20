#include <QFile>
#include <cstdio>

#include "uninstaller/files/ExitStatus.h"
#include "uninstaller/ways/WrittenWay.h"

// Run by the install as root, before it writes anything (cmake/InstallPlaceCheck.cmake), and
// never installed itself: says whether another user could change the way to any of the
// places root is to write into, by the rule the uninstaller passes folders by. Prints the
// first fault found, one line naming the folder and who may change it, and ends with status 1;
// ends with 0, printing nothing, when nobody but root could change any of them.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: brevane-judge-way PLACE ...\n");
        return ExitStatus::UnknownOption;
    }
    for (int i = 1; i < argc; ++i) {
        const QString fault = WrittenWay::Fault(argv[i]);
        if (!fault.isEmpty()) {
            std::printf("%s\n", QFile::encodeName(fault).constData());
            return ExitStatus::Failed;
        }
    }
    return ExitStatus::Finished;
}
