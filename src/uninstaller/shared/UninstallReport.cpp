/*
 * Turns failures and deleted paths into the bounded, escaped lines of an uninstall's final
 * message. Each entry point escapes its text and hands it to Keep, which appends it to one of the
 * lists or raises a counter. BeginStep sets the step and source that Fail reads, so it has to come
 * before the failures it covers.
 */
#include "uninstaller/shared/UninstallReport.h"

void UninstallReport::BeginStep(const QString& step, Source source)
{
    step_ = step;
    source_ = source;
}

void UninstallReport::Keep(QStringList& lines, const QString& line, int& omitted)
{
    if (lines.size() < MostKept)
        lines.append(line);
    else
        ++omitted;
}

void UninstallReport::Fail(const QString& what)
{
    Keep(source_ == Source::Installation ? installationLines_ : userLines_, step_ + QStringLiteral(": ") + Escaped(what),
         omittedFailures_);
}

void UninstallReport::FailAsGiven(const QString& line)
{
    Keep(userLines_, Escaped(line, false), omittedFailures_);
}

void UninstallReport::Removed(const QString& path)
{
    Keep(removed_, Escaped(path), omittedRemoved_);
}

void UninstallReport::RemovedAsGiven(const QString& path)
{
    Keep(userRemoved_, Escaped(path, false), omittedRemoved_);
}

void UninstallReport::CountOmitted(int failures, int removed)
{
    // A negative count adds nothing, so it cannot cancel lines already counted as omitted.
    omittedFailures_ += qMax(0, failures);
    omittedRemoved_ += qMax(0, removed);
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
            // Doubling keeps a real backslash followed by "n" apart from an escaped line break.
            if (character == QLatin1Char('\\') && doubleBackslashes)
                escaped += QLatin1Char('\\');
            escaped += character;
        }
    }
    return escaped;
}
