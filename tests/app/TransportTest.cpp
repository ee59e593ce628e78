// Messages between processes: real child processes (transport_peer) and raw connections to
// this process's own socket.
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include "TestSupport.h"
#include "TransportPeer.h"
#include "app/FileDescriptor.h"
#include "app/LooperQueue.h"
#include "app/MessagePrivate.h"
#include "app/MessengerPrivate.h"
#include "app/Transport.h"
#include "app/TransportFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using velmoor::CountQueuedMessages;
using velmoor::FileDescriptor;
using velmoor::MessengerAccess;
using velmoor::test::RecordingLooper;
using velmoor::test::WaitFor;
namespace peer = velmoor::test;

namespace {

constexpr bigtime_t kDeadline = 10000000;

std::vector<char> Flat(const BMessage& message)
{
    std::vector<char> flat(static_cast<size_t>(message.FlattenedSize()));
    EXPECT_EQ(message.Flatten(flat.data(), static_cast<ssize_t>(flat.size())), B_OK);
    return flat;
}

// Runs call in another thread and gives its result, or fails the test when it has not
// returned by the deadline (a send that blocks on a dead peer).
status_t WithinDeadline(std::function<status_t()> call)
{
    auto result = std::make_shared<std::promise<status_t>>();
    std::future<status_t> future = result->get_future();
    std::thread([call, result] { result->set_value(call()); }).detach();
    if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "the call blocked";
        return B_TIMED_OUT;
    }
    return future.get();
}

// A raw connection to a socket, as another process of this user would make it.
FileDescriptor Connect(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(path.size(), sizeof(address.sun_path));
    strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    FileDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    EXPECT_EQ(connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0)
        << strerror(errno);
    return fd;
}

void Write(const FileDescriptor& fd, const std::vector<char>& bytes)
{
    ASSERT_EQ(send(fd.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
}

// True when the other end closed the connection before the deadline.
bool ClosedByPeer(const FileDescriptor& fd)
{
    pollfd entry{fd.Get(), POLLIN, 0};
    if (poll(&entry, 1, 5000) <= 0)
        return false;
    char byte;
    return recv(fd.Get(), &byte, 1, MSG_DONTWAIT) <= 0;
}

std::vector<char> Frame(uint64 incarnation, int32 looper, const BMessage& message)
{
    std::vector<char> frame;
    EXPECT_EQ(velmoor::EncodeFrame(incarnation, looper, -1, message, &frame), B_OK);
    return frame;
}

class TransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(velmoor::StartTransport(), B_OK);
        fLooper = new RecordingLooper("parent");
        fLooper->Run();
        fSelf = BMessenger(fLooper);
        fSocketPath = velmoor::TransportSocketPath(current_team(), velmoor::ProcessIncarnation());
        ASSERT_FALSE(fSocketPath.empty());
    }

    void TearDown() override
    {
        for (pid_t child : fChildren) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (fLooper->Lock())
            fLooper->Quit();
    }

    pid_t Spawn(std::vector<std::string> args)
    {
        args.insert(args.begin(), VELMOOR_TRANSPORT_PEER);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t child = -1;
        int error = posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ);
        EXPECT_EQ(error, 0) << strerror(error);
        if (error == 0)
            fChildren.push_back(child);
        return child;
    }

    // The child's exit code, or -1 when it has not exited by the deadline.
    int WaitExit(pid_t child)
    {
        int status = 0;
        bool exited = WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, kDeadline);
        if (!exited)
            return -1;
        fChildren.erase(std::remove(fChildren.begin(), fChildren.end(), child), fChildren.end());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Starts an application in another process; its messenger, from its ReadyToRun (the
    // latest hello).
    BMessenger StartApplication(pid_t* child)
    {
        const size_t hellos = Count(peer::kMsgHello);
        *child = Spawn({"app", peer::MessengerToText(fSelf)});
        BMessenger application;
        EXPECT_TRUE(WaitFor([&] { return Count(peer::kMsgHello) == hellos + 1; }, kDeadline));
        for (const BMessage& message : fLooper->Messages()) {
            if (message.what == peer::kMsgHello) {
                EXPECT_EQ(message.FindMessenger("peer", &application), B_OK);
            }
        }
        return application;
    }

    size_t Count(uint32 what)
    {
        size_t count = 0;
        for (const BMessage& message : fLooper->Messages())
            count += message.what == what ? 1 : 0;
        return count;
    }

    std::vector<uint32> Codes()
    {
        std::vector<uint32> codes;
        for (const BMessage& message : fLooper->Messages())
            codes.push_back(message.what);
        return codes;
    }

    // Sends a marker through the transport's own path (a frame on a new connection) and waits
    // for it: whatever arrived before it has been handled.
    void Settle()
    {
        BMessage marker('mark');
        FileDescriptor fd = Connect(fSocketPath);
        Write(fd, Frame(velmoor::ProcessIncarnation(), LooperToken(), marker));
        ASSERT_TRUE(WaitFor([&] { return Count('mark') > fMarkers; }, kDeadline));
        fMarkers++;
    }

    int32 LooperToken() const { return MessengerAccess::LooperToken(fSelf); }

    RecordingLooper* fLooper = nullptr;
    BMessenger fSelf;
    std::string fSocketPath;
    std::vector<pid_t> fChildren;
    size_t fMarkers = 0;
};

// One item of every type the platform knows, several items in some fields, a messenger back
// to the sender, and the drop mark.
BMessage EveryType(const BMessenger& sender)
{
    BMessage message('init');
    message.AddString("be:targetName", "Triangle");
    message.AddString("be:targetName", "");
    message.AddPoint("be:invokePoint", BPoint(500.5f, -300));
    rgb_color color = {10, 20, 30, 200};
    message.AddData("be:value", B_RGB_COLOR_TYPE, &color, sizeof(color));
    message.AddInt64("when", -1234567890123LL);
    message.AddInt32("be:requestedValues", B_RGB_COLOR_TYPE);
    message.AddMessenger("be:clientAddress", sender);
    message.AddBool("bool", true);
    message.AddInt8("int8", -8);
    message.AddInt16("int16", -16);
    message.AddUInt32("uint32", 0xfffffff0u);
    message.AddFloat("float", 1.5f);
    message.AddDouble("double", -2.25);
    message.AddRect("rect", BRect(1, 2, 3, 4));
    message.AddSize("size", BSize(5, 6));
    message.AddColor("color", rgb_color{1, 2, 3, 4});
    message.AddPointer("pointer", &message);
    message.AddData("text/plain", B_MIME_TYPE, "#FF8000", 7);
    message.AddData("blob", B_RAW_TYPE, "ab", 2, false);
    message.AddData("blob", B_RAW_TYPE, "cdef", 4, false);
    message.AddData("empty", B_RAW_TYPE, nullptr, 0, false);
    BMessage inner('innr');
    inner.AddInt32("x", 7);
    message.AddMessage("inner", &inner);
    std::string large(100000, 'z');
    message.AddString("large", large);
    velmoor::MessageAccess::MarkDropped(message, BPoint(640, 480), BPoint(14, 15));
    return message;
}

} // namespace

TEST_F(TransportTest, EveryFieldTypeCrossesToAnotherProcessAndBackUnchanged)
{
    pid_t child;
    BMessenger application = StartApplication(&child);
    ASSERT_FALSE(application.IsTargetLocal());
    ASSERT_TRUE(application.IsValid());

    BMessage sent = EveryType(fSelf);
    ASSERT_EQ(application.SendMessage(&sent), B_OK);
    ASSERT_TRUE(WaitFor([&] { return Count('init') == 1; }, kDeadline));
    BMessage back;
    for (const BMessage& message : fLooper->Messages()) {
        if (message.what == 'init')
            back = message;
    }
    // The same bytes: fields, their order, types, fixed-size flags, items and the drop mark.
    EXPECT_EQ(Flat(back), Flat(sent));
    // An address of the sender's memory is not carried: the field arrives, holding null.
    void* pointer = &sent;
    EXPECT_EQ(back.FindPointer("pointer", &pointer), B_OK);
    EXPECT_EQ(pointer, nullptr);
    EXPECT_TRUE(back.WasDropped());
    BPoint offset;
    EXPECT_EQ(back.DropPoint(&offset), BPoint(640, 480));
    EXPECT_EQ(offset, BPoint(14, 15));
    char* name;
    type_code type;
    ASSERT_EQ(back.GetInfo(B_MESSENGER_TYPE, 0, &name, &type), B_OK);
    EXPECT_STREQ(name, "be:clientAddress");
    BMessenger carried;
    ASSERT_EQ(back.FindMessenger("be:clientAddress", &carried), B_OK);
    EXPECT_EQ(carried, fSelf);
    EXPECT_TRUE(carried.IsTargetLocal());

    ASSERT_EQ(application.SendMessage(B_QUIT_REQUESTED), B_OK);
    EXPECT_EQ(WaitExit(child), 0);
}

// A received message names the process that sent it, as the kernel tells the receiving end of
// the connection: a sender cannot claim another's, and the flat form does not carry it.
TEST_F(TransportTest, EveryMessageKnowsTheProcessThatSentIt)
{
    pid_t child;
    BMessenger application = StartApplication(&child);
    BMessage hello;
    for (const BMessage& message : fLooper->Messages()) {
        if (message.what == peer::kMsgHello)
            hello = message;
    }
    EXPECT_EQ(hello.SenderTeam(), child);

    BMessage local('locl');
    EXPECT_EQ(local.SenderTeam(), -1) << "never sent";
    ASSERT_EQ(fSelf.SendMessage(&local), B_OK);
    fLooper->PostMessage('post');
    Settle();
    for (const BMessage& message : fLooper->Messages()) {
        if (message.what == 'locl' || message.what == 'post' || message.what == 'mark') {
            EXPECT_EQ(message.SenderTeam(), current_team());
        }
    }
    std::vector<char> flat = Flat(hello);
    BMessage unflattened;
    ASSERT_EQ(unflattened.Unflatten(flat.data(), static_cast<ssize_t>(flat.size())), B_OK);
    EXPECT_EQ(unflattened.SenderTeam(), -1);

    ASSERT_EQ(application.SendMessage(B_QUIT_REQUESTED), B_OK);
    EXPECT_EQ(WaitExit(child), 0);
}

TEST_F(TransportTest, TenThousandMessagesFromOneSenderArriveInOrder)
{
    constexpr int32 kCount = 10000;
    pid_t child = Spawn({"send", peer::MessengerToText(fSelf), std::to_string(kCount)});
    ASSERT_TRUE(fLooper->WaitForCount(kCount, 30000000));
    EXPECT_EQ(WaitExit(child), 0) << "a send failed";
    std::vector<BMessage> messages = fLooper->Messages();
    ASSERT_EQ(messages.size(), static_cast<size_t>(kCount));
    int32 outOfOrder = 0;
    for (int32 i = 0; i < kCount; i++)
        outOfOrder += messages[i].GetInt32("i", -1) == i ? 0 : 1;
    EXPECT_EQ(outOfOrder, 0);
}

TEST_F(TransportTest, SendToAnExitedProcessFailsAtOnce)
{
    pid_t child;
    BMessenger application = StartApplication(&child);
    // A connection is open and cached when the process goes.
    BMessage echo('echo');
    ASSERT_EQ(application.SendMessage(&echo), B_OK);
    ASSERT_TRUE(WaitFor([&] { return Count('echo') == 1; }, kDeadline));
    std::string path =
        velmoor::TransportSocketPath(application.Team(), MessengerAccess::Incarnation(application));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);

    ASSERT_EQ(application.SendMessage(B_QUIT_REQUESTED), B_OK);
    ASSERT_EQ(WaitExit(child), 0);
    // A normal exit removes the socket.
    EXPECT_NE(stat(path.c_str(), &info), 0);

    EXPECT_FALSE(application.IsValid());
    // First over the cached connection, then with none cached.
    for (int attempt = 0; attempt < 2; attempt++) {
        EXPECT_EQ(WithinDeadline([&] { return application.SendMessage('late'); }), B_BAD_PORT_ID);
    }
}

// A client starts a new picker process for every pick: the connections to those that have
// gone must not pile up.
TEST_F(TransportTest, ConnectionsToProcessesThatHaveGoneAreNotKept)
{
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        pid_t child;
        BMessenger application = StartApplication(&child);
        BMessage echo('echo');
        ASSERT_EQ(application.SendMessage(&echo), B_OK);
        ASSERT_TRUE(
            WaitFor([&] { return Count('echo') == static_cast<size_t>(round + 1); }, kDeadline));
        EXPECT_EQ(velmoor::CountTransportConnections(), 1u);
        ASSERT_EQ(application.SendMessage(B_QUIT_REQUESTED), B_OK);
        ASSERT_EQ(WaitExit(child), 0);
    }
}

TEST_F(TransportTest, KilledProcessIsNotValidAndSendsToItFailAtOnce)
{
    pid_t child;
    BMessenger application = StartApplication(&child);
    BMessage echo('echo');
    ASSERT_EQ(application.SendMessage(&echo), B_OK);
    ASSERT_TRUE(WaitFor([&] { return Count('echo') == 1; }, kDeadline));
    ASSERT_TRUE(application.IsValid());

    ASSERT_EQ(kill(child, SIGKILL), 0);
    EXPECT_EQ(WaitExit(child), 128 + SIGKILL);
    EXPECT_FALSE(application.IsValid());
    EXPECT_EQ(WithinDeadline([&] { return application.SendMessage('late'); }), B_BAD_PORT_ID);
}

// A messenger of an earlier process that had this very process id: its incarnation differs.
// With the socket file it left behind (it was killed) or without it, nothing reaches the
// looper that now has its looper token.
TEST_F(TransportTest, MessengerOfAnEarlierProcessWithThisIdReachesNothing)
{
    for (bool leftBehind : {true, false}) {
        SCOPED_TRACE(leftBehind ? "socket file left behind" : "no socket file");
        uint64 earlier = velmoor::ProcessIncarnation() ^ (leftBehind ? 0x5a5a : 0xa5a5);
        std::string path = velmoor::TransportSocketPath(current_team(), earlier);
        if (leftBehind) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
            FileDescriptor stale(socket(AF_UNIX, SOCK_STREAM, 0));
            // Bound and closed: the file stays and nobody listens, as after a SIGKILL.
            ASSERT_EQ(bind(stale.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        }
        BMessenger old = MessengerAccess::Make(current_team(), earlier, LooperToken(), -1);
        EXPECT_FALSE(old.IsTargetLocal());
        EXPECT_FALSE(old.IsValid());
        EXPECT_EQ(WithinDeadline([&] { return old.SendMessage('old '); }), B_BAD_PORT_ID);
        unlink(path.c_str());
    }
    Settle();
    EXPECT_EQ(Count('old '), 0u);
}

// A process that closed the connection this one had cached, but still listens: the next
// send and IsValid connect again instead of giving it up.
TEST_F(TransportTest, CachedConnectionThatWasClosedIsReplacedOnce)
{
    const uint64 incarnation = velmoor::ProcessIncarnation() ^ 0x1234;
    const team_id team = current_team() + 100000;
    std::string path = velmoor::TransportSocketPath(team, incarnation);
    // Bound under a name no transport looks at and renamed once listening, as the transport
    // does: a process starting meanwhile removes a socket file that refuses its probe.
    std::string bound = path.substr(0, path.rfind('/') + 1) + ".fake-listener";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    strncpy(address.sun_path, bound.c_str(), sizeof(address.sun_path) - 1);
    FileDescriptor listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    unlink(bound.c_str());
    ASSERT_EQ(bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener.Get(), 4), 0);
    ASSERT_EQ(rename(bound.c_str(), path.c_str()), 0);
    BMessenger target = MessengerAccess::Make(team, incarnation, 7, -1);

    // Reads one frame from a connection the fake process accepted.
    auto receive = [&](const FileDescriptor& connection) -> uint32 {
        velmoor::FrameReader reader;
        velmoor::Frame frame;
        while (reader.Next(&frame) == velmoor::FrameReader::Result::kNeedMore) {
            char buffer[256];
            pollfd entry{connection.Get(), POLLIN, 0};
            if (poll(&entry, 1, 5000) <= 0)
                return 0;
            ssize_t got = recv(connection.Get(), buffer, sizeof(buffer), 0);
            if (got <= 0)
                return 0;
            reader.Append(buffer, static_cast<size_t>(got));
        }
        EXPECT_EQ(frame.incarnation, incarnation);
        EXPECT_EQ(frame.looperToken, 7);
        return frame.message->what;
    };
    for (uint32 code : {'one ', 'two '}) {
        ASSERT_EQ(WithinDeadline([&] { return target.SendMessage(code); }), B_OK);
        // Another process starting meanwhile may probe the socket with a connection that
        // sends nothing; the frame comes on one of the next few.
        uint32 received = 0;
        for (int attempt = 0; attempt < 8 && received == 0; attempt++) {
            FileDescriptor accepted(accept(listener.Get(), nullptr, nullptr));
            ASSERT_TRUE(accepted.IsValid());
            received = receive(accepted);
            // Closed with the listener still there: the cached connection is dead, the
            // process is not.
        }
        EXPECT_EQ(received, code);
    }
    EXPECT_TRUE(target.IsValid());
    listener.Reset();
    EXPECT_FALSE(target.IsValid());
    unlink(path.c_str());
}

TEST_F(TransportTest, FrameForAnotherIncarnationIsDroppedAndTheConnectionServesOn)
{
    FileDescriptor fd = Connect(fSocketPath);
    BMessage misaddressed('miss');
    BMessage addressed('addr');
    Write(fd, Frame(velmoor::ProcessIncarnation() + 1, LooperToken(), misaddressed));
    Write(fd, Frame(velmoor::ProcessIncarnation(), LooperToken(), addressed));
    ASSERT_TRUE(WaitFor([&] { return Count('addr') == 1; }, kDeadline));
    EXPECT_EQ(Codes(), std::vector<uint32>{'addr'});
}

TEST_F(TransportTest, MalformedFrameClosesOnlyThatConnection)
{
    BMessage good('good');
    good.AddString("s", "x");
    std::vector<char> valid = Frame(velmoor::ProcessIncarnation(), LooperToken(), good);
    auto patched = [&](size_t at, std::vector<char> bytes) {
        std::vector<char> frame = valid;
        std::copy(bytes.begin(), bytes.end(), frame.begin() + static_cast<long>(at));
        return frame;
    };
    auto size = [](uint32 value) {
        std::vector<char> bytes(4);
        memcpy(bytes.data(), &value, 4);
        return bytes;
    };
    std::vector<char> padded = valid;
    padded.insert(padded.end(), 4, '\0');
    uint32 paddedSize = static_cast<uint32>(padded.size() - velmoor::kFrameHeaderSize);
    memcpy(padded.data() + 4, &paddedSize, 4);
    struct Case
    {
        const char* what;
        std::vector<char> bytes;
    } cases[] = {
        {"wrong frame magic", patched(0, {'X', 'X', 'X', 'X'})},
        {"body smaller than a message header", patched(4, size(8))},
        {"body over the size limit", patched(4, size(velmoor::kMaxFlatMessageSize + 1))},
        {"garbled message", patched(velmoor::kFrameHeaderSize, {'n', 'o', 'p', 'e'})},
        {"message smaller than its frame", padded},
        {"plain text", std::vector<char>(64, 'a')},
    };
    size_t served = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        FileDescriptor bystander = Connect(fSocketPath);
        FileDescriptor offender = Connect(fSocketPath);
        // A whole frame before the bad one on the same connection is still delivered.
        BMessage first('frst');
        Write(offender, Frame(velmoor::ProcessIncarnation(), LooperToken(), first));
        Write(offender, test.bytes);
        EXPECT_TRUE(ClosedByPeer(offender));
        Write(bystander, valid);
        served++;
        ASSERT_TRUE(WaitFor([&] { return Count('good') == served; }, kDeadline));
        EXPECT_EQ(Count('frst'), served);
    }
    EXPECT_EQ(Codes().size(), 2 * std::size(cases));
}

TEST_F(TransportTest, ConnectionFromAnotherUserIsRefusedWhileOthersAreServed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a child as another user";
    struct Case
    {
        const char* mode;
        int expected;
    } cases[] = {
        // The directory's permissions stop the connection.
        {"drop", peer::kPeerConnectRefused},
        // Past the permissions, the receiver still refuses the user.
        {"files", peer::kPeerClosedByReceiver},
    };
    char incarnation[17];
    snprintf(incarnation, sizeof(incarnation), "%016" PRIx64, velmoor::ProcessIncarnation());
    int32 count = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.mode);
        pid_t foreign =
            Spawn({"foreign", fSocketPath, incarnation, std::to_string(LooperToken()), test.mode});
        EXPECT_EQ(WaitExit(foreign), test.expected);
        pid_t sender = Spawn({"send", peer::MessengerToText(fSelf), "3"});
        EXPECT_EQ(WaitExit(sender), 0);
        count += 3;
        ASSERT_TRUE(WaitFor([&] { return Count(peer::kMsgNumbered) == static_cast<size_t>(count); },
                            kDeadline));
    }
    Settle();
    EXPECT_EQ(Count(peer::kMsgForeign), 0u);
}

TEST_F(TransportTest, RunnerInAnotherProcessDeliversCountTimes)
{
    pid_t child;
    BMessenger application = StartApplication(&child);
    BMessage start(peer::kMsgStartRunner);
    start.AddInt32("count", 3);
    start.AddInt64("interval", 10000);
    start.AddInt64("lastAfter", 300000);
    ASSERT_EQ(application.SendMessage(&start), B_OK);
    // 'last' is sent by the same process over the same connection after the runner would
    // have sent a fourth and more: every tick it sent is in before it.
    ASSERT_TRUE(WaitFor([&] { return Count(peer::kMsgLast) == 1; }, kDeadline));
    EXPECT_EQ(Count(peer::kMsgTick), 3u);
    ASSERT_EQ(application.SendMessage(B_QUIT_REQUESTED), B_OK);
    EXPECT_EQ(WaitExit(child), 0);
}

TEST_F(TransportTest, DeletedRunnerInAnotherProcessSendsNothingMore)
{
    pid_t child;
    BMessenger application = StartApplication(&child);
    BMessage start(peer::kMsgStartRunner);
    start.AddInt32("count", -1);
    start.AddInt64("interval", 5000);
    ASSERT_EQ(application.SendMessage(&start), B_OK);
    ASSERT_TRUE(WaitFor([&] { return Count(peer::kMsgTick) >= 3; }, kDeadline));
    ASSERT_EQ(application.SendMessage(peer::kMsgDeleteRunner), B_OK);
    ASSERT_TRUE(WaitFor([&] { return Count(peer::kMsgLast) == 1; }, kDeadline));
    std::vector<uint32> codes = Codes();
    auto deleted = std::find(codes.begin(), codes.end(), peer::kMsgDeleted);
    ASSERT_NE(deleted, codes.end());
    EXPECT_EQ(std::count(deleted, codes.end(), peer::kMsgTick), 0);
    ASSERT_EQ(application.SendMessage(B_QUIT_REQUESTED), B_OK);
    EXPECT_EQ(WaitExit(child), 0);
}

TEST(TransportFrame, FramesSplitAnywhereArriveWholeAndInOrder)
{
    std::vector<char> stream;
    for (int32 i = 0; i < 3; i++) {
        BMessage message('numb');
        message.AddInt32("i", i);
        message.AddString("pad", std::string(static_cast<size_t>(i) * 50, 'p'));
        std::vector<char> frame;
        ASSERT_EQ(velmoor::EncodeFrame(77, 5, i, message, &frame), B_OK);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    for (size_t chunk : {size_t(1), size_t(7), size_t(24), size_t(100), stream.size()}) {
        SCOPED_TRACE(chunk);
        velmoor::FrameReader reader;
        std::vector<velmoor::Frame> frames;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            reader.Append(stream.data() + at, std::min(chunk, stream.size() - at));
            velmoor::Frame frame;
            velmoor::FrameReader::Result result;
            while ((result = reader.Next(&frame)) == velmoor::FrameReader::Result::kFrame)
                frames.push_back(std::move(frame));
            ASSERT_EQ(result, velmoor::FrameReader::Result::kNeedMore);
        }
        ASSERT_EQ(frames.size(), 3u);
        for (int32 i = 0; i < 3; i++) {
            EXPECT_EQ(frames[i].incarnation, 77u);
            EXPECT_EQ(frames[i].looperToken, 5);
            EXPECT_EQ(frames[i].handlerToken, i);
            EXPECT_EQ(frames[i].message->GetInt32("i", -1), i);
        }
        EXPECT_EQ(reader.Buffered(), 0u);
    }
}

TEST(TransportFrame, MalformedFrameStaysMalformed)
{
    velmoor::FrameReader reader;
    std::vector<char> junk(velmoor::kFrameHeaderSize, 'j');
    reader.Append(junk.data(), junk.size());
    EXPECT_EQ(reader.Next(nullptr), velmoor::FrameReader::Result::kMalformed);
    BMessage message('good');
    std::vector<char> frame;
    ASSERT_EQ(velmoor::EncodeFrame(1, 1, 1, message, &frame), B_OK);
    reader.Append(frame.data(), frame.size());
    EXPECT_EQ(reader.Next(nullptr), velmoor::FrameReader::Result::kMalformed);
}

namespace {

BMessage Numbered(int32 index, size_t padding)
{
    BMessage message(peer::kMsgNumbered);
    message.AddInt32("i", index);
    message.AddString("padding", std::string(padding, 'p'));
    return message;
}

// The "i" of every numbered message, in arrival order.
std::vector<int32> Numbers(const std::vector<BMessage>& messages)
{
    std::vector<int32> numbers;
    for (const BMessage& message : messages) {
        if (message.what == peer::kMsgNumbered)
            numbers.push_back(message.GetInt32("i", -1));
    }
    return numbers;
}

std::vector<int32> Sequence(int32 count)
{
    std::vector<int32> numbers(static_cast<size_t>(count));
    for (int32 i = 0; i < count; i++)
        numbers[static_cast<size_t>(i)] = i;
    return numbers;
}

} // namespace

// A stopped process reads nothing: its socket's buffer fills after a few hundred messages.
TEST_F(TransportTest, SendsToAStoppedProcessNeverWaitAndAllArriveInOrderWhenItResumes)
{
    constexpr int32 kCount = 4000;
    pid_t child;
    BMessenger application = StartApplication(&child);
    ASSERT_EQ(kill(child, SIGSTOP), 0);
    status_t sent = WithinDeadline([&] {
        for (int32 i = 0; i < kCount; i++) {
            BMessage message = Numbered(i, 1000);
            if (status_t status = application.SendMessage(&message); status != B_OK)
                return status;
        }
        return B_OK;
    });
    EXPECT_EQ(sent, B_OK);
    // Stopped is not gone.
    EXPECT_TRUE(application.IsValid());
    ASSERT_EQ(kill(child, SIGCONT), 0);
    ASSERT_TRUE(WaitFor([&] { return Count(peer::kMsgNumbered) >= kCount; }, 30000000))
        << Count(peer::kMsgNumbered) << " came back";
    EXPECT_EQ(Numbers(fLooper->Messages()), Sequence(kCount));
}

TEST_F(TransportTest, WhatAStoppedProcessHasNotTakenIsBoundedAndThePastSendFailsVisibly)
{
    pid_t child;
    BMessenger application = StartApplication(&child);
    ASSERT_EQ(kill(child, SIGSTOP), 0);
    int32 accepted = 0;
    status_t refused = WithinDeadline([&] {
        for (; accepted < 1000; accepted++) {
            BMessage message = Numbered(accepted, 1024 * 1024);
            if (status_t status = application.SendMessage(&message); status != B_OK)
                return status;
        }
        return B_OK;
    });
    EXPECT_EQ(refused, B_WOULD_BLOCK);
    EXPECT_GT(accepted, 8) << "the bound is not generous";
    ASSERT_EQ(kill(child, SIGCONT), 0);
    // Everything accepted arrives, in order, and the refused one does not.
    ASSERT_TRUE(WaitFor([&] { return Count(peer::kMsgNumbered) >= size_t(accepted); }, 60000000));
    BMessage after = Numbered(accepted + 1, 10);
    EXPECT_EQ(application.SendMessage(&after), B_OK);
    ASSERT_TRUE(
        WaitFor([&] { return Count(peer::kMsgNumbered) >= size_t(accepted) + 1; }, kDeadline));
    std::vector<int32> expected = Sequence(accepted);
    expected.push_back(accepted + 1);
    EXPECT_EQ(Numbers(fLooper->Messages()), expected);
}

TEST_F(TransportTest, AStoppedProcessThatIsKilledIsGoneAtOnceWithWhatWaitedForIt)
{
    pid_t child;
    BMessenger application = StartApplication(&child);
    ASSERT_EQ(kill(child, SIGSTOP), 0);
    EXPECT_EQ(WithinDeadline([&] {
                  for (int32 i = 0; i < 2000; i++) {
                      BMessage message = Numbered(i, 1000);
                      if (status_t status = application.SendMessage(&message); status != B_OK)
                          return status;
                  }
                  return B_OK;
              }),
              B_OK);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    waitpid(child, nullptr, 0);
    fChildren.erase(std::remove(fChildren.begin(), fChildren.end(), child), fChildren.end());
    EXPECT_EQ(WithinDeadline([&] { return application.SendMessage('late'); }), B_BAD_PORT_ID);
    EXPECT_FALSE(application.IsValid());
    EXPECT_TRUE(WaitFor([] { return velmoor::CountTransportConnections() == 0; }, kDeadline));
}

// A looper's thread reads the connection of its messages itself once it runs; before that the
// transport thread queues them. Messages that arrive on both sides of that hand-over, and while
// it happens, keep their order.
TEST_F(TransportTest, MessagesQueuedBeforeALooperRunsAndAfterArriveInOrder)
{
    constexpr int32 kCount = 20000;
    auto* waiting = new RecordingLooper("not yet running");
    pid_t child =
        Spawn({"send", peer::MessengerToText(BMessenger(waiting)), std::to_string(kCount)});
    ASSERT_TRUE(WaitFor([&] { return CountQueuedMessages(waiting) >= 100; }, kDeadline));
    waiting->Run();
    EXPECT_TRUE(waiting->WaitForCount(kCount, 30000000));
    EXPECT_EQ(WaitExit(child), 0) << "a send failed";
    EXPECT_EQ(Numbers(waiting->Messages()), Sequence(kCount));
    if (waiting->Lock())
        waiting->Quit();
}

// A looper that ends gives its connections back to the transport: what comes for it later is
// dropped, and the same process still reaches the loopers that remain, in order.
TEST_F(TransportTest, WhatComesForALooperThatHasEndedIsDroppedAndOthersAreStillReached)
{
    pid_t child;
    BMessenger application = StartApplication(&child);
    auto* ending = new RecordingLooper("ending");
    ending->Run();
    BMessenger gone(ending);
    auto echoTo = [&](const BMessenger& to, int32 index) {
        BMessage message = Numbered(index, 10);
        message.AddMessenger("to", to);
        return application.SendMessage(&message);
    };
    for (int32 i = 0; i < 3; i++)
        ASSERT_EQ(echoTo(gone, i), B_OK);
    ASSERT_TRUE(ending->WaitForCount(3, kDeadline));
    ASSERT_TRUE(ending->Lock());
    ending->Quit();
    for (int32 i = 0; i < 3; i++) {
        ASSERT_EQ(echoTo(gone, 100 + i), B_OK);
        ASSERT_EQ(echoTo(fSelf, i), B_OK);
    }
    ASSERT_TRUE(WaitFor([&] { return Count(peer::kMsgNumbered) >= 3; }, kDeadline));
    EXPECT_EQ(Numbers(fLooper->Messages()), Sequence(3));
    ASSERT_EQ(application.SendMessage(B_QUIT_REQUESTED), B_OK);
    EXPECT_EQ(WaitExit(child), 0);
}

namespace {

// Keeps its own queue from ever emptying until a message of another process comes.
class BusyLooper : public RecordingLooper
{
public:
    BusyLooper() : RecordingLooper("busy") {}

    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'spin') {
            if (!fStop)
                PostMessage('spin');
            return;
        }
        RecordingLooper::MessageReceived(message);
        fStop = Count() >= 2;
    }

private:
    bool fStop = false;
};

} // namespace

TEST_F(TransportTest, ALooperBusyWithItsOwnPostsStillTakesMessagesOfOtherProcesses)
{
    pid_t child;
    BMessenger application = StartApplication(&child);
    auto* busy = new BusyLooper;
    busy->Run();
    // Its connection from the child is made and handed to it while it is idle.
    BMessage first = Numbered(0, 10);
    first.AddMessenger("to", BMessenger(busy));
    ASSERT_EQ(application.SendMessage(&first), B_OK);
    ASSERT_TRUE(busy->WaitForCount(1, kDeadline));
    busy->PostMessage('spin');
    busy->PostMessage('spin');
    BMessage second = Numbered(1, 10);
    second.AddMessenger("to", BMessenger(busy));
    ASSERT_EQ(application.SendMessage(&second), B_OK);
    EXPECT_TRUE(busy->WaitForCount(2, kDeadline));
    EXPECT_EQ(Numbers(busy->Messages()), Sequence(2));
    if (busy->Lock())
        busy->Quit();
    ASSERT_EQ(application.SendMessage(B_QUIT_REQUESTED), B_OK);
    EXPECT_EQ(WaitExit(child), 0);
}
