// A private home for a test: a fresh temporary folder with HOME and the XDG folders pointing
// into it, so that no test reads or writes the real user's files. The environment is restored
// and the folder removed when the object goes.
#ifndef VELMOOR_TEST_ENVIRONMENT_H
#define VELMOOR_TEST_ENVIRONMENT_H

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmoor::test {

class TestEnvironment
{
public:
    // The transport keeps the runtime folder it found first for the life of the process, so
    // tests that talk to other processes keep one for the whole test program.
    enum class Runtime
    {
        kPrivate,
        kKeep
    };

    explicit TestEnvironment(Runtime runtime = Runtime::kPrivate);
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;
    ~TestEnvironment();

    // The temporary folder; HOME is Root() + "/home".
    const std::string& Root() const { return fRoot; }
    std::string Home() const { return fRoot + "/home"; }
    std::string ConfigHome() const { return fRoot + "/config"; }
    std::string DataHome() const { return fRoot + "/data"; }
    std::string RuntimeDir() const { return fRoot + "/runtime"; }

    // Sets or unsets a variable for the rest of the test (restored at the end).
    void Set(const char* name, const char* value);

private:
    std::string fRoot;
    std::map<std::string, std::optional<std::string>> fSaved;
};

// Writes a file, making its folders; false on failure.
bool WriteFile(const std::string& path, const std::string& content);
// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// Runs a program (no shell) and waits for it; its standard error and output go to *output.
// Returns its exit status, or -1 when it could not run or was killed.
int RunProgram(const std::vector<std::string>& arguments, std::string* output = nullptr);
// Copies a file, keeping its mode bits; false on failure.
bool CopyFile(const std::string& from, const std::string& to);
// Removes a folder tree (after making every folder in it writable again).
void RemoveTree(const std::string& path);

} // namespace velmoor::test

#endif // VELMOOR_TEST_ENVIRONMENT_H
