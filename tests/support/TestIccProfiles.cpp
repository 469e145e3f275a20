/*
 * Colour profiles are built in memory by two routes. Those a colour engine is to read go through
 * Little CMS: a handle is created or opened from bytes, tags are written into it, and SaveAndClose
 * turns it back into bytes. The table tags and the profile of a given size are laid out by hand,
 * big-endian, so a table can declare more than it holds; WithRawIccTag puts such a tag into a
 * profile. ReferenceRgbConversion runs pixels through two profiles. Bytes that do not open as a
 * profile give an empty result.
 */
#include "support/TestIccProfiles.h"

#include <lcms2.h>

namespace {

// Takes the handle over and closes it whether or not the saving worked, so callers must not use it
// again. A null handle gives an empty array.
QByteArray SaveAndClose(cmsHPROFILE profile)
{
    QByteArray bytes;
    cmsUInt32Number size = 0;
    // The first call, with no buffer, only measures.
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
    // One curve serves all three channels and can go now, since the profile has its own copy.
    cmsFreeToneCurve(gamma);
    return SaveAndClose(profile);
}

QByteArray WithFloatingPointTable(const QByteArray& profile, int elements)
{
    cmsHPROFILE opened = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    if (!opened)
        return QByteArray();
    // Each output is a tenth of red + green + blue, so (1, 0.5, 0.5) becomes (0.2, 0.2, 0.2). The
    // matrices after the first are identities: they add elements without changing the colour.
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

QByteArray WithLookupTable(const QByteArray& profile, double version)
{
    cmsHPROFILE opened = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    if (!opened)
        return QByteArray();
    cmsPipeline* table = cmsPipelineAlloc(nullptr, 3, 3);
    // Curves on both sides of the grid: the shape both kinds of table can be written in.
    cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 9, 3, 3, nullptr));
    cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    // Must come before the tag is written, as the engine picks the table's type by the version.
    cmsSetProfileVersion(opened, version);
    cmsWriteTag(opened, cmsSigAToB0Tag, table);
    cmsPipelineFree(table);
    return SaveAndClose(opened);
}

QByteArray WithRawIccTag(const QByteArray& profile, const char* signature, const QByteArray& tag)
{
    cmsHPROFILE opened = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    if (!opened)
        return QByteArray();
    // Exactly four characters are read, the first into the highest byte: "A2B0" becomes
    // 0x41324230.
    const auto* s = reinterpret_cast<const unsigned char*>(signature);
    const auto tagSignature = cmsTagSignature(cmsUInt32Number(s[0]) << 24 | cmsUInt32Number(s[1]) << 16
                                              | cmsUInt32Number(s[2]) << 8 | s[3]);
    cmsWriteRawTag(opened, tagSignature, tag.constData(), cmsUInt32Number(tag.size()));
    return SaveAndClose(opened);
}

QByteArray IccTableTag(bool sixteenBit, int inputs, int outputs, int gridPoints, int heldBytes)
{
    QByteArray tag(sixteenBit ? "mft2" : "mft1", 4);
    tag += QByteArray(4, '\0');
    tag += char(inputs);
    tag += char(outputs);
    tag += char(gridPoints);
    tag += '\0';
    tag += QByteArray(36, '\0'); // the matrix
    // The entry counts of the input and output curves, which bring the header from 48 to 52 bytes.
    if (sixteenBit)
        tag += QByteArray("\0\2\0\2", 4);
    return tag + QByteArray(heldBytes, '\0');
}

QByteArray IccAToBGridTag(int inputs, int outputs, int gridPoints, int valueBytes, int heldBytes)
{
    QByteArray tag("mAB ", 4);
    tag += QByteArray(4, '\0');
    tag += char(inputs);
    tag += char(outputs);
    tag += QByteArray(2, '\0');
    tag += QByteArray(12, '\0'); // no B curves, matrix or M curves
    tag += QByteArray("\0\0\0\x20", 4); // the grid, right after the header
    tag += QByteArray(4, '\0'); // no A curves
    QByteArray points(16, '\0');
    for (int d = 0; d < inputs && d < 16; ++d)
        points[d] = char(gridPoints);
    tag += points;
    tag += char(valueBytes);
    tag += QByteArray(3, '\0');
    return tag + QByteArray(heldBytes, '\0');
}

QByteArray IccProfileOfSize(int bytes)
{
    constexpr int TagStart = 128 + 4 + 12;
    const auto setLong = [](QByteArray& profile, int at, unsigned value) {
        for (int b = 0; b < 4; ++b)
            profile[at + b] = char(value >> (24 - 8 * b));
    };
    QByteArray profile(bytes, 'p');
    profile.replace(0, TagStart, QByteArray(TagStart, '\0'));
    setLong(profile, 0, unsigned(bytes));
    profile.replace(36, 4, "acsp");
    setLong(profile, 128, 1);
    profile.replace(132, 4, "zprv");
    setLong(profile, 136, TagStart);
    // For 1,000 bytes the tag starts at 144 and is 856 long, ending where the profile does.
    setLong(profile, 140, unsigned(bytes - TagStart));
    return profile;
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
    // With either profile missing no transform is tried, and the one that did open is still closed
    // below.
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
