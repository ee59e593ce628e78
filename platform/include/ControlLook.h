// BControlLook: how the controls look and how far apart things stand.
//
// be_control_look is the one look of the process. Spacings scale with the plain font; the
// spacing codes of InterfaceDefs.h (B_USE_DEFAULT_SPACING, ...) resolve through
// ComposeSpacing.
#ifndef _CONTROL_LOOK_H
#define _CONTROL_LOOK_H

#include <InterfaceDefs.h>
#include <SupportDefs.h>

class BControlLook
{
public:
    BControlLook();
    virtual ~BControlLook();

    // Pixels between neighbouring items, and between a label and what it labels.
    virtual float DefaultItemSpacing() const;
    virtual float DefaultLabelSpacing() const;
    // The spacings for B_USE_SMALL_SPACING and B_USE_BIG_SPACING.
    virtual float SmallItemSpacing() const;
    virtual float BigItemSpacing() const;

    // Pixels for a spacing or inset: the codes become the look's spacings, anything else is
    // taken as pixels.
    static float ComposeSpacing(float spacing);
};

extern BControlLook* be_control_look;

#endif // _CONTROL_LOOK_H
