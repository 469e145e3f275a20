#include <QObject>
#include <QtPlugin>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

// A platform plug-in as a user could leave one for Qt to find: loading it is enough for
// its code to run. It leaves a mark where the test says and ends the process at once, so
// a run that loads it shows it by both.
namespace {

int LeaveMark()
{
    if (const char* mark = std::getenv("OMBREL_TEST_PLUGIN_MARK")) {
        const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    ::_exit(77);
}

const int mark = LeaveMark();

} // namespace

class FakePlatformPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE "FakePlatformPlugin.json")
};

#include "FakePlatformPlugin.moc"
