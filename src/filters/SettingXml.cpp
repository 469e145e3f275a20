/*
 * Writes a parameter map as an XML setting document and reads such documents back. Write puts the
 * texts of each language into lang elements and the remaining saved parameters into param elements
 * keyed by code. Parse streams a document into a copy of the map, converting values by the type
 * declared in ParameterRegistry, so parameters must be declared first; PickLocalizedTexts then
 * derives the single name and category. ParseHeader shares the version and language checks but
 * collects only the texts needed to list a setting.
 */
#include "filters/SettingXml.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QVariantMap>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <optional>

#include "filters/ProductTexts.h"
#include "parameters/ParameterCodes.h"
#include "parameters/ParameterRegistry.h"
#include "formats/xml/BoundedXmlReader.h"
#include "platform/WriteFileAtomically.h"

namespace {

QVariantMap LanguageMap(const ParameterMap& map, int code)
{
    return map.value(code).toMap();
}

void SetLanguageText(ParameterMap& map, int code, const QString& locale, const QString& text)
{
    QVariantMap texts = LanguageMap(map, code);
    texts.insert(locale, text);
    map.insert(code, texts);
}

// A missing or unreadable version reads as 0, which is refused like any other but 1.
bool HasCurrentVersion(const BoundedXmlReader& reader)
{
    bool ok = false;
    const double version = reader.attributes().value(QLatin1String("bvxml_version")).toDouble(&ok);
    // "1" and "1.0" both pass, while "2" is refused.
    return ok && version == 1.0;
}

// A `lang` element without a locale or a name carries nothing a reader can use. False
// when its texts are longer than a user could have typed: the document is refused.
bool ReadLanguage(const BoundedXmlReader& reader, ParameterMap& map)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    if (!SettingXml::HasTypeableTexts(attributes))
        return false;
    const QString locale = attributes.value(QLatin1String("locale")).toString();
    const QString name = attributes.value(QLatin1String("name")).toString();
    // True here means that the element is skipped and reading goes on.
    if (locale.isEmpty() || name.isEmpty())
        return true;
    // All three texts go under the same locale key, which is how writing and picking match a name
    // with its category and description.
    SetLanguageText(map, ParameterCodes::SettingNames, locale, name);
    SetLanguageText(map, ParameterCodes::SettingCategories, locale,
                    attributes.value(QLatin1String("category")).toString());
    SetLanguageText(map, ParameterCodes::SettingDescriptions, locale,
                    attributes.value(QLatin1String("desc")).toString());
    return true;
}

// Converts by the code's declared type. A number that is not finite or does not fit
// leaves the entry as it was, like any other text that is not a number.
void StoreValue(ParameterMap& map, int code, const QString& text)
{
    const ParameterRegistry& registry = ParameterRegistry::Instance();
    // The registry decides the type, not the value the map holds, so a code missing from the map
    // can still be added. Types not listed, such as the language maps, store nothing.
    switch (registry.Type(code)) {
    case QMetaType::QString:
        map.insert(code, text);
        break;
    case QMetaType::Int:
    case QMetaType::Double:
        if (const std::optional<QVariant> number = registry.NumberFromSettingText(code, text))
            map.insert(code, *number);
        break;
    case QMetaType::Bool:
        // Only the exact text "true", as the writer puts it, gives true; "True" and "1" give
        // false.
        map.insert(code, text == QLatin1String("true"));
        break;
    default:
        break;
    }
}

// The multi-language maps become `lang` elements, and readers derive the picked name and
// category from them again.
bool IsCarriedByLanguages(int code)
{
    return code == ParameterCodes::SettingName || code == ParameterCodes::SettingCategory
           || code == ParameterCodes::SettingNames || code == ParameterCodes::SettingCategories
           || code == ParameterCodes::SettingDescriptions;
}

void WriteLanguages(QXmlStreamWriter& writer, const ParameterMap& map)
{
    const QVariantMap names = LanguageMap(map, ParameterCodes::SettingNames);
    const QVariantMap categories = LanguageMap(map, ParameterCodes::SettingCategories);
    const QVariantMap descriptions = LanguageMap(map, ParameterCodes::SettingDescriptions);
    writer.writeStartElement(QStringLiteral("languages"));
    // The names decide which languages are written: a locale with only a category or description
    // gets no element, and one with only a name gets empty texts for the others.
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        writer.writeStartElement(QStringLiteral("lang"));
        writer.writeAttribute(QStringLiteral("locale"), it.key());
        writer.writeAttribute(QStringLiteral("name"), it.value().toString());
        writer.writeAttribute(QStringLiteral("category"), categories.value(it.key()).toString());
        writer.writeAttribute(QStringLiteral("desc"), descriptions.value(it.key()).toString());
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void WriteParameters(QXmlStreamWriter& writer, const ParameterMap& map, bool leaveOutUserFlags)
{
    const ParameterRegistry& registry = ParameterRegistry::Instance();
    writer.writeStartElement(QStringLiteral("parameters"));
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const int code = it.key();
        // Besides the codes marked unsaved, this drops the texts that lang elements carry, so the
        // two cannot disagree within one document.
        if (registry.IsUnsaved(code) || IsCarriedByLanguages(code))
            continue;
        if (leaveOutUserFlags && (code == ParameterCodes::SettingModified || code == ParameterCodes::IsUserSetting))
            continue;
        const QString displayName = registry.Name(code);
        // XML forbids two hyphens in a row inside a comment, so declared display names must not
        // contain them.
        if (!displayName.isEmpty())
            writer.writeComment(displayName);
        writer.writeStartElement(QStringLiteral("param"));
        writer.writeAttribute(QStringLiteral("keyid"), QString::number(code));
        // Qt's own text of the variant: "true"/"false", decimal integers, the shortest
        // text that reads back as the same double.
        writer.writeCharacters(it.value().toString());
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

} // namespace

// The document is made in memory first: written straight into a file, a full disk would
// show only when the file is flushed.
bool SettingXml::WriteFile(const QString& path, const ParameterMap& map, const QString& filterName)
{
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    Write(writer, map, filterName, true);
    return !writer.hasError() && WriteFileAtomically(path, document);
}

bool SettingXml::WriteString(QString& out, const ParameterMap& map, const QString& filterName)
{
    QString document;
    QXmlStreamWriter writer(&document);
    // False keeps the user-setting and modified flags, which WriteFile drops.
    Write(writer, map, filterName, false);
    out = document;
    return true;
}

bool SettingXml::Write(QXmlStreamWriter& writer, const ParameterMap& map, const QString& filterName,
                       bool leaveOutUserFlags)
{
    // The codec must be set before writeStartDocument, which names it in the XML declaration. With
    // a writer on a QString, as in WriteString, it has no effect.
    writer.setCodec("UTF-16");
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("setting"));
    // ParseHeader compares set and filter with the values it expects, and both parsers here accept
    // only version 1, so these three attributes must change together with the reading side.
    writer.writeAttribute(QStringLiteral("set"), ProductNameText());
    writer.writeAttribute(QStringLiteral("filter"), filterName);
    writer.writeAttribute(QStringLiteral("bvxml_version"), QStringLiteral("1"));
    WriteLanguages(writer, map);
    WriteParameters(writer, map, leaveOutUserFlags);
    writer.writeEndElement();
    writer.writeEndDocument();
    return true;
}

bool SettingXml::HasTypeableTexts(const QXmlStreamAttributes& attributes)
{
    // A missing attribute has size 0 and passes. Sizes count UTF-16 units, not bytes, and a text
    // of exactly the maximum is accepted.
    return attributes.value(QLatin1String("name")).size() <= MaximumNameLength
           && attributes.value(QLatin1String("category")).size() <= MaximumNameLength
           && attributes.value(QLatin1String("desc")).size() <= MaximumDescriptionLength;
}

// Opened without text mode: that would drop every 0x0D byte, which in UTF-16 belongs to
// characters such as U+010D and breaks the document.
bool SettingXml::ReadFile(const QString& path, ParameterMap& map)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    BoundedXmlReader reader(file, MaximumDocumentBytes);
    return Parse(reader, map);
}

bool SettingXml::ReadString(const QString& document, ParameterMap& map)
{
    BoundedXmlReader reader(document, MaximumDocumentBytes);
    return Parse(reader, map);
}

// Values are collected in a copy so that a broken file never wipes the current parameters.
bool SettingXml::Parse(BoundedXmlReader& reader, ParameterMap& map)
{
    // Starting from the current values also means that codes the document does not mention keep
    // them, unlike Filter::ReadSetting, which starts from the defaults.
    ParameterMap values = map;
    bool insideSetting = false;
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::Invalid) {
        if (!reader.isStartElement())
            continue;
        const QStringRef element = reader.name();
        if (element == QLatin1String("setting")) {
            if (!HasCurrentVersion(reader))
                return false;
            insideSetting = true;
        } else if (!insideSetting) {
            // Values outside a setting document carry no version to check.
            return false;
        } else if (element == QLatin1String("lang")) {
            if (!ReadLanguage(reader, values))
                return false;
        } else if (element == QLatin1String("param")) {
            bool isNumber = false;
            // A missing, negative or non-numeric keyid fails the conversion and refuses the whole
            // document.
            const int code = static_cast<int>(reader.attributes().value(QLatin1String("keyid")).toUInt(&isNumber));
            if (!isNumber)
                return false;
            // The value is the token after the start tag; an element without text leaves the entry
            // as it was.
            if (reader.readNext() == QXmlStreamReader::Characters)
                StoreValue(values, code, reader.text().toString());
        }
    }
    if (reader.hasError() || !insideSetting)
        return false;
    map = values;
    return PickLocalizedTexts(map);
}

bool SettingXml::ReadFileHeader(const QString& path, const QString& filterName, QString& name, QString& category,
                                QString& description)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    BoundedXmlReader reader(file, MaximumDocumentBytes);
    return ParseHeader(reader, filterName, name, category, description);
}

bool SettingXml::ParseHeader(BoundedXmlReader& reader, const QString& filterName, QString& name, QString& category,
                             QString& description)
{
    ParameterMap languages;
    // Runs to the end of the document although only the lang texts are kept, so a file broken in
    // its later part is refused too.
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::Invalid) {
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("setting")) {
            if (!HasCurrentVersion(reader))
                return false;
            const QXmlStreamAttributes attributes = reader.attributes();
            // Settings of another product or filter are turned away with the name and category
            // cleared; the description is set only on success.
            if (attributes.value(QLatin1String("set")) != ProductNameText()
                || attributes.value(QLatin1String("filter")) != filterName) {
                name = QString();
                category = QString();
                return false;
            }
        } else if (reader.name() == QLatin1String("lang") && !ReadLanguage(reader, languages)) {
            // The raised error ends the loop and fails the hasError check below, so an overlong
            // text refuses the file.
            reader.raiseError();
        }
    }
    name = QString();
    category = QString();
    if (reader.hasError() || !PickLocalizedTexts(languages))
        return false;
    name = languages.value(ParameterCodes::SettingName).toString();
    category = languages.value(ParameterCodes::SettingCategory).toString();
    // The description has no fallback language: listing shows none rather than a foreign one.
    description =
        LanguageMap(languages, ParameterCodes::SettingDescriptions).value(QLocale::system().name()).toString();
    return true;
}

bool SettingXml::PickLocalizedTexts(ParameterMap& map)
{
    return PickLocalizedTexts(map, QLocale::system().name());
}

bool SettingXml::PickLocalizedTexts(ParameterMap& map, const QString& localeName)
{
    const QString empty = QLatin1String("");
    // Cleared first, so a map without names ends with empty texts rather than those of an earlier
    // setting.
    map.insert(ParameterCodes::SettingName, empty);
    map.insert(ParameterCodes::SettingCategory, empty);
    const QVariantMap names = LanguageMap(map, ParameterCodes::SettingNames);
    if (names.isEmpty())
        return false;
    // The map is sorted by key, so this is the first locale in that order, used when neither of
    // the two below is present. With de_DE, en_US and fr_FR a ja_JP system gets en_US; with only
    // de_DE and fr_FR it gets de_DE.
    QString locale = names.firstKey();
    if (names.contains(localeName))
        locale = localeName;
    else if (names.contains(QStringLiteral("en_US")))
        locale = QStringLiteral("en_US");
    map.insert(ParameterCodes::SettingName, names.value(locale).toString());
    // Taken from the locale chosen for the name, so the two belong to one language; without a
    // category there, the text is empty.
    map.insert(ParameterCodes::SettingCategory,
               LanguageMap(map, ParameterCodes::SettingCategories).value(locale).toString());
    return true;
}
