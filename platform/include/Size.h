// A width and height for layout. B_SIZE_UNSET marks a dimension nobody has set.
#ifndef _SIZE_H
#define _SIZE_H

#include <SupportDefs.h>

constexpr float B_SIZE_UNSET = -2;
constexpr float B_SIZE_UNLIMITED = 1073741824.0f;

class BSize
{
public:
    float width = B_SIZE_UNSET;
    float height = B_SIZE_UNSET;

    constexpr BSize() = default;
    constexpr BSize(float w, float h) : width(w), height(h) {}

    float Width() const { return width; }
    float Height() const { return height; }
    void Set(float w, float h)
    {
        width = w;
        height = h;
    }
    void SetWidth(float w) { width = w; }
    void SetHeight(float h) { height = h; }
    // Whole pixels covered: a size of 19 covers 20 pixels.
    int32 IntegerWidth() const { return static_cast<int32>(width); }
    int32 IntegerHeight() const { return static_cast<int32>(height); }
    bool IsWidthSet() const { return width != B_SIZE_UNSET; }
    bool IsHeightSet() const { return height != B_SIZE_UNSET; }

    bool operator==(const BSize& other) const
    {
        return width == other.width && height == other.height;
    }
    bool operator!=(const BSize& other) const { return !(*this == other); }
};

#endif // _SIZE_H
