// PickerApplication: the application shell every picker program shares. Launched by a client
// with kInitiateConnection, it builds a ColorPickerPanel around a new picker view of the
// program's kind and shows it when the program is ready; started any other way it shows a
// plain titled window holding only the picker view, and quits when that window closes.
//
// A program's main hands RunPicker its picker view class (a BView built from the rgb_color it
// shows first), its signature, its standalone title and the layout code of the panel's palette:
//
//     return RunPicker<Tintbar>("application/x-vnd.Velmoor-Tintbar", "Tintbar", kPaletteLayout);
//
// Everything here runs in the application's thread.
#ifndef PICKER_APPLICATION_H
#define PICKER_APPLICATION_H

#include <Application.h>
#include <ColorControl.h>
#include <InterfaceDefs.h>

#include <new>
#include <string>

class BView;
class ColorPickerPanel;

class PickerApplication : public BApplication
{
public:
    PickerApplication(const char* signature, const char* title, color_control_layout layout);
    ~PickerApplication() override;

    void MessageReceived(BMessage* message) override;
    void ReadyToRun() override;

protected:
    // A new picker view that shows color first, or null when it cannot be allocated.
    virtual BView* NewPickerView(rgb_color color) = 0;

private:
    void _ShowStandaloneWindow();

    ColorPickerPanel* fPanel; // the platform's once built: a window deletes itself
    const rgb_color fColor;
    const std::string fTitle;
    const color_control_layout fLayout;
    // Only the launch message opens a connection: once one 'init' has been taken, or the
    // program is running, another is ignored.
    bool fConnectionAsked;
    bool fReady;
};

template <typename PickerView>
class PickerApp : public PickerApplication
{
public:
    using PickerApplication::PickerApplication;

protected:
    BView* NewPickerView(rgb_color color) override { return new (std::nothrow) PickerView(color); }
};

// The whole of a picker program: opens the display, runs the application to its end and gives
// main's exit code.
template <typename PickerView>
int RunPicker(const char* signature, const char* title, color_control_layout layout)
{
    if (!velmoor::OpenDisplay(title))
        return 1;
    PickerApp<PickerView>* app = new PickerApp<PickerView>(signature, title, layout);
    app->Run();
    delete app;
    return 0;
}

#endif // PICKER_APPLICATION_H
