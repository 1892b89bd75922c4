// The sibling plugin's classes as other code sees them: names, instance-data layouts and the
// time structures held by its value classes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace siblings {

// Instance data starts 24 bytes into every host object.
constexpr size_t kDataOffset = 24;

// Word 2 of a valid Core Foundation holder: the four-character code 'RBCF'.
constexpr uint32_t kCFHolderTag = 0x52424346;

// Core Foundation holders: the CF object in word 0, the tag in word 2.
struct CFHolderData
{
    const void* object;
    uint32_t unused;
    uint32_t tag;
};
static_assert(sizeof(CFHolderData) == 12);

// The structures of the time value classes (QTKit and Core Media), 32-bit layout.
struct QTTime
{
    int64_t timeValue;
    int32_t timeScale;
    int32_t flags;
};
struct QTTimeRange
{
    QTTime time;
    QTTime duration;
};
struct CMTime
{
    int64_t value;
    int32_t timescale;
    uint32_t flags;
    int64_t epoch;
};
struct CMTimeRange
{
    CMTime start;
    CMTime duration;
};
struct CMTimeMapping
{
    CMTimeRange source;
    CMTimeRange target;
};
static_assert(sizeof(QTTime) == 16 && sizeof(QTTimeRange) == 32);
static_assert(sizeof(CMTime) == 24 && sizeof(CMTimeRange) == 48 && sizeof(CMTimeMapping) == 96);

// Type encodings of the structures, as their NSValue objects report them.
inline constexpr const char* kQTTimeEncoding = "{QTTime=qii}";
inline constexpr const char* kQTTimeRangeEncoding = "{QTTimeRange={QTTime=qii}{QTTime=qii}}";
inline constexpr const char* kCMTimeEncoding = "{CMTime=qiIq}";
inline constexpr const char* kCMTimeRangeEncoding = "{CMTimeRange={CMTime=qiIq}{CMTime=qiIq}}";
inline constexpr const char* kCMTimeMappingEncoding =
    "{CMTimeMapping={CMTimeRange={CMTime=qiIq}{CMTime=qiIq}}{CMTimeRange={CMTime=qiIq}{CMTime=qiIq}"
    "}}";

// The host exception class whose objects stand for NSExceptions; a subclass of
// "RuntimeException" holding the NSException (retained) in word 0.
inline constexpr const char* kExceptionClass = "NSExceptionQOB";

}  // namespace siblings
