#include "render/SingleLayer.h"

#include <cmath>

namespace {

// Layer texts use the C locale and QString::arg's shortest six-digit form, so 1.0 is "1"
// and 0.25 is "0.25".
QString FloatField(float value)
{
    return QStringLiteral("%1").arg(static_cast<double>(value));
}

int IntField(const QString& field)
{
    bool ok = false;
    const int value = field.toInt(&ok);
    return ok ? value : 0;
}

// Layer texts come from setting files: "nan" and "inf" are numbers to QString but would
// poison every blended pixel, so they read as 0 like any other unreadable field.
float FloatFieldValue(const QString& field)
{
    bool ok = false;
    const float value = field.toFloat(&ok);
    return ok && std::isfinite(value) ? value : 0.0f;
}

} // namespace

void SingleLayer::SetTextureFile(const QString& file)
{
    if (file == textureFile)
        return;
    textureFile = file;
    textureLoaded = false;
}

void SingleLayer::AppendToStringList(QStringList& list) const
{
    list << textureFile << QString::number(blendMode) << QString::number(resizeMode) << FloatField(opacity)
         << QString(visible ? QStringLiteral("1") : QStringLiteral("0")) << FloatField(reserved1) << FloatField(reserved2);
}

void SingleLayer::FromStringList(QStringList& list)
{
    if (list.size() < FieldCount)
        return;
    SetTextureFile(list.at(0));
    blendMode = IntField(list.at(1));
    resizeMode = IntField(list.at(2));
    opacity = FloatFieldValue(list.at(3));
    visible = IntField(list.at(4)) != 0;
    reserved1 = FloatFieldValue(list.at(5));
    reserved2 = FloatFieldValue(list.at(6));
    list.erase(list.begin(), list.begin() + FieldCount);
}
