#include "formats/metadata/SrgbIccProfile.h"

#include <lcms2.h>

namespace {

QByteArray MakeSrgbProfile()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    if (!profile)
        return QByteArray();
    QByteArray bytes;
    cmsUInt32Number size = 0;
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(int(size));
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    cmsCloseProfile(profile);
    return bytes;
}

} // namespace

QByteArray SrgbIccProfile()
{
    // Never destroyed: work still running on other threads as the program ends uses it.
    static const QByteArray* const bytes = new QByteArray(MakeSrgbProfile());
    return *bytes;
}
