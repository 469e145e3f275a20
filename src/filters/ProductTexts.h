#pragma once

#include <QString>

// Product facts that the engine writes into setting files and parameter defaults. The
// host's product information answers with these same texts; they are never translated.
inline QString ProductNameText()
{
    return QStringLiteral("Ombrel");
}

// The built-in setting that leaves a photo unchanged.
inline QString NeutralSettingNameText()
{
    return QStringLiteral("Neutral");
}
