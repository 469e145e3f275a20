/*
 * Keeps a test's temporary folder, from its creation to its removal through RemoveTree.
 */
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <stdexcept>

#include "support/RemoveTree.h"

TempFolder::TempFolder()
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    dir_.setAutoRemove(false);
}

TempFolder::~TempFolder()
{
    // The body runs before dir_ is destroyed, so the path still holds here.
    const QString stayed = RemoveTree(dir_.path());
    // Reported as a test failure, since an exception leaving a destructor would end the program.
    if (!stayed.isEmpty())
        ADD_FAILURE() << "the temporary folder " << dir_.path().toStdString()
                      << " could not be removed whole: " << stayed.toStdString();
}

QString TempFolder::writeFile(const QString& name, const QByteArray& bytes) const
{
    const QString path = filePath(name);
    // Its result is not checked: a missing folder shows as the open failing below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file " + path.toStdString());
    return path;
}
