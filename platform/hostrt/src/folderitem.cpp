// The built-in "FolderItem": the three ways the host describes one to the plugin (the item's
// FSRef; its folder's FSRef and its name; its FSSpec), each made to succeed or fail per item,
// the method "TrueItem(Index as integer) as Folderitem", and "Constructor(path As String)".
#include "internal.h"

#include <CoreServices/CoreServices.h>

#include <algorithm>
#include <filesystem>

namespace hostrt {
namespace {

struct FolderItemState final : StateOfKind<FolderItemState>
{
    std::string path;
    FolderItemWays ways;
};

void construct(Object* obj)
{
    if (!obj->state) obj->state = new FolderItemState;
}

inline FolderItemState* itemOf(Object* obj)
{
    return livingStateOf<FolderItemState>(obj);
}

bool itemRef(const FolderItemState& st, FSRef* ref)
{
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(st.path.c_str()), ref, nullptr) == noErr;
}

bool fsRefFromFolderItem(Object* item, FSRef* ref, HFSUniStr255* name)
{
    FolderItemState* st = itemOf(item);
    if (!st || !ref) return false;
    if (!name) return st->ways.fsRef && itemRef(*st, ref);
    if (!st->ways.parentAndName) return false;
    FSRef self, parent;
    HFSUniStr255 ownName{};
    if (!itemRef(*st, &self) ||
        FSGetCatalogInfo(&self, kFSCatInfoNone, nullptr, &ownName, nullptr, &parent) != noErr)
        return false;
    *ref = parent;
    *name = ownName;
    if (st->ways.emptyName) name->length = 0;
    return true;
}

bool fsSpecFromFolderItem(FSSpec* spec, Object* item)
{
    FolderItemState* st = itemOf(item);
    if (!st || !spec || !st->ways.fsSpec) return false;
    FSRef self;
    return itemRef(*st, &self) &&
           FSGetCatalogInfo(&self, kFSCatInfoNone, nullptr, nullptr, spec, nullptr) == noErr;
}

Object* newFolderItem(const std::string& path, FolderItemWays ways)
{
    auto* st = new FolderItemState;
    st->path = path;
    st->ways = ways;
    return newBuiltIn("FolderItem", st);
}

// The index-th item (from 1) of a folder, by name, with a reference for the caller; nil for
// files and out-of-range indexes.
Object* trueItem(Object* item, int32_t index)
{
    countMethodCall("TrueItem");
    FolderItemState* st = itemOf(item);
    std::error_code ec;
    if (!st || index < 1 || !std::filesystem::is_directory(st->path, ec)) return nullptr;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(st->path, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    if (static_cast<size_t>(index) > names.size()) return nullptr;
    Object* child =
        newFolderItem((std::filesystem::path(st->path) / names[index - 1]).string(), st->ways);
    pluginTookLiving(child, false, "FolderItem.TrueItem");
    return child;
}

// New FolderItem(path): the item the path names (absolute, or relative to the current
// directory), by every way the host can describe one.
void constructWithPath(Object* obj, String* path)
{
    Ref made = makeFolderItem(path ? stringBytes(path) : "");
    std::swap(obj->state, made.object()->state);
}

bool getNativePath(Object* obj, PropValue& out)
{
    FolderItemState* st = itemOf(obj);
    if (!st) return false;
    out = stringValue(newString(st->path.data(), st->path.size(), kCFStringEncodingUTF8));
    out.owned = true;
    return true;
}

struct Classes
{
    Classes()
    {
        ClassInfo* cls = builtInClass("FolderItem");
        cls->constructor = &construct;
        addProperty(cls, "NativePath", "String", &getNativePath);
        addMethod(cls, "TrueItem(Index as integer) as Folderitem",
                  reinterpret_cast<void*>(&trueItem));
        addMethod(cls, "Constructor(path As String)", reinterpret_cast<void*>(&constructWithPath));
    }
} const classes;

const EntryGroup entries{{
    entry<&fsRefFromFolderItem>("REALFSRefFromFolderItem"),
    entry<&fsSpecFromFolderItem>("REALFSSpecFromFolderItem"),
}};

}  // namespace

Ref makeFolderItem(std::string_view path, FolderItemWays ways)
{
    return Ref::adopt(newFolderItem(std::string(path), ways));
}

}  // namespace hostrt
