/*
 * Works out base folders from three sources: environment variables with the password database
 * behind them, the file this code was loaded from, and the running program's own link in /proc.
 * The user's folders are worked out afresh at each call, while the install prefix is found once
 * and kept for the life of the process. Failure travels as an empty string, so callers test for
 * that before they append anything.
 */
#include "storage/Locations.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velmoor {

namespace {

std::string AbsoluteVariable(const char* name)
{
    const char* value = getenv(name);
    if (value == nullptr || value[0] != '/')
        return std::string();
    return value;
}

// Cuts the last component off: "/usr/lib" gives "/usr", "/usr" gives "/", and a name without a
// slash gives an empty string.
std::string Parent(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return slash == 0 ? "/" : std::string();
    return path.substr(0, slash);
}

std::string Leaf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Asks the loader which file holds InstallPrefix, follows its links, and climbs from there. With
// /usr/lib/x86_64-linux-gnu/libvelmoor.so the leaf is x86_64-linux-gnu and its parent ends in lib,
// so the prefix is /usr.
std::string FindInstallPrefix()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&InstallPrefix), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) == nullptr)
        return std::string();
    std::string libraryFolder = Parent(resolved);
    std::string leaf = Leaf(libraryFolder);
    if (leaf == "lib" || leaf == "lib64" || leaf == "lib32")
        return Parent(libraryFolder);
    // A multiarch folder such as lib/x86_64-linux-gnu.
    std::string parent = Parent(libraryFolder);
    if (leaf.find("-linux") != std::string::npos && Leaf(parent) == "lib")
        return Parent(parent);
    return std::string();
}

} // namespace

std::string HomeDirectory()
{
    std::string home = AbsoluteVariable("HOME");
    if (!home.empty())
        return home;
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* result = nullptr;
    // The strings in entry point into buffer, so the folder must be copied into the returned
    // string before buffer goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
        result != nullptr && result->pw_dir != nullptr && result->pw_dir[0] == '/')
        return result->pw_dir;
    return std::string();
}

std::string UserConfigHome()
{
    std::string config = AbsoluteVariable("XDG_CONFIG_HOME");
    if (!config.empty())
        return config;
    std::string home = HomeDirectory();
    return home.empty() ? home : home + "/.config";
}

std::string UserDataHome()
{
    std::string data = AbsoluteVariable("XDG_DATA_HOME");
    if (!data.empty())
        return data;
    std::string home = HomeDirectory();
    return home.empty() ? home : home + "/.local/share";
}

std::string UserLocation()
{
    std::string home = HomeDirectory();
    return home.empty() ? home : home + "/.local";
}

std::string InstallPrefix()
{
    // A failed search is kept too: an empty prefix stays empty until the process ends.
    static const std::string prefix = FindInstallPrefix();
    return prefix;
}

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

// Tries the add-on layout first, then the bin layout: /usr/lib/velmoor/add-ons/X/Y and /usr/bin/Y
// both give /usr.
std::string ExecutableLocation()
{
    std::string executable = ExecutablePath();
    if (executable.empty())
        return executable;
    // An add-on program: PREFIX/lib/velmoor/add-ons/...
    size_t lib = executable.rfind("/lib/velmoor/");
    if (lib != std::string::npos)
        return lib == 0 ? "/" : executable.substr(0, lib);
    std::string folder = Parent(executable);
    if (Leaf(folder) == "bin")
        return Parent(folder);
    return std::string();
}

} // namespace velmoor
