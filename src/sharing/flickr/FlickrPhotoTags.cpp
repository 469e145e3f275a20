#include "sharing/flickr/FlickrPhotoTags.h"

#include "application/BaseGraphicsApplication.h"
#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"

QString FlickrPhotoTags(const ParameterMap& parameters)
{
    struct Part
    {
        int enabledCode;
        int nameCode;
        const char* format;
    };
    static const Part parts[] = {
        {ParameterCodes::FilmControlEnabled, ParameterCodes::FilmPartialSettingName, " \"%1 Film\""},
        {ParameterCodes::LensControlEnabled, ParameterCodes::LensPartialSettingName, " \"%1 Mood\""},
        {ParameterCodes::FrameControlEnabled, ParameterCodes::FramePartialSettingName, " \"%1 Frame\""},
    };
    QString tags = BaseGraphicsApplication::ProductName();
    for (const Part& part : parts)
        if (GetBoolParameter(parameters, part.enabledCode))
            tags += QString::fromLatin1(part.format).arg(GetStringParameter(parameters, part.nameCode));
    return tags;
}
