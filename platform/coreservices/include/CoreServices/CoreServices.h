// Core Services file manager: the FSRef, FSSpec and HFSUniStr255 records and the calls that make
// and convert them, over the machine's own file system.
//
// An FSRef names an existing file or folder; it is plain bytes (copy it with memcpy or by
// assignment) holding an index into a process-wide table of absolute paths. An FSSpec names an
// item by its volume, the ID of its parent folder (another index into that table) and its name
// as a Pascal string in Mac OS Roman; the item itself need not exist.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

typedef UInt8 Str63[64];
typedef UInt8 Str255[256];
typedef const UInt8* ConstStr255Param;
typedef const UInt8* ConstStr63Param;
typedef SInt16 FSVolumeRefNum;
typedef UInt32 FSCatalogInfoBitmap;

struct FSRef
{
    UInt8 hidden[80];
};

#pragma pack(push, 2)
struct FSSpec
{
    FSVolumeRefNum vRefNum;
    SInt32 parID;
    Str63 name;  // length byte, then up to 63 bytes
};
#pragma pack(pop)

struct HFSUniStr255
{
    UInt16 length;  // in UTF-16 code units
    UniChar unicode[255];
};

typedef FSRef* FSRefPtr;
typedef FSSpec* FSSpecPtr;

static_assert(sizeof(FSRef) == 80, "FSRef is 80 bytes");
static_assert(sizeof(FSSpec) == 70, "FSSpec is 70 bytes");
static_assert(sizeof(HFSUniStr255) == 512, "HFSUniStr255 is 512 bytes");

enum : OSErr
{
    nsvErr = -35,     // no such volume
    bdNamErr = -37,   // bad name
    fnfErr = -43,     // file or folder not found
    paramErr = -50,   // bad parameter
    dirNFErr = -120,  // parent folder not found
    errFSRefsDifferent = -1420,
};

enum : FSCatalogInfoBitmap
{
    kFSCatInfoNone = 0
};

// The one volume of this file system, and the parent ID of its root folder.
enum : SInt32
{
    kFSRootParentID = 1,
    kFSRootFolderID = 2
};
enum : FSVolumeRefNum
{
    kFSVolumeRefNum = -100
};

struct FSCatalogInfo;  // not supported: pass NULL

extern "C" {

// Makes an FSRef for the existing item at the UTF-8 POSIX path (relative paths against the
// current directory); isDirectory, when not NULL, tells whether it is a folder. fnfErr when the
// item does not exist.
OBJC_EXPORT OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
// Writes the item's absolute UTF-8 path; paramErr when it does not fit maxPathSize bytes, fnfErr
// when the item no longer exists.
OBJC_EXPORT OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
// Answers the item's name, FSSpec and parent folder's FSRef, each when its pointer is not NULL.
// whichInfo must be kFSCatInfoNone and catalogInfo NULL. The root folder has no parent
// (parentRef gives fnfErr); its FSSpec has parID kFSRootParentID and no name. A name without a
// Mac OS Roman form of at most 63 bytes gives bdNamErr, with the name and parent still filled.
OBJC_EXPORT OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo,
                                   FSCatalogInfo* catalogInfo, HFSUniStr255* outName,
                                   FSSpec* fsSpec, FSRef* parentRef);
// Makes the FSRef of the item that fsSpec names; fnfErr when it does not exist, dirNFErr when
// the parent ID is unknown, nsvErr for another volume.
OBJC_EXPORT OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef);
// Fills fsSpec for the item called fileName (Pascal string, Mac OS Roman) in folder dirID of the
// volume; noErr when it exists, fnfErr when only its folder does (fsSpec is still filled).
OBJC_EXPORT OSErr FSMakeFSSpec(FSVolumeRefNum vRefNum, SInt32 dirID, ConstStr255Param fileName,
                               FSSpec* fsSpec);
OBJC_EXPORT OSErr FSCompareFSRefs(const FSRef* a, const FSRef* b);  // noErr when the same item

// The file URL of the item (a folder's ends in a slash), or NULL for a ref that names nothing
// or whose item no longer exists.
OBJC_EXPORT CFURLRef CFURLCreateFromFSRef(CFAllocatorRef alloc, const FSRef* ref);
// Fills ref for the existing item of a file URL.
OBJC_EXPORT Boolean CFURLGetFSRef(CFURLRef url, FSRef* ref);

}  // extern "C"
