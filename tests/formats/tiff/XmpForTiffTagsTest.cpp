/*
 * Feeds one exif: property at a time, next to a plain label, through the step that splits an XMP
 * packet in two, and checks which half the property ends up in. The helper makes each table entry
 * a self-contained element. The loop then builds the packet, counts its properties, splits it and
 * compares both halves with that count.
 */
#include <gtest/gtest.h>

#include "formats/tiff/XmpForTiffTags.h"
#include "support/TestXmpFiles.h"

namespace {

// The property with the exif: namespace declared on its own element.
QByteArray WithExifDeclared(QByteArray property)
{
    // The declaration must land inside the start tag, so a blank counts only when it comes before
    // the first '>'. In "<exif:SceneType> 0x10 " the '>' is at 15 and the blank at 16, in the
    // text, so the insertion goes to 15. With no blank at all, indexOf gives -1 and '>' is used
    // too.
    const int space = property.indexOf(' ');
    const int close = property.indexOf('>');
    property.insert(space > 0 && space < close ? space : close, " xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"");
    return property;
}

} // namespace

// The toolkit fails a whole TIFF on some shapes of the exif: properties it turns into tags,
// and cuts a list of speed ratings to its first: those are taken out of what it is given,
// and only those.
TEST(XmpForTiffTags, TakesOutOnlyWhatTheToolkitCannotTagWhole)
{
    const struct
    {
        const char* name;
        QByteArray body;
        // True when the whole property must leave the packet: a single bad field, such as a Fired
        // of "maybe", takes all of Flash with it. 2147483648 and -2147483649 lie just one outside
        // a 32-bit int.
        bool untaggable;
    } cases[] = {
        {"flash_plain", "<exif:Flash>x</exif:Flash>", true},
        {"flash_list", "<exif:Flash><rdf:Bag><rdf:li>1</rdf:li></rdf:Bag></exif:Flash>", true},
        {"flash_fired_maybe", "<exif:Flash rdf:parseType=\"Resource\"><exif:Fired>maybe</exif:Fired></exif:Flash>", true},
        {"flash_fired_empty", "<exif:Flash rdf:parseType=\"Resource\"><exif:Fired></exif:Fired></exif:Flash>", true},
        {"flash_fired_spaced", "<exif:Flash rdf:parseType=\"Resource\"><exif:Fired> true</exif:Fired></exif:Flash>",
         true},
        {"flash_mode_word", "<exif:Flash rdf:parseType=\"Resource\"><exif:Mode>x</exif:Mode></exif:Flash>", true},
        {"flash_return_past_an_int",
         "<exif:Flash rdf:parseType=\"Resource\"><exif:Return>2147483648</exif:Return></exif:Flash>", true},
        {"flash_field_a_list",
         "<exif:Flash rdf:parseType=\"Resource\"><exif:Fired><rdf:Seq><rdf:li>1</rdf:li></rdf:Seq></exif:Fired>"
         "</exif:Flash>",
         true},
        {"flash_sound",
         "<exif:Flash rdf:parseType=\"Resource\"><exif:Fired>TRUE</exif:Fired><exif:Return>-1</exif:Return>"
         "<exif:Mode>0x2</exif:Mode><exif:Function>f</exif:Function><exif:RedEyeMode>0</exif:RedEyeMode>"
         "<exif:Other>anything</exif:Other></exif:Flash>",
         false},
        {"components_plain", "<exif:ComponentsConfiguration>1 2 3</exif:ComponentsConfiguration>", true},
        {"components_list",
         "<exif:ComponentsConfiguration><rdf:Seq><rdf:li>x</rdf:li></rdf:Seq></exif:ComponentsConfiguration>", false},
        {"scene_type_fraction", "<exif:SceneType>1.5</exif:SceneType>", true},
        {"scene_type_hexadecimal", "<exif:SceneType> 0x10 </exif:SceneType>", false},
        {"file_source_past_an_int", "<exif:FileSource>-2147483649</exif:FileSource>", true},
        {"file_source_a_list", "<exif:FileSource><rdf:Seq><rdf:li>3</rdf:li></rdf:Seq></exif:FileSource>", true},
        {"two_ratings",
         "<exif:ISOSpeedRatings><rdf:Seq><rdf:li>100</rdf:li><rdf:li>200</rdf:li></rdf:Seq></exif:ISOSpeedRatings>",
         true},
        {"one_rating", "<exif:ISOSpeedRatings><rdf:Seq><rdf:li>100</rdf:li></rdf:Seq></exif:ISOSpeedRatings>", false},
        {"other_property_plain", "<exif:ExposureTime>abc</exif:ExposureTime>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmpPacket packet(TestXmpPacket(WithExifDeclared(c.body) + "<xmp:Label>kept</xmp:Label>"));
        // Stops here if the packet did not parse, since with a count of 0 the "before - 1" below
        // would wrap around.
        ASSERT_FALSE(packet.IsEmpty());
        // Counted before the split, which changes the packet in place.
        const std::size_t before = packet.TopLevelProperties().size();
        const XmpPacket untaggable = XmpForTiffTags::TakeUntaggable(packet);
        EXPECT_EQ(untaggable.TopLevelProperties().size(), c.untaggable ? 1u : 0u);
        EXPECT_EQ(packet.TopLevelProperties().size(), before - (c.untaggable ? 1u : 0u));
        // The counts alone would also match if the label had been taken instead of the exif:
        // property.
        EXPECT_TRUE(packet.Has(XmpPacket::BasicNamespace, "Label"));
    }
}
