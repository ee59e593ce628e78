// ToolOptions: the command line of a build tool, where an option is followed by its value
// ("--name kIcon") and anything else stands alone.
#ifndef VELMOOR_TOOLS_TOOL_OPTIONS_H
#define VELMOOR_TOOLS_TOOL_OPTIONS_H

#include <initializer_list>
#include <string>

namespace velmoor::tools {

struct ValueOption
{
    const char* name;
    std::string* value; // where the value goes
};

enum class OptionTaken
{
    kValue,      // an option of the table, its value stored
    kNoValue,    // an option of the table with nothing after it
    kNotInTable, // not one of the table's options
};

// Looks argv[*index] up in the table; an option found takes the argument after it as its value
// and *index moves past that.
inline OptionTaken TakeOption(int argc, char** argv, int* index,
                              std::initializer_list<ValueOption> table)
{
    for (const ValueOption& option : table) {
        if (std::string(argv[*index]) != option.name)
            continue;
        if (*index + 1 >= argc)
            return OptionTaken::kNoValue;
        *option.value = argv[++*index];
        return OptionTaken::kValue;
    }
    return OptionTaken::kNotInTable;
}

} // namespace velmoor::tools

#endif // VELMOOR_TOOLS_TOOL_OPTIONS_H
