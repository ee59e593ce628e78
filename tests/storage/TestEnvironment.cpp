/*
 * Gives a test a throwaway folder tree with environment variables pointing into it, next to free
 * helpers for files and child processes. The constructor makes the tree first and then goes
 * through Set, which notes a variable's earlier state in fSaved before changing it. The destructor
 * puts those states back and then hands the tree to RemoveTree.
 */
#include "TestEnvironment.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velmoor::test {

namespace {

// Makes the folders above the last component only: "/a/b/c.txt" gives "/a" and then "/a/b". The
// search starts at 1 to skip the leading slash. Results are ignored because a folder that exists
// already also makes mkdir fail.
void MakeParents(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
}

} // namespace

TestEnvironment::TestEnvironment(Runtime runtime)
{
    const char* tmp = getenv("TMPDIR");
    // An empty or relative TMPDIR falls back to /tmp, so fRoot is an absolute path.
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
    // With kKeep the runtime folder still exists under the root, but the variable keeps its value.
    if (runtime == Runtime::kPrivate)
        Set("XDG_RUNTIME_DIR", RuntimeDir().c_str());
}

TestEnvironment::~TestEnvironment()
{
    for (const auto& [name, value] : fSaved) {
        // No value means the variable was unset before, which differs from being set to an empty
        // string.
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    RemoveTree(fRoot);
}

void TestEnvironment::Set(const char* name, const char* value)
{
    // Only the first change of a name is recorded. Setting HOME again in a test must not replace
    // the saved original with the temporary path.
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
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return lstat(path.c_str(), &info) == 0;
}

int RunProgram(const std::vector<std::string>& arguments, std::string* output)
{
    char pattern[] = "/tmp/velmoor-output-XXXXXX";
    // The output goes to a file, not a pipe, so a child that writes a lot cannot block while the
    // parent sits in waitpid. The copies made by dup2 stay open across exec, while this descriptor
    // closes.
    int capture = mkostemp(pattern, O_CLOEXEC);
    if (capture < 0)
        return -1;
    unlink(pattern);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, capture, 1);
    posix_spawn_file_actions_adddup2(&actions, capture, 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    // posix_spawn does not search PATH, so the first argument must be a path to the program.
    int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    if (error == 0) {
        int wstatus = 0;
        while (waitpid(child, &wstatus, 0) < 0 && errno == EINTR) {
        }
        status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
    if (output != nullptr) {
        output->clear();
        char buffer[4096];
        ssize_t got;
        // The child shares this file offset and has moved it to the end of its output.
        lseek(capture, 0, SEEK_SET);
        while ((got = read(capture, buffer, sizeof(buffer))) > 0)
            output->append(buffer, static_cast<size_t>(got));
    }
    close(capture);
    return status;
}

bool CopyFile(const std::string& from, const std::string& to)
{
    struct stat info;
    if (stat(from.c_str(), &info) != 0)
        return false;
    std::string content = ReadFile(from);
    // ReadFile gives an empty string on failure, so an unreadable file of 10 bytes is caught here
    // as 0 against 10.
    if (content.size() != static_cast<size_t>(info.st_size) || !WriteFile(to, content))
        return false;
    return chmod(to.c_str(), info.st_mode & 07777) == 0;
}

void RemoveTree(const std::string& path)
{
    if (path.empty())
        return;
    nftw(
        path.c_str(),
        [](const char* entry, const struct stat* info, int kind, struct FTW*) {
            // Deleting an entry needs write and search permission on its folder, so 0555 becomes
            // 0755. FTW_PHYS keeps the walk from following links out of the tree.
            if (kind == FTW_D || kind == FTW_DNR)
                chmod(entry, (info->st_mode & 07777) | 0700);
            return 0;
        },
        16, FTW_PHYS);
    nftw(
        path.c_str(),
        [](const char* entry, const struct stat*, int, struct FTW*) {
            // FTW_DEPTH visits the contents before their folder, since remove takes a folder only
            // when it is empty.
            remove(entry);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

} // namespace velmoor::test
