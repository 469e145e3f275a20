#pragma once

#include <QList>
#include <QPair>
#include <QSignalSpy>
#include <QStringList>
#include <QVariant>

// What a spy on ParameterControl::ValueChanged(int, QVariant) recorded, in order; each
// call empties the spy, so a test reads every gesture's reports on their own.

inline QList<QVariant> TakeReportedValues(QSignalSpy& changes)
{
    QList<QVariant> values;
    for (const QList<QVariant>& call : changes)
        values.append(call.at(1));
    changes.clear();
    return values;
}

inline QStringList TakeReportedTexts(QSignalSpy& changes)
{
    QStringList texts;
    for (const QVariant& value : TakeReportedValues(changes))
        texts.append(value.toString());
    return texts;
}

// (code, text) of each report.
inline QList<QPair<int, QString>> TakeReportedCodesAndTexts(QSignalSpy& changes)
{
    QList<QPair<int, QString>> reports;
    for (const QList<QVariant>& call : changes)
        reports.append({call.at(0).toInt(), call.at(1).toString()});
    changes.clear();
    return reports;
}
