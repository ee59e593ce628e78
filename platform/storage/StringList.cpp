/*
 * Keeps a list of strings addressed by 32-bit indexes, where an index out of range or a null
 * string is refused with false or an empty result.
 */
#include <StringList.h>

#include <algorithm>

// Only reserves room; the list starts empty. A negative count is taken as 0, since the cast would
// make it huge.
BStringList::BStringList(int32 count)
{
    fStrings.reserve(static_cast<size_t>(std::max<int32>(count, 0)));
}

bool BStringList::Add(const char* string)
{
    if (string == nullptr)
        return false;
    fStrings.emplace_back(string);
    return true;
}

// An index equal to the count is allowed and appends.
bool BStringList::Add(const char* string, int32 index)
{
    if (string == nullptr || index < 0 || static_cast<size_t>(index) > fStrings.size())
        return false;
    fStrings.emplace(fStrings.begin() + index, string);
    return true;
}

bool BStringList::Remove(int32 index)
{
    if (index < 0 || static_cast<size_t>(index) >= fStrings.size())
        return false;
    fStrings.erase(fStrings.begin() + index);
    return true;
}

void BStringList::MakeEmpty()
{
    fStrings.clear();
}

int32 BStringList::CountStrings() const
{
    return static_cast<int32>(fStrings.size());
}

bool BStringList::IsEmpty() const
{
    return fStrings.empty();
}

std::string BStringList::StringAt(int32 index) const
{
    // The result does not tell a bad index from a stored empty string.
    if (index < 0 || static_cast<size_t>(index) >= fStrings.size())
        return std::string();
    return fStrings[static_cast<size_t>(index)];
}

bool BStringList::HasString(const char* string) const
{
    // The null test must come first, as a std::string cannot be compared with null.
    return string != nullptr &&
           std::find(fStrings.begin(), fStrings.end(), string) != fStrings.end();
}
