// What the well tests and their test pickers (TestPicker.cpp, built twice with other
// resources) agree on.
//
// A test picker reports every message it receives to the messenger named (as text, see
// MessengerToText) by $VELMOOR_TEST_OBSERVER: kEventReceived with "pid", "signature", its own
// messenger "picker" and the message in "message". The answering picker answers 'init' as a panel
// does: 'open' with its application's messenger as "be:serverAddress", then kMsgSynced, so that a
// test which sees kMsgSynced reach the well's window knows 'open' came first. The silent picker
// never answers. Both quit on 'clse'; kMsgQuitPicker makes them send 'quit' to the client and quit;
// kMsgSendColor sends the client '_VCH' with the message's "be:value"; kMsgSendCode sends it a
// bare message of the int32 "code". They exit on their own
// after a minute, so a failed test leaves nothing running.
#ifndef VELMOOR_TESTS_TEST_PICKER_H
#define VELMOOR_TESTS_TEST_PICKER_H

#include <SupportDefs.h>

namespace velmoor::test {

constexpr uint32 kEventReceived = 'TPEV';
constexpr uint32 kMsgSynced = 'TSYN';
constexpr uint32 kMsgQuitPicker = 'TQUI';
constexpr uint32 kMsgSendColor = 'TCOL';
constexpr uint32 kMsgSendCode = 'TCOD';
constexpr char kObserverVariable[] = "VELMOOR_TEST_OBSERVER";

constexpr char kAnsweringPickerSignature[] = "application/x-vnd.Velmoor-TestAnsweringPicker";
constexpr char kSilentPickerSignature[] = "application/x-vnd.Velmoor-TestSilentPicker";

} // namespace velmoor::test

#endif // VELMOOR_TESTS_TEST_PICKER_H
