#include "TestEnvironment.h"

#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace velmoor::test {

namespace {

void MakeParents(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
}

} // namespace

TestEnvironment::TestEnvironment()
{
    const char* tmp = getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/velmoor-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    fRoot = pattern;
    mkdir(Home().c_str(), 0700);
    mkdir(ConfigHome().c_str(), 0700);
    mkdir(DataHome().c_str(), 0700);
    mkdir(RuntimeDir().c_str(), 0700);
    Set("HOME", Home().c_str());
    Set("XDG_CONFIG_HOME", ConfigHome().c_str());
    Set("XDG_DATA_HOME", DataHome().c_str());
    Set("XDG_RUNTIME_DIR", RuntimeDir().c_str());
}

TestEnvironment::~TestEnvironment()
{
    for (const auto& [name, value] : fSaved) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    RemoveTree(fRoot);
}

void TestEnvironment::Set(const char* name, const char* value)
{
    if (fSaved.find(name) == fSaved.end()) {
        const char* old = getenv(name);
        fSaved[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

bool WriteFile(const std::string& path, const std::string& content)
{
    MakeParents(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

void RemoveTree(const std::string& path)
{
    if (path.empty())
        return;
    nftw(
        path.c_str(),
        [](const char* entry, const struct stat* info, int kind, struct FTW*) {
            if (kind == FTW_D || kind == FTW_DNR)
                chmod(entry, (info->st_mode & 07777) | 0700);
            return 0;
        },
        16, FTW_PHYS);
    nftw(
        path.c_str(),
        [](const char* entry, const struct stat*, int, struct FTW*) {
            remove(entry);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

} // namespace velmoor::test
