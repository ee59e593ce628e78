// BStringList: an ordered list of strings.
#ifndef _STRING_LIST_H
#define _STRING_LIST_H

#include <SupportDefs.h>

#include <string>
#include <vector>

class VELMOOR_EXPORT BStringList
{
public:
    explicit BStringList(int32 count = 20);

    bool Add(const char* string);
    bool Add(const char* string, int32 index);
    bool Remove(int32 index);
    void MakeEmpty();

    int32 CountStrings() const;
    bool IsEmpty() const;
    // The string at index, or an empty string past the end.
    std::string StringAt(int32 index) const;
    bool HasString(const char* string) const;

private:
    std::vector<std::string> fStrings;
};

#endif // _STRING_LIST_H
