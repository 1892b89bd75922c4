// NSValue with the geometry structures and encoded bytes, NSData copies, the NSNull singleton.
#include <cstring>

#include "fixture.h"

namespace {

// Puts C structures and raw bytes into NSValue and NSData objects and reads them back, checking
// that the contents, the type encoding and the size survive. The encoding string does the main
// work: it says how many bytes to copy and which typed getter may read the value. Misuse is
// checked through raisedBy, whose result holds the exception's name first and its message second.
class Values : public FoundationTest
{
};

TEST_F(Values, GeometryValuesKeepTheirFloatFieldsAndType)
{
    Class V = "NSValue"_cls;
    id rect = send<id>(V, "valueWithRect:"_sel, NSMakeRect(1, 2, 3, 4));
    NSRect r = send<NSRect>(rect, "rectValue"_sel);
    EXPECT_TRUE(NSEqualRects(r, NSMakeRect(1, 2, 3, 4)));
    // Each "f" is a 32-bit float, so the rectangle is two nested structures of two floats, 16
    // bytes in all.
    EXPECT_STREQ(send<const char*>(rect, "objCType"_sel), "{_NSRect={_NSPoint=ff}{_NSSize=ff}}");
    EXPECT_EQ(describeObject(rect), "NSRect: {{1, 2}, {3, 4}}");

    id size = send<id>(V, "valueWithSize:"_sel, NSMakeSize(0.5f, 7));
    EXPECT_TRUE(NSEqualSizes(send<NSSize>(size, "sizeValue"_sel), NSMakeSize(0.5f, 7)));
    id point = send<id>(V, "valueWithPoint:"_sel, NSMakePoint(-1, 9));
    EXPECT_TRUE(NSEqualPoints(send<NSPoint>(point, "pointValue"_sel), NSMakePoint(-1, 9)));
    // 4000000000 is above the largest signed 32-bit number, 2147483647, but fits an unsigned one.
    // A signed step on the way would make the length negative, in the value or in its description.
    id range = send<id>(V, "valueWithRange:"_sel, NSMakeRange(3, 4000000000u));
    EXPECT_TRUE(NSEqualRanges(send<NSRange>(range, "rangeValue"_sel), NSMakeRange(3, 4000000000u)));
    EXPECT_EQ(describeObject(range), "NSRange: {3, 4000000000}");

    EXPECT_TRUE(send<BOOL>(rect, "isEqual:"_sel,
                           send<id>(V, "valueWithRect:"_sel, NSMakeRect(1, 2, 3, 4))));
    EXPECT_FALSE(send<BOOL>(size, "isEqual:"_sel, point)) << "same bytes, different types";

    // Asking a rectangle for a size must raise, not return the first eight bytes of the rectangle.
    auto wrong = raisedBy([&] { send<NSSize>(rect, "sizeValue"_sel); });
    EXPECT_EQ(wrong.first, "NSInvalidArgumentException");
}

TEST_F(Values, GeometryTravelsAsTypedArgumentsOnly)
{
    // Four doubles are not an NSRect: the send fails before the method runs.
    EXPECT_THROW(send<id>("NSValue"_cls, "valueWithRect:"_sel, 1.0, 2.0, 3.0, 4.0),
                 objc::SignatureMismatch);
}

struct Encoded
{
    const char* type;
    // The bytes the encoded type takes in memory, padding included.
    size_t size;
};

TEST_F(Values, BytesWithAnEncodingAreCopiedInTheEncodingsSize)
{
    // The sizes follow from the fields: "{CMTime=qiIq}" is 8 + 4 + 4 + 8 = 24, a time range is two
    // of those, 48, and a mapping is two ranges, 96. "{pair=cd}" shows the alignment rule: the
    // double starts at offset 4, not 8, so the size is 1 + 3 of padding + 8 = 12. "[3s]" is three
    // shorts, 6.
    const Encoded cases[] = {
        {"i", 4},
        {"q", 8},
        {"{QTTime=qii}", 16},
        {"{QTTimeRange={QTTime=qii}{QTTime=qii}}", 32},
        {"{CMTime=qiIq}", 24},
        {"{CMTimeRange={CMTime=qiIq}{CMTime=qiIq}}", 48},
        {"{CMTimeMapping={CMTimeRange={CMTime=qiIq}{CMTime=qiIq}}{CMTimeRange={CMTime=qiIq}{CMTime="
         "qiIq}}}",
         96},
        {"{pair=cd}", 12},
        {"[3s]", 6},
    };
    // Larger than the biggest case, 96 bytes, so the byte just past the copied part can be
    // checked. The bytes run from 1 to 128 and are never zero, so a zero left in the output means
    // that nothing was written there.
    uint8_t source[128];
    for (size_t i = 0; i < sizeof source; ++i)
        source[i] = uint8_t(i + 1);
    for (const Encoded& c : cases) {
        id v = send<id>("NSValue"_cls, "valueWithBytes:objCType:"_sel,
                        static_cast<const void*>(source), c.type);
        EXPECT_STREQ(send<const char*>(v, "objCType"_sel), c.type);
        uint8_t out[128] = {};
        send<void>(v, "getValue:"_sel, static_cast<void*>(out));
        EXPECT_EQ(std::memcmp(out, source, c.size), 0) << c.type;
        EXPECT_EQ(out[c.size], 0) << c.type << ": copied more than " << c.size << " bytes";
    }
    // The structure is never closed, so no size can be worked out from it.
    auto bad = raisedBy([&] {
        send<id>("NSValue"_cls, "valueWithBytes:objCType:"_sel, static_cast<const void*>(source),
                 "{broken=");
    });
    EXPECT_EQ(bad.first, "NSInvalidArgumentException");
}

TEST_F(Values, DataCopiesTheBytes)
{
    char bytes[] = {1, 2, 3, 4, 5};
    id d = send<id>("NSData"_cls, "dataWithBytes:length:"_sel, static_cast<const void*>(bytes),
                    NSUInteger(5));
    // Changes the source after the object is made; the data must still begin with 1, which it
    // would not do if it pointed at this array.
    bytes[0] = 9;
    ASSERT_EQ(send<NSUInteger>(d, "length"_sel), 5u);
    EXPECT_EQ(static_cast<const char*>(send<const void*>(d, "bytes"_sel))[0], 1);
    EXPECT_EQ(describeObject(d), "<01020304 05>");
    EXPECT_EQ(CFDataGetLength((CFDataRef)d), 5);
    EXPECT_EQ(CFGetTypeID(d), CFDataGetTypeID());
    id text = NSStr("not data");
    EXPECT_EQ(raisedBy([&] { CFDataGetLength((CFDataRef)text); }).second,
              "*** CFDataGetLength() called with an object that is not data");
    EXPECT_EQ(raisedBy([&] { CFDataGetBytePtr((CFDataRef)text); }).second,
              "*** CFDataGetBytePtr() called with an object that is not data");
}

TEST_F(Values, NullIsOneImmortalObject)
{
    // Read before the object is fetched, so neither the fetch nor the release may change the
    // total.
    long before = objc::liveObjectCount();
    id n = send<id>("NSNull"_cls, "null"_sel);
    EXPECT_EQ(n, send<id>("NSNull"_cls, "null"_sel));
    // Nothing here retained the object, so this release would be one too many for an ordinary one.
    // The object must survive it, because it is described below.
    objc_release(n);
    EXPECT_EQ(objc::liveObjectCount(), before);
    EXPECT_EQ(describeObject(n), "<null>");
}

}  // namespace
