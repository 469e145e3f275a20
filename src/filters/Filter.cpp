/*
 * Reads a setting document into a parameter map and supplies the default behaviour of filters.
 * ReadSetting first fills the map with the registered defaults, then streams through the XML and
 * hands each setting, lang and param element to a helper. The type of the default already held
 * under a code decides how its text is converted, so the parameters must be declared before a
 * setting is read. Problems are added to one shared error text, and a false result from the param
 * helper ends the reading.
 */
#include "filters/Filter.h"

#include <QLocale>
#include <QVariantMap>
#include <QXmlStreamReader>
#include <optional>

#include "filters/ParameterDeclarations.h"
#include "filters/SettingXml.h"
#include "parameters/ParameterCodes.h"
#include "parameters/ParameterRegistry.h"
#include "formats/xml/BoundedXmlReader.h"

namespace {

void SetLanguageText(ParameterMap& map, int code, const QString& locale, const QString& text)
{
    // toMap returns a copy, so the changed map has to be stored back; a code not in the map yet
    // starts with no languages.
    QVariantMap texts = map.value(code).toMap();
    texts.insert(locale, text);
    map.insert(code, texts);
}

void SetLanguageTexts(ParameterMap& map, const QString& locale, const QXmlStreamAttributes& attributes,
                      bool withDescription)
{
    SetLanguageText(map, ParameterCodes::SettingNames, locale, attributes.value("name").toString());
    SetLanguageText(map, ParameterCodes::SettingCategories, locale, attributes.value("category").toString());
    if (withDescription)
        SetLanguageText(map, ParameterCodes::SettingDescriptions, locale, attributes.value("desc").toString());
}

// Documents of the earlier form carry no version and name the setting on the `setting`
// element itself, in the language of the machine that wrote them.
void ReadSettingElement(const QXmlStreamAttributes& attributes, ParameterMap& map)
{
    bool ok = false;
    const double version = attributes.value("bvxml_version").toDouble(&ok);
    // A version such as "1" means the names come from lang elements; a missing, unreadable or zero
    // version lets this element supply them.
    if (ok && version != 0.0)
        return;
    SetLanguageTexts(map, QLocale::system().name(), attributes, false);
}

void ReadLanguageElement(const QXmlStreamAttributes& attributes, ParameterMap& map)
{
    const QString locale = attributes.value("locale").toString();
    if (locale.isEmpty() || attributes.value("name").isEmpty())
        return;
    SetLanguageTexts(map, locale, attributes, true);
}

// Converts text by the type of the value map holds under code and stores it, numbers held
// to the code's declared range. False, with the error line appended, when it does not
// convert.
bool StoreValue(ParameterMap& map, int code, const QString& text, QString& errors)
{
    // The reference lets the branches replace the value in place. Indexing would add an empty
    // entry for an unknown code, so the caller checks contains first.
    QVariant& value = map[code];
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::Double: {
        const std::optional<QVariant> number = ParameterRegistry::Instance().NumberFromSettingText(code, text);
        if (!number || number->userType() != value.userType()) {
            errors += QStringLiteral("could not convert \"%1\" to %2 for key %3\n")
                          .arg(text, QLatin1String(value.userType() == QMetaType::Int ? "int" : "double"))
                          .arg(code);
            return false;
        }
        value = *number;
        return true;
    }
    case QMetaType::QString:
        value = text;
        return true;
    case QMetaType::Bool:
        // Empty text, "0" and "false" in any letter case give false; other text, such as "yes",
        // gives true.
        value = QVariant(text).toBool();
        return true;
    default:
        return true;
    }
}

// One `param` element: false when reading has to stop.
bool ReadParameterElement(BoundedXmlReader& reader, ParameterMap& map, QString& errors)
{
    const QString keyText = reader.attributes().value("keyid").toString();
    bool ok = false;
    const unsigned key = keyText.toUInt(&ok, 10);
    if (!ok) {
        errors += QStringLiteral("keyid \"%1\" was not a number\n").arg(keyText);
        return false;
    }
    const int code = static_cast<int>(key);
    // An unknown code is reported but does not stop the reading, so the remaining parameters still
    // get their values.
    if (!map.contains(code)) {
        errors += QStringLiteral("keyid %1 does not exist in the new settings\n").arg(key);
        return true;
    }
    if (reader.readNext() != QXmlStreamReader::Characters) {
        // A document cut off inside the value is a broken document, reported as such.
        if (!reader.hasError())
            errors += QStringLiteral("There were no characters for keyid \"%1\" \n").arg(keyText);
        return false;
    }
    return StoreValue(map, code, reader.text().toString(), errors);
}

} // namespace

void Filter::GetDefaultParameters(ParameterMap& map) const
{
    ParameterRegistry::Instance().InsertDefaults(map);
}

void Filter::CopyRect(const IntRect& output, const ParameterMap& /*parameters*/, IntRect& source) const
{
    source = output;
}

bool Filter::ReadSetting(const QString& text, ParameterMap& map, QString& errors)
{
    // Assigning a fresh map drops whatever the caller's map held; GetDefaultParameters alone would
    // leave entries without a default in place.
    ParameterMap defaults;
    GetDefaultParameters(defaults);
    map = defaults;
    BoundedXmlReader reader(text, SettingXml::MaximumDocumentBytes);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef element = reader.name();
        if ((element == QLatin1String("setting") || element == QLatin1String("lang"))
            && !SettingXml::HasTypeableTexts(reader.attributes())) {
            errors += QStringLiteral("The setting holds a name, category or description longer than a user types\n");
            return false;
        }
        if (element == QLatin1String("setting"))
            ReadSettingElement(reader.attributes(), map);
        else if (element == QLatin1String("lang"))
            ReadLanguageElement(reader.attributes(), map);
        else if (element == QLatin1String("param") && !ReadParameterElement(reader, map, errors))
            break;
    }
    if (reader.hasError()) {
        errors += QStringLiteral("Error found while trying to read setting\n");
        return false;
    }
    // Leaving the loop early, as for keyid "abc", leaves the reader short of the end, so this
    // answers false.
    return reader.atEnd();
}

void Filter::DeclareSettingParameters()
{
    // The two virtual answers shape the table, so a call from a base-class constructor would miss
    // a derived filter's overrides.
    ParameterRegistry::Instance().Declare(
        SettingParameterDeclarations(SupportsNewLayerOutput(), SupportsOutputIntensity()));
}
