#include "support/TestIccProfiles.h"

#include <lcms2.h>

namespace {

QByteArray SaveAndClose(cmsHPROFILE profile)
{
    QByteArray bytes;
    cmsUInt32Number size = 0;
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size)) {
        bytes.resize(int(size));
        cmsSaveProfileToMem(profile, bytes.data(), &size);
    }
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

} // namespace

QByteArray WideGamutIccProfile()
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.7347, 0.2653, 1.0}, {0.1152, 0.8264, 1.0}, {0.1566, 0.0177, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    return SaveAndClose(profile);
}

QByteArray WithFloatingPointTable(const QByteArray& profile, int elements)
{
    cmsHPROFILE opened = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    if (!opened)
        return QByteArray();
    const cmsFloat64Number toGrey[9] = {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1};
    const cmsFloat64Number same[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    cmsPipeline* table = cmsPipelineAlloc(nullptr, 3, 3);
    for (int e = 0; e < elements; ++e)
        cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocMatrix(nullptr, 3, 3, e == 0 ? toGrey : same, nullptr));
    cmsSetProfileVersion(opened, 4.3);
    cmsWriteTag(opened, cmsSigDToB0Tag, table);
    cmsPipelineFree(table);
    return SaveAndClose(opened);
}

QByteArray GreyIccProfile()
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    return SaveAndClose(profile);
}

std::vector<unsigned char> ReferenceRgbConversion(const QByteArray& source, const QByteArray& destination,
                                                  const std::vector<unsigned char>& rgb)
{
    std::vector<unsigned char> converted;
    cmsHPROFILE from = cmsOpenProfileFromMem(source.constData(), cmsUInt32Number(source.size()));
    cmsHPROFILE to = cmsOpenProfileFromMem(destination.constData(), cmsUInt32Number(destination.size()));
    cmsHTRANSFORM transform =
        from && to ? cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, INTENT_PERCEPTUAL, 0) : nullptr;
    if (transform) {
        converted.resize(rgb.size());
        cmsDoTransform(transform, rgb.data(), converted.data(), cmsUInt32Number(rgb.size() / 3));
        cmsDeleteTransform(transform);
    }
    if (from)
        cmsCloseProfile(from);
    if (to)
        cmsCloseProfile(to);
    return converted;
}
