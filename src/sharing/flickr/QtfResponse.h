#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>

// Which elements of a reply a caller wants: element name to a comma-separated list of
// the attributes to read from each (empty when only the element's text is wanted).
using QtfTagRequest = QMap<QString, QString>;

// One collected element: the character data right after its start tag, and each
// requested attribute's value (empty when the element lacks it).
struct QtfElement
{
    QString text;
    QMap<QString, QString> attributes;
};

// Every collected element by name; among elements of one name the one read later comes
// first (QMultiMap::insert puts a new value ahead of the older ones).
using QtfResponse = QMultiMap<QString, QtfElement>;

Q_DECLARE_METATYPE(QtfResponse)
