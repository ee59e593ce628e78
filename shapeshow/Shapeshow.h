// Shapeshow: the demonstration client. At start it prepares the MIME database for the pickers
// (the picker type's description and icon, the programs of the "Color Pickers" add-on folders,
// Tintbar preferred when nothing is), then opens its one window.
#ifndef SHAPESHOW_SHAPESHOW_H
#define SHAPESHOW_SHAPESHOW_H

#include <Application.h>

class BResources;

class Shapeshow : public BApplication
{
public:
    Shapeshow();
    ~Shapeshow() override;

    void ReadyToRun() override;
};

// Opens the running program's own resources.
status_t get_app_resources(BResources& resources);

#endif // SHAPESHOW_SHAPESHOW_H
