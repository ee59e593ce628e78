// Objects that save themselves into a message and are rebuilt from one.
#ifndef _ARCHIVABLE_H
#define _ARCHIVABLE_H

#include <SupportDefs.h>

class BMessage;

class VELMOOR_EXPORT BArchivable
{
public:
    BArchivable();
    explicit BArchivable(BMessage* from);
    virtual ~BArchivable();

    // Adds the string "class" with the object's class name; deep archives children too.
    virtual status_t Archive(BMessage* into, bool deep = true) const;
    static BArchivable* Instantiate(BMessage* from);
    virtual status_t Perform(perform_code d, void* arg);
};

// True when one of the archive's "class" items names className.
VELMOOR_EXPORT bool validate_instantiation(BMessage* from, const char* className);

#endif // _ARCHIVABLE_H
