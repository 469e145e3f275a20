/*
 * Collects failures and removed paths as lines of text. BeginStep sets the step and source that
 * later calls of Fail use until the next BeginStep, so it has to come before the failures it
 * should label.
 */
#include "uninstaller/UninstallReport.h"

void UninstallReport::BeginStep(const QString& step, Source source)
{
    step_ = step;
    source_ = source;
}

void UninstallReport::Fail(const QString& what)
{
    QStringList& lines = source_ == Source::Installation ? installationLines_ : userLines_;
    lines.append(step_ + QStringLiteral(": ") + Escaped(what));
}

void UninstallReport::Removed(const QString& path)
{
    removed_.append(Escaped(path));
}

QString UninstallReport::Escaped(const QString& text)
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
            // Doubling keeps a backslash and an "n" in a name distinct from an escaped line break.
            if (character == QLatin1Char('\\'))
                escaped += QLatin1Char('\\');
            escaped += character;
        }
    }
    return escaped;
}
