// Loading plugins: open the shared object, find its one entry point "REALPluginMain", and call
// it with the host's resolver, inside an autorelease pool as the host's start-up does.
#include <hostrt/calls.h>

#include <dlfcn.h>

#include <map>

namespace hostrt {
namespace {

std::map<void*, LoadResult>& started()
{
    static std::map<void*, LoadResult> plugins;
    return plugins;
}

std::string describeRaised(const objc::Exception& e)
{
    return objc::describe(e.object());
}

LoadResult run(PluginMain main, void* handle, const std::string& what)
{
    LoadResult result;
    result.handle = handle;
    // A version announced by an earlier plugin is not this plugin's.
    resetAnnouncedControlVersion();
    try {
        objc::AutoreleasePool pool;
        main(reinterpret_cast<void* (*)(const char*)>(resolver()));
    } catch (const objc::Exception& e) {
        result.error = what + ": REALPluginMain raised " + describeRaised(e);
        return result;
    }
    result.loaded = true;
    return result;
}

}  // namespace

LoadResult loadPlugin(const std::string& path)
{
    LoadResult result;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        result.error = "cannot load plugin " + path + ": " + (why ? why : "unknown error");
        return result;
    }
    // A plugin is started once per process, however often it is loaded.
    if (auto it = started().find(handle); it != started().end()) return it->second;
    dlerror();
    void* symbol = dlsym(handle, "REALPluginMain");
    if (!symbol) {
        const char* why = dlerror();
        result.error = "plugin " + path + " has no REALPluginMain: " + (why ? why : "null symbol");
        dlclose(handle);
        return result;
    }
    result = run(reinterpret_cast<PluginMain>(symbol), handle, "plugin " + path);
    started().emplace(handle, result);
    return result;
}

LoadResult startPlugin(PluginMain main)
{
    if (!main) {
        LoadResult result;
        result.error = "no plugin entry given";
        return result;
    }
    return run(main, nullptr, "linked plugin");
}

}  // namespace hostrt
