// BApplication: the program's one application object, a looper run in the main thread.
//
// Run() handles the launch message first (when the program was started with one), then calls
// ReadyToRun() once, then serves messages until Quit(). Quitting asks every window once and
// closes them.
#ifndef _APPLICATION_H
#define _APPLICATION_H

#include <Looper.h>
#include <Messenger.h>

#include <string>

class BWindow;
struct app_info;

class VELMOOR_EXPORT BApplication : public BLooper
{
public:
    explicit BApplication(const char* signature, status_t* error = nullptr);
    ~BApplication() override;

    status_t InitCheck() const;
    const char* Signature() const;

    // Runs the loop in the calling thread; returns when the application has quit.
    thread_id Run() override;
    void Quit() override;
    bool QuitRequested() override;
    virtual void ReadyToRun();
    virtual void ArgvReceived(int32 argc, char** argv);
    void MessageReceived(BMessage* message) override;
    void DispatchMessage(BMessage* message, BHandler* handler) override;

    // Signature, application flags, team, thread and executable of this program.
    status_t GetAppInfo(app_info* info) const;
    bool IsLaunching() const;

    // The program's windows in creation order.
    BWindow* WindowAt(int32 index) const;
    int32 CountWindows() const;

private:
    std::string fSignature;
    status_t fInitStatus;
    bool fReadyToRunCalled = false;
    bool fRunning = false;
};

extern VELMOOR_EXPORT BApplication* be_app;
extern VELMOOR_EXPORT BMessenger be_app_messenger;

#endif // _APPLICATION_H
