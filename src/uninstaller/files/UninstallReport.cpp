/*
 * Turns each reported failure or deletion into one escaped line and files it in one of four capped
 * lists, this process's apart from the user's part's. Fail puts the step last set by BeginStep
 * before its text, so BeginStep has to come first.
 */
#include "uninstaller/files/UninstallReport.h"

void UninstallReport::List::Keep(const QString& line)
{
    if (lines.size() < MostKept)
        lines.append(line);
    else
        ++omitted;
}

void UninstallReport::BeginStep(const QString& step)
{
    step_ = step;
}

void UninstallReport::Fail(const QString& what)
{
    // Only what is escaped; the step goes in as it stands.
    failures_.Keep(step_ + QStringLiteral(": ") + Escaped(what));
}

void UninstallReport::FailAsGiven(const QString& line)
{
    partsFailures_.Keep(Escaped(line, false));
}

void UninstallReport::Removed(const QString& path)
{
    removals_.Keep(Escaped(path));
}

void UninstallReport::RemovedAsGiven(const QString& path)
{
    partsRemovals_.Keep(Escaped(path, false));
}

void UninstallReport::CountOmitted(int failures, int removed)
{
    // A negative count is taken as 0, so it cannot lower the total.
    partsFailures_.omitted += qMax(0, failures);
    partsRemovals_.omitted += qMax(0, removed);
}

QString UninstallReport::Escaped(const QString& text, bool doubleBackslashes)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar character : text) {
        const ushort code = character.unicode();
        switch (character.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            if (code == '\n')
                escaped += QStringLiteral("\\n");
            else if (code == '\t')
                escaped += QStringLiteral("\\t");
            else if (code == '\r')
                escaped += QStringLiteral("\\r");
            else if (code < 0x100)
                escaped += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
            else
                escaped += QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0'));
            break;
        default:
            // Doubled, a backslash and an n in a path stay distinct from an escaped line break.
            if (character == QLatin1Char('\\') && doubleBackslashes)
                escaped += QLatin1Char('\\');
            escaped += character;
        }
    }
    return escaped;
}
