// ColorContainersView: the palette of 40 swatches in every picker panel. It lays the swatches
// out in the grid its layout code names, gives them their colors from the settings file when
// it is attached, writes their colors back when it is destroyed, and lets the user drag the
// whole window by its bare background. All four pickers share the one settings file: a save
// writes only the swatches this palette changed over what the file holds at that moment, so
// panels open at the same time keep each other's swatches.
#ifndef COLOR_CONTAINERS_VIEW_H
#define COLOR_CONTAINERS_VIEW_H

#include <ColorControl.h>
#include <Message.h>
#include <View.h>

class BFile;
class ColorContainer;

constexpr int32 kColorContainerCount = 40;
// The right and bottom of a swatch's frame, whose left and top are 0: 20 x 20 pixels.
constexpr float kContainerWidth = 19.0f;
constexpr const char* kSettingsFileName = "Color_container_settings";

class ColorContainersView : public BView
{
public:
    // The layout code is the number of rows: 2, 4, 5, 8, 10 or 20; any other places nothing.
    explicit ColorContainersView(color_control_layout layout);
    ~ColorContainersView() override;

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;

    void SaveSettings();
    BMessage* Settings();

private:
    void _LoadSettings();
    void _SaveSettings();
    status_t _InitSettingsFile(BFile* file, bool write);
    void _MergeWithFile(const uint32 (&colors)[kColorContainerCount]);

    BMessage fSettings;
    bool fMouseDown;
    BPoint fMouseDownPoint;
    ColorContainer* fColorContainers[kColorContainerCount];
    bool fPlaced; // whether the swatches are children of this view
    // The swatch colors as the file gave them or as last written: a save writes the swatches
    // that differ from these.
    uint32 fFileColors[kColorContainerCount];
    bool fWritten; // whether a save has written the file
};

// The grid cell of swatch index in a palette of the given number of rows: false when the code
// has no grid.
bool ColorContainerCell(int32 rows, int32 index, int32* column, int32* row);

#endif // COLOR_CONTAINERS_VIEW_H
