// What the roster tests and their test programs (TestApp.cpp, built several times with other
// resources) agree on.
//
// A test program records each event to the file $VELMOOR_TEST_REPORT_DIR/PID as a flattened
// message appended whole: code kEventMessage with the received message in "message", or
// kEventReady when ReadyToRun runs, both with "pid". At ReadyToRun it also records what it
// knows of itself (kEventReady carries "signature", "flags", "path" from GetAppInfo, and
// "launch_env" / "launch_fd" when the launch variable or descriptor were still there). A
// received message holding a messenger "reply_to" is answered with kMsgBack ("pid", "what").
// kMsgQuit ends the program. Started with --reply-to MESSENGER (a messenger as text) it also
// sends kMsgBack with "what" B_READY_TO_RUN there from ReadyToRun. Without a report folder it only
// answers. It exits on its own after a minute, so that a failed test leaves nothing running.
#ifndef VELMOOR_TESTS_ROSTER_TEST_APP_H
#define VELMOOR_TESTS_ROSTER_TEST_APP_H

#include <Messenger.h>
#include <SupportDefs.h>

#include "app/MessengerPrivate.h"

#include <cstdio>
#include <string>

namespace velmoor::test {

constexpr uint32 kEventMessage = 'EMSG';
constexpr uint32 kEventReady = 'ERDY';
constexpr uint32 kMsgBack = 'back';
constexpr uint32 kMsgQuit = 'quit';
constexpr char kReportDirVariable[] = "VELMOOR_TEST_REPORT_DIR";

constexpr char kPickerType[] = "application/x-vnd.Velmoor-TestPicker";
constexpr char kMultiSignature[] = "application/x-vnd.Velmoor-TestMulti";
constexpr char kSingleSignature[] = "application/x-vnd.Velmoor-TestSingle";
constexpr char kSuperSignature[] = "application/x-vnd.Velmoor-TestSuper";

// A messenger as text, for a command line.
inline std::string MessengerToText(const BMessenger& messenger)
{
    char flat[kFlatMessengerSize];
    MessengerAccess::Flatten(messenger, flat);
    std::string text;
    for (char byte : flat) {
        char pair[3];
        snprintf(pair, sizeof(pair), "%02x", static_cast<unsigned char>(byte));
        text += pair;
    }
    return text;
}

inline bool MessengerFromText(const std::string& text, BMessenger* messenger)
{
    if (text.size() != 2 * kFlatMessengerSize)
        return false;
    char flat[kFlatMessengerSize];
    for (size_t i = 0; i < kFlatMessengerSize; i++) {
        unsigned int byte;
        if (sscanf(text.c_str() + 2 * i, "%2x", &byte) != 1)
            return false;
        flat[i] = static_cast<char>(byte);
    }
    MessengerAccess::Unflatten(*messenger, flat);
    return true;
}

} // namespace velmoor::test

#endif // VELMOOR_TESTS_ROSTER_TEST_APP_H
