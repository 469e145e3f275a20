#pragma once

#include <QString>

#include "parameters/ParameterMap.h"

class QXmlStreamAttributes;
class BoundedXmlReader;
class QXmlStreamWriter;

// Setting files (".f1s"): one parameter map as a UTF-16 XML document, with the setting's
// name, category and description in any number of languages. The operations keep no
// state; the filter's class name goes into the document's `filter` attribute.
class SettingXml
{
public:
    // Every file of a settings folder is read when a film window opens, whoever put it
    // there, so the readers refuse a document above this size before parsing it. A setting
    // of every parameter is about 14 KB in UTF-16; long layer lists and descriptions in
    // dozens of languages stay below 200 KB. A mebibyte leaves real settings far below the
    // limit and still reads in milliseconds in a few megabytes.
    static constexpr qint64 MaximumDocumentBytes = 1 << 20;
    // Names and categories make up the file name a setting is saved under, and no file
    // name is longer than 255 bytes. A description is typed into the setting editor: 16384
    // characters are some eight pages of it. A setting holding a longer text was not made
    // by a user and is refused whole rather than shown.
    static constexpr int MaximumNameLength = 255;
    static constexpr int MaximumDescriptionLength = 16384;
    // Whether the `name`, `category` and `desc` attributes of a `lang` element (or of an
    // earlier form's `setting` element) are no longer than a user could have typed.
    static bool HasTypeableTexts(const QXmlStreamAttributes& attributes);

    // Writes the file without the user flags ("Is a User Setting", "Setting has been
    // modified"). The file is replaced only once the whole document is on disk, so a full
    // disk leaves the previous file as it was. False when it cannot be written.
    static bool WriteFile(const QString& path, const ParameterMap& map, const QString& filterName);
    // The text form, user flags included, in which the last-used setting is kept.
    static bool WriteString(QString& out, const ParameterMap& map, const QString& filterName);
    // The writer behind both; always true.
    static bool Write(QXmlStreamWriter& writer, const ParameterMap& map, const QString& filterName,
                      bool leaveOutUserFlags);

    // Overlays a file's values on map; see Parse. False when the file cannot be opened or
    // is larger than MaximumDocumentBytes.
    static bool ReadFile(const QString& path, ParameterMap& map);
    static bool ReadString(const QString& document, ParameterMap& map);
    // Overlays the document's values on map. A document of another version, a broken or
    // refused document (see BoundedXmlReader), a text longer than a user could type or a
    // code that is not a number answers false and leaves map as it was.
    // Values that do not convert, unknown codes and empty values are skipped. Otherwise
    // the answer is whether a name could be picked for the user's language.
    static bool Parse(BoundedXmlReader& reader, ParameterMap& map);

    // Reads only the name, category and description of a setting of this product and
    // filter, for listing.
    static bool ReadFileHeader(const QString& path, const QString& filterName, QString& name, QString& category,
                               QString& description);
    static bool ParseHeader(BoundedXmlReader& reader, const QString& filterName, QString& name, QString& category,
                            QString& description);

    // Sets "Setting Name" and "Setting Category" from the multi-language maps for the
    // system's language, falling back to en_US and then to the first language held.
    // False when the setting has no name in any language.
    static bool PickLocalizedTexts(ParameterMap& map);
    // The same for the given locale name ("de_DE").
    static bool PickLocalizedTexts(ParameterMap& map, const QString& localeName);
};
