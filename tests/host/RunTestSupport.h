#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>
#include <boost/shared_ptr.hpp>
#include <functional>
#include <new>

#include "bridge/CreateFilterDialog.h"
#include "bridge/RunnableFilterDialog.h"
#include "support/LoopbackServices.h"
#include "support/TempFolder.h"

// The main window's retry of the hand-over to a dialog that does not listen yet. Its
// timeout has run the retry: a test waits for it to know that a try has come and gone.
inline QTimer* HandOverRetry(QObject& window)
{
    return window.findChild<QTimer*>(QStringLiteral("handOverRetryTimer"));
}

// Stands in for a filter's dialog in a run: it ends itself with a chosen dialog result
// as soon as it runs, after calling onRun (which may look at the main window meanwhile).
// Header-only, for the host's test program.
class ScriptedDialog : public RunnableFilterDialog
{
    Q_OBJECT

public:
    // An exec() result the factory does not make a dialog for but throws std::bad_alloc.
    static constexpr int OutOfMemory = -108;

    explicit ScriptedDialog(QWidget* parent) : RunnableFilterDialog(parent) {}

    void InitializeDialog() override
    {
        QTimer::singleShot(0, this, [this] {
            if (onRun())
                onRun()();
            done(result());
        });
    }

    static int& result()
    {
        static int code = QDialog::Rejected;
        return code;
    }
    static std::function<void()>& onRun()
    {
        static std::function<void()> hook;
        return hook;
    }

public slots:
    // The host's pyramid reports here, as to a real dialog.
    void ForceReloadOfImages() {}
};

// Registers ScriptedDialog for a filter type while it lives.
class ScriptedDialogRegistration
{
public:
    ScriptedDialogRegistration(int filterType, int result, std::function<void()> onRun = {}) : filterType(filterType)
    {
        ScriptedDialog::result() = result;
        ScriptedDialog::onRun() = std::move(onRun);
        RegisterFilterDialogFactory(filterType, &Make);
    }
    ~ScriptedDialogRegistration()
    {
        RegisterFilterDialogFactory(filterType, nullptr);
        ScriptedDialog::onRun() = nullptr;
    }

private:
    static boost::shared_ptr<RunnableFilterDialog> Make(QWidget* parent)
    {
        if (ScriptedDialog::result() == ScriptedDialog::OutOfMemory)
            throw std::bad_alloc();
        return boost::shared_ptr<RunnableFilterDialog>(new ScriptedDialog(parent));
    }
    int filterType;
};

// Closes every modal window that comes up while it lives (the batch's report among them)
// and keeps the texts of the reports.
class ModalWindowCloser
{
public:
    ModalWindowCloser()
    {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal)
                return;
            if (auto* lines = modal->findChild<QTextEdit*>(QStringLiteral("reportLines")))
                reports << lines->toPlainText();
            titles << modal->windowTitle();
            modal->accept();
        });
        poll.start(10);
    }

    QStringList reports;
    QStringList titles;

private:
    QTimer poll;
};

// Private folders for the runtime, settings and data of the test and of the programs it
// starts: no other instance (a user's, another test's) shares its single-instance
// segment, and nothing of the user's is read or written.
class PrivateSession
{
public:
    PrivateSession()
    {
        for (const char* name : Names) {
            saved << qgetenv(name);
            qputenv(name, folders.filePath(QString::fromLatin1(name)).toUtf8());
        }
        PointProgramServicesAtLoopback(folders.filePath(QStringLiteral("XDG_CONFIG_HOME")));
        QDir().mkpath(folders.filePath(QStringLiteral("XDG_RUNTIME_DIR")));
        QFile::setPermissions(folders.filePath(QStringLiteral("XDG_RUNTIME_DIR")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~PrivateSession()
    {
        for (int i = 0; i < 3; ++i)
            qputenv(Names[i], saved.at(i));
    }

    TempFolder folders;

private:
    static constexpr const char* Names[3] = {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    QList<QByteArray> saved;
};
