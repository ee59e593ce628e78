/*
 * Writes an object's class name into a message and checks a message for such a name; the base
 * Instantiate and Perform only report that they do nothing.
 */
#include <Archivable.h>

#include <Message.h>

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <typeinfo>

BArchivable::BArchivable() = default;

BArchivable::BArchivable(BMessage*) {}

BArchivable::~BArchivable() = default;

status_t BArchivable::Archive(BMessage* into, bool) const
{
    if (into == nullptr)
        return B_BAD_VALUE;
    int status = 0;
    // typeid of *this names the most derived class, so a subclass that calls this method stores
    // its own name. If demangling fails, the raw name is stored.
    char* name = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    status_t result = into->AddString("class", name != nullptr ? name : typeid(*this).name());
    free(name);
    return result;
}

BArchivable* BArchivable::Instantiate(BMessage*)
{
    return nullptr;
}

status_t BArchivable::Perform(perform_code, void*)
{
    return B_ERROR;
}

bool validate_instantiation(BMessage* from, const char* className)
{
    if (from == nullptr || className == nullptr)
        return false;
    const char* name;
    // Looks through every "class" entry, so a match need not be the first.
    for (int32 i = 0; from->FindString("class", i, &name) == B_OK; i++) {
        if (strcmp(name, className) == 0)
            return true;
    }
    return false;
}
