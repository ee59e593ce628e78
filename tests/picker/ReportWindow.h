// The window the picker views' tests put a view in: it keeps a copy of every message that
// reaches it (what the view reports), and Settle waits until everything posted so far, and
// what that posted in turn, has been handled.
#ifndef VELMOOR_TESTS_PICKER_REPORT_WINDOW_H
#define VELMOOR_TESTS_PICKER_REPORT_WINDOW_H

#include <Message.h>
#include <Window.h>

#include "TestSupport.h"

#include <mutex>
#include <vector>

class ReportWindow : public BWindow
{
public:
    ReportWindow()
        : BWindow(BRect(100, 100, 100, 100), "reports", B_TITLED_WINDOW,
                  B_NOT_RESIZABLE | B_AUTO_UPDATE_SIZE_LIMITS)
    {
    }
    void MessageReceived(BMessage* message) override
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fReports.push_back(*message);
    }
    std::vector<BMessage> Reports()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fReports;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fReports.clear();
    }
    // Three round trips: a message handled in one may post another, and that one a third.
    bool Settle()
    {
        for (int round = 0; round < 3; round++) {
            if (!velmoor::test::WaitUntilHandled(this))
                return false;
        }
        return true;
    }

private:
    std::mutex fMutex;
    std::vector<BMessage> fReports;
};

#endif // VELMOOR_TESTS_PICKER_REPORT_WINDOW_H
