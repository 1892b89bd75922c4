// The file manager over the machine's file system. An FSRef holds a tag and an index into a
// process-wide table of absolute paths; the same table gives folders their IDs for FSSpec
// records (the root folder is ID 2, its parent ID 1, as on an HFS volume). FSSpec names are Mac
// OS Roman Pascal strings; a ':' in a POSIX name appears as '/' in an FSSpec, as in Carbon.
#include <CoreServices/CoreServices.h>
#include <Foundation/Foundation.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Implements the file manager calls by turning each record into an absolute path, checking it
// against the disk and turning the result back into a record or URL. Paths are interned in one
// mutex-guarded table, whose index serves both as the content of an FSRef and as a folder ID.
// Input paths go through resolve first, so different spellings of the folders lead to the same
// entry. Entries outlive the items they name, so calls that need the item look at the disk again.
constexpr UInt32 kTag = 0x46535266;  // 'FSRf'

// The two containers grow together: paths[ids[p]] is p for each interned path. Entries are not
// removed or renumbered, so an ID handed out stays valid for the life of the process.
struct PathTable
{
    std::mutex lock;
    std::vector<std::string> paths;  // index = ID; 0 and 1 name nothing
    std::unordered_map<std::string, UInt32> ids;

    // The two empty placeholders take 0 and 1, so "/" gets ID 2, which must equal kFSRootFolderID.
    PathTable() : paths{"", ""} { idOf("/"); }

    // Callers hold the lock, except the constructor, which runs before the table is shared.
    UInt32 idOf(const std::string& path)
    {
        // The vector's size before the push is the new path's index. For a known path emplace
        // changes nothing and the old ID is returned.
        auto [it, added] = ids.emplace(path, UInt32(paths.size()));
        if (added) paths.push_back(path);
        return it->second;
    }
};

PathTable& table()
{
    static PathTable* const t = new PathTable;  // never destroyed, like the FSRefs naming it
    return *t;
}

UInt32 idOf(const std::string& path)
{
    std::lock_guard guard(table().lock);
    return table().idOf(path);
}

// Returns a copy, since another thread's insertion may reallocate the vector once the lock is
// released.
std::optional<std::string> pathOf(UInt32 id)
{
    std::lock_guard guard(table().lock);
    if (id < 2 || id >= table().paths.size()) return std::nullopt;
    return table().paths[id];
}

// Bytes 0 to 3 hold the tag, 4 to 7 the ID, and the rest are zero, so refs to the same path are
// identical byte for byte.
void fill(FSRef* ref, UInt32 id)
{
    std::memset(ref, 0, sizeof *ref);
    std::memcpy(ref->hidden, &kTag, 4);
    std::memcpy(ref->hidden + 4, &id, 4);
}

std::optional<std::string> pathOf(const FSRef* ref)
{
    if (!ref) return std::nullopt;
    UInt32 tag, id;
    std::memcpy(&tag, ref->hidden, 4);
    std::memcpy(&id, ref->hidden + 4, 4);
    // Rejects a record that fill did not write, such as a zeroed one, before its ID is used.
    if (tag != kTag) return std::nullopt;
    return pathOf(id);
}

// lstat does not follow links: a dangling link exists, and a link to a folder is not a directory.
bool exists(const std::string& path, bool* directory = nullptr)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return false;
    if (directory) *directory = S_ISDIR(st.st_mode);
    return true;
}

// Expects an absolute path: "/a/b" gives "/a" and "/a" gives "/". The root gives itself, so
// callers that need a real parent test for it first.
std::string parentOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

std::string joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The absolute path of an item: folders on the way are resolved (symbolic links, "." and
// ".."), the item itself is not, so a link names the link.
std::optional<std::string> resolve(const std::string& path)
{
    if (path.empty()) return std::nullopt;
    std::string full = path;
    if (full[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return std::nullopt;
        full = std::string(cwd) + "/" + full;
    }
    // Stops at one character so that "/" survives.
    while (full.size() > 1 && full.back() == '/')
        full.pop_back();
    std::string name = nameOf(full);
    char resolved[PATH_MAX];
    // These endings name a folder rather than an entry in one, so the whole path is resolved.
    if (name.empty() || name == "." || name == "..") {
        if (!realpath(full.c_str(), resolved)) return std::nullopt;
        return std::string(resolved);
    }
    // Only the folder has to exist for this to succeed; whether the item does is left to the
    // caller.
    std::string folder = full.substr(0, full.size() - name.size());
    if (!realpath(folder.c_str(), resolved)) return std::nullopt;
    return joined(resolved, name);
}

// Converts between a POSIX name (UTF-8) and an FSSpec name (Mac OS Roman, ':' and '/' swapped).
std::optional<std::string> specName(const std::string& posix)
{
    std::string swapped = posix;
    for (char& c : swapped)
        if (c == ':') c = '/';
    CFStringRef s =
        CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(swapped.data()),
                                CFIndex(swapped.size()), kCFStringEncodingUTF8, false);
    if (!s) return std::nullopt;
    // Room for 63 bytes and the terminator, the most a Str63 holds; a longer name makes the
    // conversion fail.
    char buffer[64];
    bool ok = CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingMacRoman);
    CFRelease(s);
    if (!ok) return std::nullopt;
    return std::string(buffer);
}

std::optional<std::string> posixName(const UInt8* pascal)
{
    // An empty name is a valid answer, meaning the folder itself, while nullopt means a rejected
    // name.
    if (!pascal || !pascal[0]) return std::string();
    CFStringRef s = CFStringCreateWithBytes(kCFAllocatorDefault, pascal + 1, pascal[0],
                                            kCFStringEncodingMacRoman, false);
    std::string name = toStdString(s);
    CFRelease(s);
    // Has to precede the swap below, which itself puts ':' into the name.
    if (name.find(':') != std::string::npos) return std::nullopt;  // partial paths
    for (char& c : name)
        if (c == '/') c = ':';
    return name;
}

bool knownVolume(FSVolumeRefNum v)
{
    return v == 0 || v == kFSVolumeRefNum;
}

// The path an FSSpec names, existing or not; an error when its folder is unknown.
OSErr specPath(FSVolumeRefNum vRefNum, SInt32 parID, const UInt8* name, std::string& path)
{
    if (!knownVolume(vRefNum)) return nsvErr;
    auto posix = posixName(name);
    if (!posix) return bdNamErr;
    // The root's parent contains only the root, so the name is not consulted.
    if (parID == kFSRootParentID) {
        path.assign(1, '/');
        return noErr;
    }
    auto folder = pathOf(UInt32(parID));
    // A negative ID turns into a huge index in the cast and falls outside the table.
    if (!folder || parID < kFSRootFolderID) return dirNFErr;
    bool directory = false;
    // The folder was interned earlier and may since have been deleted or replaced by a file.
    if (!exists(*folder, &directory) || !directory) return dirNFErr;
    // Parent ID 2 with the name "etc" gives "/etc"; with an empty name it gives "/".
    path = posix->empty() ? *folder : joined(*folder, *posix);
    return noErr;
}

}  // namespace

extern "C" {

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory)
{
    if (!path || !ref) return paramErr;
    auto full = resolve(reinterpret_cast<const char*>(path));
    bool directory = false;
    if (!full || !exists(*full, &directory)) return fnfErr;
    fill(ref, idOf(*full));
    if (isDirectory) *isDirectory = directory;
    return noErr;
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize)
{
    auto p = pathOf(ref);
    if (!p || !path) return paramErr;
    if (!exists(*p)) return fnfErr;  // the item went away after the ref was made
    // The terminator counts too, so "/a" needs 3 bytes. Nothing is written when the path does not
    // fit.
    if (p->size() + 1 > maxPathSize) return paramErr;
    std::memcpy(path, p->c_str(), p->size() + 1);
    return noErr;
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef)
{
    auto p = pathOf(ref);
    if (!p || whichInfo != kFSCatInfoNone || catalogInfo) return paramErr;
    if (!exists(*p)) return fnfErr;
    bool root = *p == "/";
    if (outName) {
        std::memset(outName, 0, sizeof *outName);
        std::string name = root ? "" : nameOf(*p);
        CFStringRef s = CFStringCreateWithBytes(kCFAllocatorDefault,
                                                reinterpret_cast<const UInt8*>(name.data()),
                                                CFIndex(name.size()), kCFStringEncodingUTF8, false);
        // Failures in this block return at once, leaving fsSpec and parentRef untouched, unlike a
        // failed FSSpec name, whose error is held back until the end.
        if (!s) return bdNamErr;
        CFIndex n = CFStringGetLength(s);
        if (n > 255) {
            CFRelease(s);
            return bdNamErr;
        }
        CFStringGetCharacters(s, CFRangeMake(0, n), outName->unicode);
        outName->length = UInt16(n);
        CFRelease(s);
    }
    OSErr specError = noErr;
    if (fsSpec) {
        std::memset(fsSpec, 0, sizeof *fsSpec);
        fsSpec->vRefNum = kFSVolumeRefNum;
        if (root) {
            fsSpec->parID = kFSRootParentID;
        } else if (auto name = specName(nameOf(*p))) {
            // Interns the parent folder if it is new, so the ID can be passed back to
            // FSMakeFSSpec.
            fsSpec->parID = SInt32(idOf(parentOf(*p)));
            fsSpec->name[0] = UInt8(name->size());
            std::memcpy(fsSpec->name + 1, name->data(), name->size());
        } else {
            specError = bdNamErr;  // the other answers are still given
        }
    }
    if (parentRef) {
        // Tested last, so the root's name and FSSpec are already filled when this error is
        // returned.
        if (root) return fnfErr;
        fill(parentRef, idOf(parentOf(*p)));
    }
    return specError;
}

OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef)
{
    if (!source || !newRef) return paramErr;
    // Tested before the name is read, because a length byte of 64 or more would run past the
    // 64-byte field.
    if (source->name[0] >= sizeof source->name) return bdNamErr;  // longer than the record
    std::string path;
    if (OSErr e = specPath(source->vRefNum, source->parID, source->name, path)) return e;
    if (!exists(path)) return fnfErr;
    fill(newRef, idOf(path));
    return noErr;
}

OSErr FSMakeFSSpec(FSVolumeRefNum vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* fsSpec)
{
    if (!fsSpec) return paramErr;
    // The argument may be a Str255, but the record has room for only 63 characters.
    if (fileName && fileName[0] > 63) return bdNamErr;
    std::string path;
    if (OSErr e = specPath(vRefNum, dirID, fileName, path)) return e;
    std::memset(fsSpec, 0, sizeof *fsSpec);
    // The record is written only after specPath succeeds, and a volume given as 0 is stored as
    // kFSVolumeRefNum.
    fsSpec->vRefNum = kFSVolumeRefNum;
    fsSpec->parID = dirID;
    if (fileName) std::memcpy(fsSpec->name, fileName, size_t(fileName[0]) + 1);
    return exists(path) ? OSErr(noErr) : OSErr(fnfErr);
}

// Compares the interned paths without looking at the disk, so refs to a deleted item still match
// and two hard links to one file differ.
OSErr FSCompareFSRefs(const FSRef* a, const FSRef* b)
{
    auto x = pathOf(a), y = pathOf(b);
    if (!x || !y) return paramErr;
    return *x == *y ? OSErr(noErr) : OSErr(errFSRefsDifferent);
}

// The directory flag is read from the disk at the time of the call and decides the trailing slash.
// The caller owns the returned URL.
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef alloc, const FSRef* ref)
{
    auto p = pathOf(ref);
    bool directory = false;
    if (!p || !exists(*p, &directory)) return nullptr;
    CFStringRef path = CFStringCreateWithBytes(alloc, reinterpret_cast<const UInt8*>(p->data()),
                                               CFIndex(p->size()), kCFStringEncodingUTF8, false);
    if (!path) return nullptr;
    CFURLRef url = CFURLCreateWithFileSystemPath(alloc, path, kCFURLPOSIXPathStyle, directory);
    CFRelease(path);
    return url;
}

// Goes through FSPathMakeRef, so the URL's path is resolved and interned like any other, and each
// error becomes false.
Boolean CFURLGetFSRef(CFURLRef url, FSRef* ref)
{
    UInt8 path[PATH_MAX];
    if (!url || !ref || !CFURLGetFileSystemRepresentation(url, true, path, sizeof path))
        return false;
    return FSPathMakeRef(path, ref, nullptr) == noErr;
}

}  // extern "C"
