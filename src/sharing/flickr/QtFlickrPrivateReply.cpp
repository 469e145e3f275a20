// Reading the service's XML replies: the elements a caller asked for, or the error.

#include <QCoreApplication>

#include "sharing/flickr/QtFlickrPrivate.h"

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("QtFlickrPrivate", text);
}

} // namespace

void QtFlickrPrivate::ParseResponse(const QByteArray& body, const QString& rootName, const QtfTagRequest& tags)
{
    reader.Restart(body);
    bool rootSeen = false;
    bool succeeded = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (rootSeen) {
            ReadRequestedTags(tags);
            continue;
        }
        rootSeen = true;
        if (reader.name() != rootName) {
            reader.raiseError(Text("The file is not an RSP file."));
            break;
        }
        if (reader.attributes().value(QLatin1String("stat")) == QLatin1String("ok")) {
            succeeded = true;
            continue;
        }
        // Only a reply that says "ok" is a success; any other stands for a failure, with
        // the service's own error when it names one.
        error.code = QtfError::NoSuccessReported;
        error.message = Text("The service did not report success.");
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("err"))
                ReadError();
            else
                SkipElement();
        }
    }
    if (reader.hasError()) {
        response.clear();
        error.code = QtfError::XmlFailure;
        error.message = reader.errorString();
    } else if (!succeeded) {
        response.clear();
    }
}

void QtFlickrPrivate::ReadRequestedTags(const QtfTagRequest& tags)
{
    // A requested element may open right after another: it is collected too, so that
    // replies without white space between their tags read the same as indented ones.
    while (reader.isStartElement()) {
        const QString name = reader.name().toString();
        if (!tags.contains(name))
            return;
        QtfElement element;
        for (const QString& attribute : tags.value(name).split(QLatin1Char(',')))
            element.attributes.insert(attribute, reader.attributes().value(attribute).toString());
        reader.readNext();
        if (reader.isCharacters())
            element.text = reader.text().toString();
        response.insert(name, element);
    }
}

void QtFlickrPrivate::ReadError()
{
    bool numeric = false;
    const int code = reader.attributes().value(QLatin1String("code")).toInt(&numeric);
    const QString message = reader.attributes().value(QLatin1String("msg")).toString();
    // An error without a usable code is still an error: code 0 would read as success.
    if (numeric && code != QtfError::NoError)
        error.code = code;
    if (!message.isEmpty())
        error.message = message;
    SkipElement();
}

void QtFlickrPrivate::SkipElement()
{
    reader.skipCurrentElement();
}
