#pragma once

#include <QMap>
#include <QString>

// One REST call of the photo service: its method name and its parameters by name.
struct QtfCall
{
    QString method;
    QMap<QString, QString> arguments;
};
