// Messages between two processes: BMessenger::SendMessage next to a raw Unix stream socket
// carrying the same bytes, and Flatten plus Unflatten of the message alone.
//
// The message is shaped like the picker protocol's 'init'. One-way latency is measured at the
// receiver: the sender stamps the message just before it sends, the receiving handler (or the
// raw reader) takes the time when it has the message, and the receiver keeps the median; the
// sender waits for an acknowledgement before the next message, so nothing queues; the receiver
// also counts the CPU time its whole process spent per message meanwhile (every wake-up it
// pays). Throughput sends a burst and stops the clock when the receiver says it has handled the
// last one. Repetitions of the benchmarks are interleaved, so that each figure and its baseline
// see the same machine.
//
// The same program is the receiving process: "messaging_bench --peer messenger|raw ...".
#include <Application.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include "app/MessengerPrivate.h"
#include "app/Transport.h"
#include "app/TransportFrame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr uint32 kMsgHello = 'helo';
constexpr uint32 kMsgAck = 'ack ';
constexpr uint32 kMsgBurst = 'brst'; // int32 "count": acknowledge after that many 'init'
constexpr uint32 kMsgDone = 'done';
constexpr uint32 kMsgStats = 'stat'; // reply: int64 "median" and "cpu" per message (ns)
constexpr int kRawFd = 3;

constexpr int64 kLatencySamples = 20000;
constexpr int32 kBurst = 100000;

// Nanoseconds; system_time()'s microseconds are too coarse for a median of a few of them.
int64 Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64 ProcessCpuTime()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<int64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64 Median(std::vector<int64>& samples)
{
    if (samples.empty())
        return 0;
    auto middle = samples.begin() + static_cast<long>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

BMessage InitMessage(const BMessenger& client)
{
    BMessage message('init');
    message.AddString("be:targetName", "Triangle");
    message.AddPoint("be:invokePoint", BPoint(512, 384));
    rgb_color color = {255, 128, 0, 255};
    message.AddData("be:value", B_RGB_COLOR_TYPE, &color, sizeof(color));
    message.AddInt64("when", Now());
    message.AddInt32("be:requestedValues", static_cast<int32>(B_RGB_COLOR_TYPE));
    message.AddMessenger("be:clientAddress", client);
    return message;
}

std::string ToText(const BMessenger& messenger)
{
    char flat[velmoor::kFlatMessengerSize];
    velmoor::MessengerAccess::Flatten(messenger, flat);
    std::string text;
    for (char byte : flat) {
        char pair[3];
        snprintf(pair, sizeof(pair), "%02x", static_cast<unsigned char>(byte));
        text += pair;
    }
    return text;
}

BMessenger FromText(const std::string& text)
{
    char flat[velmoor::kFlatMessengerSize] = {};
    for (size_t i = 0; i < velmoor::kFlatMessengerSize && 2 * i + 1 < text.size(); i++)
        flat[i] = static_cast<char>(strtoul(text.substr(2 * i, 2).c_str(), nullptr, 16));
    BMessenger messenger;
    velmoor::MessengerAccess::Unflatten(messenger, flat);
    return messenger;
}

// Figures gathered for the closing summary, one per repetition; the summary gives the median.
struct Figures
{
    std::vector<double> rawLatency, handOffLatency, messengerLatency; // microseconds, median
    std::vector<double> rawThroughput, messengerThroughput;           // messages per second
    std::vector<double> flattenUnflatten;                             // microseconds
    std::vector<double> receiverCpu; // microseconds of CPU per message, whole receiving process
    // The same, one message at a time (the latency runs)
    std::vector<double> rawCpu, handOffCpu, messengerCpu;
} sFigures;

std::optional<double> MedianOf(std::vector<double> values)
{
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The receiving processes

class ReceivingApplication : public BApplication
{
public:
    explicit ReceivingApplication(const BMessenger& sender)
        : BApplication("application/x-vnd.Velmoor-MessagingBench"), fSender(sender)
    {
        fSamples.reserve(kLatencySamples);
    }

    void ReadyToRun() override
    {
        BMessage hello(kMsgHello);
        hello.AddMessenger("peer", be_app_messenger);
        fSender.SendMessage(&hello);
    }

    void MessageReceived(BMessage* message) override
    {
        switch (message->what) {
        case 'init':
            if (fBurstLeft > 0) {
                if (--fBurstLeft == 0) {
                    BMessage done(kMsgDone);
                    done.AddInt64("cpu", ProcessCpuTime() - fBurstCpu);
                    fSender.SendMessage(&done);
                }
                break;
            }
            if (fSamples.empty())
                fLatencyCpu = ProcessCpuTime();
            fSamples.push_back(Now() - message->GetInt64("when", 0));
            fSender.SendMessage(kMsgAck);
            break;
        case kMsgBurst:
            fBurstLeft = message->GetInt32("count", 0);
            fBurstCpu = ProcessCpuTime();
            break;
        case kMsgStats: {
            BMessage reply(kMsgStats);
            if (!fSamples.empty()) {
                reply.AddInt64("cpu", (ProcessCpuTime() - fLatencyCpu) /
                                          static_cast<int64>(fSamples.size()));
            }
            reply.AddInt64("median", Median(fSamples));
            fSamples.clear();
            fSender.SendMessage(&reply);
            break;
        }
        default:
            BApplication::MessageReceived(message);
            break;
        }
    }

private:
    BMessenger fSender;
    std::vector<int64> fSamples;
    int32 fBurstLeft = 0;
    int64 fBurstCpu = 0;
    int64 fLatencyCpu = 0;
};

bool ReadExactly(int fd, char* data, size_t size)
{
    while (size > 0) {
        ssize_t got = recv(fd, data, size, 0);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            return false;
        }
        data += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool WriteExactly(int fd, const void* data, size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = send(fd, at, size, MSG_NOSIGNAL);
        if (written <= 0) {
            if (written < 0 && errno == EINTR)
                continue;
            return false;
        }
        at += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Mode 2 of the raw receiver: the reading thread hands each frame to a second thread, which
// takes the time and acknowledges; what any receiver pays that reads in one thread and handles
// in another, as a looper does.
bool ReceiveWithHandOff(uint32 count, uint32 frameSize, uint32 whenAt, int64* median, int64* cpu)
{
    int64 cpuStart = 0;
    std::mutex mutex;
    std::condition_variable condition;
    std::deque<std::vector<char>> queue;
    std::vector<int64> samples;
    samples.reserve(count);
    std::thread handler([&] {
        for (uint32 i = 0; i < count; i++) {
            std::vector<char> frame;
            {
                std::unique_lock<std::mutex> lock(mutex);
                condition.wait(lock, [&] { return !queue.empty(); });
                frame = std::move(queue.front());
                queue.pop_front();
            }
            if (frame.empty())
                return;
            int64 when;
            memcpy(&when, frame.data() + whenAt, sizeof(when));
            samples.push_back(Now() - when);
            char ack = 'a';
            WriteExactly(kRawFd, &ack, 1);
        }
    });
    bool ok = true;
    for (uint32 i = 0; i < count && ok; i++) {
        std::vector<char> frame(frameSize);
        ok = ReadExactly(kRawFd, frame.data(), frameSize);
        if (i == 0)
            cpuStart = ProcessCpuTime();
        if (!ok)
            frame.clear();
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(std::move(frame));
        }
        condition.notify_one();
    }
    handler.join();
    *median = Median(samples);
    *cpu = (ProcessCpuTime() - cpuStart) / std::max<int64>(1, count);
    return ok;
}

// The raw receiver: a header {mode, count, frame size, offset of "when"}, then count frames.
// Mode 0 acknowledges each frame with one byte and at the end sends the median and the CPU time
// per frame from the first frame on (8 bytes each);
// mode 1 reads the burst in large pieces and acknowledges once; mode 2 is mode 0 with a hand-off
// between two threads.
int RunRawPeer()
{
    for (;;) {
        uint32 header[4];
        if (!ReadExactly(kRawFd, reinterpret_cast<char*>(header), sizeof(header)))
            return 0;
        uint32 mode = header[0], count = header[1], frameSize = header[2], whenAt = header[3];
        std::vector<char> buffer(std::max<size_t>(frameSize, 1 << 16));
        if (mode == 2) {
            int64 figures[2];
            if (!ReceiveWithHandOff(count, frameSize, whenAt, &figures[0], &figures[1]) ||
                !WriteExactly(kRawFd, figures, sizeof(figures)))
                return 1;
        } else if (mode == 0) {
            std::vector<int64> samples;
            samples.reserve(count);
            int64 cpuStart = 0;
            for (uint32 i = 0; i < count; i++) {
                if (!ReadExactly(kRawFd, buffer.data(), frameSize))
                    return 1;
                if (i == 0)
                    cpuStart = ProcessCpuTime();
                int64 when;
                memcpy(&when, buffer.data() + whenAt, sizeof(when));
                samples.push_back(Now() - when);
                char ack = 'a';
                if (!WriteExactly(kRawFd, &ack, 1))
                    return 1;
            }
            int64 figures[2] = {Median(samples),
                                (ProcessCpuTime() - cpuStart) / std::max<int64>(1, count)};
            if (!WriteExactly(kRawFd, figures, sizeof(figures)))
                return 1;
        } else {
            uint64 left = static_cast<uint64>(count) * frameSize;
            while (left > 0) {
                ssize_t got = recv(kRawFd, buffer.data(), std::min<uint64>(left, buffer.size()), 0);
                if (got <= 0)
                    return 1;
                left -= static_cast<uint64>(got);
            }
            char ack = 'd';
            if (!WriteExactly(kRawFd, &ack, 1))
                return 1;
        }
    }
}

// The sending side

// Collects what the receiving application sends back.
class Inbox : public BLooper
{
public:
    Inbox() : BLooper("inbox") {}

    void MessageReceived(BMessage* message) override
    {
        std::lock_guard<std::mutex> lock(fMutex);
        switch (message->what) {
        case kMsgHello:
            message->FindMessenger("peer", &fPeer);
            fHello = true;
            break;
        case kMsgAck:
            fAcks++;
            if (fPingsLeft > 0) {
                fPingsLeft--;
                _Ping();
            }
            break;
        case kMsgDone:
            fDone++;
            fReceiverCpu += message->GetInt64("cpu", 0);
            break;
        case kMsgStats:
            fMedian = message->GetInt64("median", 0);
            fCpu = message->GetInt64("cpu", 0);
            break;
        default:
            return;
        }
        fCondition.notify_all();
    }

    // Sends message to target count times, each time once the previous one is acknowledged,
    // from this looper's thread as two loopers talk (a panel and its client): a hand-off to
    // the benchmark's thread would add a wake-up on the sending side to every round trip.
    void StartPingPong(const BMessenger& target, const BMessage& message, int64 count)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fPingTarget = target;
        fPing = message;
        fPingsLeft = count - 1;
        _Ping();
    }

    template <typename Predicate>
    bool Wait(Predicate predicate)
    {
        std::unique_lock<std::mutex> lock(fMutex);
        return fCondition.wait_for(lock, std::chrono::seconds(20), [&] { return predicate(); });
    }

    std::mutex fMutex;
    std::condition_variable fCondition;
    BMessenger fPeer;
    bool fHello = false;
    int64 fAcks = 0;
    int64 fDone = 0;
    int64 fReceiverCpu = 0; // nanoseconds over every burst
    std::optional<int64> fMedian;
    int64 fCpu = 0; // per message of the latest latency run (ns)

private:
    void _Ping()
    {
        fPing.ReplaceInt64("when", Now());
        if (fPingTarget.SendMessage(&fPing) != B_OK)
            fPingsLeft = 0;
    }

    BMessenger fPingTarget;
    BMessage fPing;
    int64 fPingsLeft = 0;
};

pid_t SpawnSelf(std::vector<std::string> args, int rawFd = -1)
{
    args.insert(args.begin(), "/proc/self/exe");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (rawFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, rawFd, kRawFd);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// A receiving application in another process and a looper here for its answers.
class MessengerPeer
{
public:
    MessengerPeer()
    {
        velmoor::StartTransport();
        fInbox = new Inbox;
        fInbox->Run();
        fChild = SpawnSelf({"--peer", "messenger", ToText(BMessenger(fInbox))});
        fReady = fChild > 0 && fInbox->Wait([&] { return fInbox->fHello; });
    }

    ~MessengerPeer()
    {
        if (fReady)
            Target().SendMessage(B_QUIT_REQUESTED);
        if (fChild > 0 && waitpid(fChild, nullptr, 0) < 0)
            kill(fChild, SIGKILL);
        if (fInbox->Lock())
            fInbox->Quit();
    }

    bool Ready() const { return fReady; }
    BMessenger Target() const { return fInbox->fPeer; }
    BMessenger Self() const { return BMessenger(fInbox); }
    Inbox* Answers() const { return fInbox; }

private:
    Inbox* fInbox;
    pid_t fChild = -1;
    bool fReady = false;
};

class RawPeer
{
public:
    RawPeer()
    {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            return;
        fChild = SpawnSelf({"--peer", "raw"}, pair[1]);
        close(pair[1]);
        fSocket = pair[0];
    }

    ~RawPeer()
    {
        if (fSocket >= 0)
            close(fSocket);
        if (fChild > 0)
            waitpid(fChild, nullptr, 0);
    }

    bool Ready() const { return fChild > 0 && fSocket >= 0; }
    int Socket() const { return fSocket; }

private:
    pid_t fChild = -1;
    int fSocket = -1;
};

// The bytes the raw socket carries: exactly the frame the messenger writes for the message.
struct RawMessage
{
    std::vector<char> bytes;
    size_t whenAt = 0;
};

RawMessage MakeRawMessage()
{
    BMessage message = InitMessage(BMessenger());
    const int64 marker = 0x0123456789abcdefLL;
    message.ReplaceInt64("when", marker);
    RawMessage raw;
    velmoor::EncodeFrame(1, 1, -1, message, &raw.bytes);
    auto found =
        std::search(raw.bytes.begin(), raw.bytes.end(), reinterpret_cast<const char*>(&marker),
                    reinterpret_cast<const char*>(&marker) + sizeof(marker));
    raw.whenAt = static_cast<size_t>(found - raw.bytes.begin());
    return raw;
}

void BM_MessengerLatency(benchmark::State& state)
{
    MessengerPeer peer;
    if (!peer.Ready()) {
        state.SkipWithError("the receiving process did not start");
        return;
    }
    BMessenger target = peer.Target();
    BMessage message = InitMessage(peer.Self());
    Inbox* answers = peer.Answers();
    // One iteration holds the whole exchange; the figures are the receiver's.
    for (auto _ : state) {
        answers->StartPingPong(target, message, kLatencySamples);
        if (!answers->Wait([&] { return answers->fAcks >= kLatencySamples; })) {
            state.SkipWithError("no acknowledgement");
            break;
        }
    }
    target.SendMessage(kMsgStats);
    if (answers->Wait([&] { return answers->fMedian.has_value(); })) {
        double median = static_cast<double>(*answers->fMedian) / 1000.0;
        state.counters["one_way_median_us"] = median;
        sFigures.messengerLatency.push_back(median);
        double cpu = static_cast<double>(answers->fCpu) / 1000.0;
        state.counters["receiver_cpu_us_per_msg"] = cpu;
        sFigures.messengerCpu.push_back(cpu);
    }
}

void RawSocketLatency(benchmark::State& state, uint32 mode, std::vector<double>* figures,
                      std::vector<double>* cpuFigures)
{
    RawPeer peer;
    RawMessage raw = MakeRawMessage();
    uint32 header[4] = {mode, static_cast<uint32>(state.max_iterations),
                        static_cast<uint32>(raw.bytes.size()), static_cast<uint32>(raw.whenAt)};
    if (!peer.Ready() || !WriteExactly(peer.Socket(), header, sizeof(header))) {
        state.SkipWithError("the receiving process did not start");
        return;
    }
    for (auto _ : state) {
        int64 now = Now();
        memcpy(raw.bytes.data() + raw.whenAt, &now, sizeof(now));
        char ack;
        if (!WriteExactly(peer.Socket(), raw.bytes.data(), raw.bytes.size()) ||
            !ReadExactly(peer.Socket(), &ack, 1)) {
            state.SkipWithError("raw peer failed");
            return;
        }
    }
    int64 received[2];
    if (ReadExactly(peer.Socket(), reinterpret_cast<char*>(received), sizeof(received))) {
        state.counters["one_way_median_us"] = static_cast<double>(received[0]) / 1000.0;
        state.counters["receiver_cpu_us_per_msg"] = static_cast<double>(received[1]) / 1000.0;
        figures->push_back(static_cast<double>(received[0]) / 1000.0);
        cpuFigures->push_back(static_cast<double>(received[1]) / 1000.0);
    }
}

void BM_RawSocketLatency(benchmark::State& state)
{
    RawSocketLatency(state, 0, &sFigures.rawLatency, &sFigures.rawCpu);
}

void BM_RawSocketHandOffLatency(benchmark::State& state)
{
    RawSocketLatency(state, 2, &sFigures.handOffLatency, &sFigures.handOffCpu);
}

void BM_MessengerThroughput(benchmark::State& state)
{
    MessengerPeer peer;
    if (!peer.Ready()) {
        state.SkipWithError("the receiving process did not start");
        return;
    }
    BMessenger target = peer.Target();
    BMessage message = InitMessage(peer.Self());
    Inbox* answers = peer.Answers();
    int64 bursts = 0;
    for (auto _ : state) {
        BMessage burst(kMsgBurst);
        burst.AddInt32("count", kBurst);
        target.SendMessage(&burst);
        auto start = std::chrono::steady_clock::now();
        for (int32 i = 0; i < kBurst; i++) {
            message.ReplaceInt64("when", Now());
            target.SendMessage(&message);
        }
        bursts++;
        if (!answers->Wait([&] { return answers->fDone >= bursts; })) {
            state.SkipWithError("the burst did not arrive");
            return;
        }
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    // CPU time of the whole receiving process per message: steadier than the rate on a busy
    // machine, and what the rate is bounded by.
    double perMessage = static_cast<double>(answers->fReceiverCpu) / 1000.0 /
                        static_cast<double>(state.iterations() * kBurst);
    state.counters["receiver_cpu_us_per_msg"] = perMessage;
    sFigures.receiverCpu.push_back(perMessage);
}

void BM_RawSocketThroughput(benchmark::State& state)
{
    RawPeer peer;
    RawMessage raw = MakeRawMessage();
    if (!peer.Ready()) {
        state.SkipWithError("the receiving process did not start");
        return;
    }
    for (auto _ : state) {
        uint32 header[4] = {1, static_cast<uint32>(kBurst), static_cast<uint32>(raw.bytes.size()),
                            static_cast<uint32>(raw.whenAt)};
        WriteExactly(peer.Socket(), header, sizeof(header));
        auto start = std::chrono::steady_clock::now();
        for (int32 i = 0; i < kBurst; i++) {
            int64 now = Now();
            memcpy(raw.bytes.data() + raw.whenAt, &now, sizeof(now));
            if (!WriteExactly(peer.Socket(), raw.bytes.data(), raw.bytes.size())) {
                state.SkipWithError("raw peer failed");
                return;
            }
        }
        char ack;
        if (!ReadExactly(peer.Socket(), &ack, 1)) {
            state.SkipWithError("raw peer failed");
            return;
        }
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}

void BM_FlattenUnflatten(benchmark::State& state)
{
    BMessage message =
        InitMessage(velmoor::MessengerAccess::Make(4321, 0x1122334455667788ULL, 7, -1));
    std::vector<char> buffer(static_cast<size_t>(message.FlattenedSize()));
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        message.Flatten(buffer.data(), static_cast<ssize_t>(buffer.size()));
        BMessage copy;
        copy.Unflatten(buffer.data(), static_cast<ssize_t>(buffer.size()));
        benchmark::DoNotOptimize(copy);
    }
    std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    // Google Benchmark calls this with growing iteration counts; the last call counts.
    sFigures.flattenUnflatten = {elapsed.count() / static_cast<double>(state.iterations())};
}

BENCHMARK(BM_FlattenUnflatten);
BENCHMARK(BM_RawSocketLatency)
    ->Iterations(kLatencySamples)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSocketHandOffLatency)
    ->Iterations(kLatencySamples)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MessengerLatency)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSocketThroughput)
    ->Iterations(5)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessengerThroughput)
    ->Iterations(5)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The throughput of a benchmark with manual time: items over the manual time. Kept by a
// reporter since the state does not hand it back.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            auto items = run.counters.find("items_per_second");
            if (items == run.counters.end())
                continue;
            std::string name = run.benchmark_name();
            if (name.find("BM_MessengerThroughput") == 0)
                sFigures.messengerThroughput.push_back(items->second.value);
            else if (name.find("BM_RawSocketThroughput") == 0)
                sFigures.rawThroughput.push_back(items->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintSummary()
{
    std::optional<double> raw = MedianOf(sFigures.rawLatency);
    std::optional<double> handOff = MedianOf(sFigures.handOffLatency);
    std::optional<double> messenger = MedianOf(sFigures.messengerLatency);
    std::optional<double> rawRate = MedianOf(sFigures.rawThroughput);
    std::optional<double> messengerRate = MedianOf(sFigures.messengerThroughput);
    std::optional<double> flat = MedianOf(sFigures.flattenUnflatten);
    auto show = [](const char* what, const std::optional<double>& value, const char* unit) {
        if (value)
            printf("  %-46s %12.2f %s\n", what, *value, unit);
        else
            printf("  %-46s %12s\n", what, "(not run)");
    };
    auto ratio = [](const char* what, const std::optional<double>& value,
                    const std::optional<double>& baseline, const char* goal) {
        if (value && baseline && *baseline > 0)
            printf("  %-46s %12.2f x %s\n", what, *value / *baseline, goal);
    };
    printf(
        "\nMessages between two processes, 'init'-like (6 fields); medians of the repetitions\n");
    show("raw socket one-way latency", raw, "us");
    show("raw socket, handed to a 2nd thread", handOff, "us");
    show("BMessenger one-way latency", messenger, "us");
    ratio("BMessenger / raw socket latency", messenger, raw, "  (goal: at most 1.5)");
    ratio("BMessenger / raw socket handed to a 2nd thread", messenger, handOff, "");
    std::optional<double> rawCpu = MedianOf(sFigures.rawCpu);
    std::optional<double> messengerCpu = MedianOf(sFigures.messengerCpu);
    show("raw socket receiver CPU per message", rawCpu, "us   (one at a time)");
    show("raw socket handed on, receiver CPU per message", MedianOf(sFigures.handOffCpu), "us");
    show("BMessenger receiver CPU per message", messengerCpu, "us   (one at a time)");
    ratio("BMessenger / raw socket receiver CPU", messengerCpu, rawCpu, "");
    show("raw socket throughput", rawRate, "messages/s");
    show("BMessenger throughput", messengerRate, "messages/s   (goal: at least 200000)");
    ratio("BMessenger / raw socket throughput", messengerRate, rawRate, "");
    show("BMessenger receiver CPU per message, burst", MedianOf(sFigures.receiverCpu), "us");
    show("Flatten + Unflatten", flat, "us   (goal: under 2)");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && strcmp(argv[1], "--peer") == 0) {
        if (strcmp(argv[2], "raw") == 0)
            return RunRawPeer();
        if (strcmp(argv[2], "messenger") == 0 && argc == 4) {
            ReceivingApplication application(FromText(argv[3]));
            if (application.InitCheck() != B_OK)
                return 1;
            application.Run();
            return 0;
        }
        return 2;
    }
    // Interleaved unless told otherwise: the machine's load changes over a run.
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    bool told = false;
    for (char* argument : arguments)
        told = told || strncmp(argument, interleave.c_str(), interleave.find('=')) == 0;
    if (!told)
        arguments.insert(arguments.begin() + 1, interleave.data());
    argc = static_cast<int>(arguments.size());
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
