#include "app/Transport.h"

#include <Messenger.h>
#include <OS.h>

#include "app/FileDescriptor.h"
#include "app/InboundConnection.h"
#include "app/LocalDelivery.h"
#include "app/LooperQueue.h"
#include "app/MessengerPrivate.h"
#include "app/RuntimeDirectory.h"
#include "app/StartupThreads.h"
#include "app/TransportFrame.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace velmoor {

namespace {

constexpr int kListenBacklog = 128;
// A send buffer grown for a rare large message is given back afterwards.
constexpr size_t kKeptFrameCapacity = 1024 * 1024;
// What may wait for one peer that is alive but not reading (stopped, busy) before a send to
// it fails with B_WOULD_BLOCK: many thousands of ordinary messages.
constexpr size_t kMaxPendingBytes = 64 * 1024 * 1024;
// How long a process that is ending waits for its peers to take what still waits for them.
constexpr bigtime_t kExitDrainLimit = 60000000;

bool MakeAddress(const std::string& path, sockaddr_un* address)
{
    memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address->sun_path))
        return false;
    memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// peer, when given, receives the far end's process.
bool PeerIsThisUser(int socket, pid_t* peer = nullptr)
{
    ucred credentials;
    socklen_t length = sizeof(credentials);
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials) || credentials.uid != geteuid())
        return false;
    if (peer != nullptr)
        *peer = credentials.pid;
    return true;
}

// Writes what the socket takes now, without waiting: 0 (with *written short of size when the
// peer's buffer is full), or the errno that stopped it. MSG_NOSIGNAL: a peer that has gone
// gives EPIPE here instead of killing the sender.
int WriteAvailable(int socket, const char* data, size_t size, size_t* written)
{
    *written = 0;
    while (*written < size) {
        ssize_t count = send(socket, data + *written, size - *written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return 0;
            return errno;
        }
        *written += static_cast<size_t>(count);
    }
    return 0;
}

// The receiver never writes on a connection it accepted, so a sender's end that is readable
// or hung up means the other end was closed: the process has gone (or dropped us).
bool HasHungUp(int socket)
{
    pollfd entry{socket, POLLIN | POLLRDHUP, 0};
    int ready;
    do {
        ready = poll(&entry, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready != 0;
}

// "<pid>-<16 hexadecimal digits>", the name of a listening socket.
bool IsSocketName(const char* name)
{
    const char* at = name;
    while (isdigit(static_cast<unsigned char>(*at)))
        at++;
    if (at == name || *at++ != '-')
        return false;
    for (int i = 0; i < 16; i++, at++) {
        if (!isxdigit(static_cast<unsigned char>(*at)))
            return false;
    }
    return *at == '\0';
}

class Transport
{
public:
    static Transport& Default()
    {
        // Never destroyed: the transport thread runs until the process ends.
        static Transport* transport = new Transport;
        return *transport;
    }

    status_t Start();
    status_t Send(const BMessenger& target, const BMessage& message);
    bool IsAlive(team_id team, uint64 incarnation, int32 looperToken);
    std::string SocketPath(team_id team, uint64 incarnation);
    size_t CountConnections();
    void TakeBack(std::vector<std::unique_ptr<InboundConnection>> connections);
    bool WatchReadable(int fd, void (*ready)());

private:
    // The process (team, incarnation) and the looper token there.
    using PeerKey = std::tuple<team_id, uint64, int32>;
    // The connection from this process to one looper of another process, which that looper's
    // thread reads itself. What the peer does not take at once waits here, in order, and the
    // writer thread hands it over as the peer reads; a sender never waits for the peer.
    struct Peer
    {
        explicit Peer(const PeerKey& key) : key(key) {}
        const PeerKey key;
        std::mutex mutex; // held for a whole frame, which keeps one sender's order
        FileDescriptor socket;
        std::deque<std::vector<char>> pending;
        size_t pendingOffset = 0; // of the first pending frame, what the peer has taken
        size_t pendingBytes = 0;
        bool watched = false; // the writer thread waits for the socket to take more
    };
    using Connections = std::unordered_map<InboundConnection*, std::unique_ptr<InboundConnection>>;

    status_t _DirectoryLocked(std::string* path);
    status_t _ListenLocked();
    std::shared_ptr<Peer> _Peer(const PeerKey& key);
    void _PruneLocked();
    void _Forget(const PeerKey& key, const std::shared_ptr<Peer>& peer);
    status_t _Connect(const PeerKey& key, FileDescriptor* socket);
    status_t _Write(const PeerKey& key, const char* data, size_t size);
    status_t _Queue(const std::shared_ptr<Peer>& peer, const char* data, size_t size);
    bool _WatchLocked(const std::shared_ptr<Peer>& peer);
    void _UnwatchLocked(Peer& peer);
    void _DropLocked(Peer& peer);

    void _ServeWrites();
    void _Flush(Peer* raw, uint32 events);
    static void _DrainAtExit();

    void _Serve();
    void _Accept(FileDescriptor& spare);
    void _HandOver(InboundConnection* connection);
    void _ServeLocked(std::unique_ptr<InboundConnection> connection);
    void _SweepStaleSockets();
    static void _RemoveSocketAtExit();

    std::mutex fMutex; // guards everything below
    bool fDirectoryChecked = false;
    status_t fDirectoryStatus = B_NO_INIT;
    std::string fDirectory;
    FileDescriptor fDirectoryFd;
    bool fStarted = false;
    status_t fStartStatus = B_NO_INIT;
    FileDescriptor fListener;
    std::string fSocketPath; // set once before the thread starts, then only read
    pid_t fOwner = -1;       // the process that made fSocketPath, which alone removes it
    std::map<PeerKey, std::shared_ptr<Peer>> fPeers;

    std::once_flag fWriterStarted;
    FileDescriptor fWriterEpoll;
    std::mutex fWatchMutex; // guards fWatched; taken after a peer's mutex, never before
    std::condition_variable fDrained;
    std::unordered_map<Peer*, std::shared_ptr<Peer>> fWatched;

    // The connections the transport thread reads: those whose looper does not read them.
    std::mutex fInboundMutex; // guards fInbound; a leaf
    FileDescriptor fServeEpoll;
    // A descriptor the transport thread watches for another part of the platform.
    struct Readable
    {
        std::atomic<void (*)()> ready{nullptr};
    } fReadable;
    Connections fInbound;
};

status_t Transport::_DirectoryLocked(std::string* path)
{
    if (!fDirectoryChecked) {
        fDirectoryChecked = true;
        fDirectory = RuntimeDirectoryPath();
        std::string problem;
        fDirectoryStatus = OpenRuntimeDirectory(fDirectory, &fDirectoryFd, &problem);
        // Once per process: otherwise a program waits for clients that can never reach it
        // and nobody learns why.
        if (fDirectoryStatus != B_OK) {
            fprintf(stderr,
                    "%s: cannot use %s, where programs find each other: %s. Until then no "
                    "other program can reach this one.\n",
                    program_invocation_short_name, fDirectory.c_str(),
                    problem.empty() ? strerror(fDirectoryStatus) : problem.c_str());
        }
    }
    if (path != nullptr)
        *path = fDirectory;
    return fDirectoryStatus;
}

std::string Transport::SocketPath(team_id team, uint64 incarnation)
{
    std::string directory;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (_DirectoryLocked(&directory) != B_OK)
            return std::string();
    }
    return directory + "/" + TransportSocketName(team, incarnation);
}

size_t Transport::CountConnections()
{
    std::lock_guard<std::mutex> lock(fMutex);
    size_t count = 0;
    std::pair<team_id, uint64> counted(-1, 0);
    for (auto& [key, peer] : fPeers) {
        std::pair<team_id, uint64> process(std::get<0>(key), std::get<1>(key));
        if (process == counted)
            continue;
        std::unique_lock<std::mutex> inUse(peer->mutex, std::try_to_lock);
        if (!inUse.owns_lock() || peer->socket.IsValid()) {
            count++;
            counted = process;
        }
    }
    return count;
}

status_t Transport::Start()
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (fStarted)
        return fStartStatus;
    fStarted = true;
    fStartStatus = _ListenLocked();
    if (fStartStatus == B_OK) {
        fServeEpoll.Reset(epoll_create1(EPOLL_CLOEXEC));
        if (!fServeEpoll.IsValid())
            fStartStatus = StatusFromErrno(errno);
    }
    if (fStartStatus == B_OK) {
        atexit(_RemoveSocketAtExit);
        StartThread([this] { _Serve(); }, ThreadPlacement::kAnyProcessor);
    }
    return fStartStatus;
}

status_t Transport::_ListenLocked()
{
    std::string directory;
    status_t status = _DirectoryLocked(&directory);
    if (status != B_OK)
        return status;
    std::string name = TransportSocketName(current_team(), ProcessIncarnation());
    // Bound and listening under a name the sweep ignores, then renamed: a socket under its
    // real name always has a listener until its process ends.
    std::string temporary = directory + "/." + name;
    std::string path = directory + "/" + name;
    sockaddr_un address;
    if (path.size() >= sizeof(address.sun_path) || !MakeAddress(temporary, &address))
        return B_NAME_TOO_LONG;
    FileDescriptor listener(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listener.IsValid())
        return StatusFromErrno(errno);
    if (bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return StatusFromErrno(errno);
    if (chmod(temporary.c_str(), 0600) != 0 || listen(listener.Get(), kListenBacklog) != 0 ||
        rename(temporary.c_str(), path.c_str()) != 0) {
        status = StatusFromErrno(errno);
        unlink(temporary.c_str());
        return status;
    }
    fListener = std::move(listener);
    fSocketPath = path;
    fOwner = getpid();
    return B_OK;
}

void Transport::_RemoveSocketAtExit()
{
    Transport& transport = Default();
    // A child forked without exec runs this too; the socket is not its own.
    if (transport.fOwner == getpid())
        unlink(transport.fSocketPath.c_str());
}

// Sending

std::shared_ptr<Transport::Peer> Transport::_Peer(const PeerKey& key)
{
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fPeers.find(key);
    if (it != fPeers.end())
        return it->second;
    // Every picker a client starts is a new process: without this, each would leave a
    // connection behind in the client once it has gone.
    _PruneLocked();
    std::shared_ptr<Peer>& peer = fPeers[key];
    peer = std::make_shared<Peer>(key);
    return peer;
}

void Transport::_PruneLocked()
{
    for (auto it = fPeers.begin(); it != fPeers.end();) {
        Peer& peer = *it->second;
        // A peer in use is left to its user, who finds out itself.
        std::unique_lock<std::mutex> inUse(peer.mutex, std::try_to_lock);
        if (inUse.owns_lock() && peer.socket.IsValid() && HasHungUp(peer.socket.Get())) {
            _DropLocked(peer);
            inUse.unlock();
            it = fPeers.erase(it);
        } else {
            ++it;
        }
    }
}

void Transport::_Forget(const PeerKey& key, const std::shared_ptr<Peer>& peer)
{
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fPeers.find(key);
    if (it != fPeers.end() && it->second == peer)
        fPeers.erase(it);
}

status_t Transport::_Connect(const PeerKey& key, FileDescriptor* socketOut)
{
    sockaddr_un address;
    if (!MakeAddress(SocketPath(std::get<0>(key), std::get<1>(key)), &address))
        return B_BAD_PORT_ID;
    FileDescriptor connection(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!connection.IsValid())
        return StatusFromErrno(errno);
    // ENOENT: the process ended normally. ECONNREFUSED: its socket file outlived it (it was
    // killed), nobody listens there any more. Either way it has gone, and says so at once.
    int result;
    do {
        result = connect(connection.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address));
    } while (result != 0 && errno == EINTR);
    if (result != 0 || !PeerIsThisUser(connection.Get()))
        return B_BAD_PORT_ID;
    *socketOut = std::move(connection);
    return B_OK;
}

status_t Transport::_Write(const PeerKey& key, const char* data, size_t size)
{
    std::shared_ptr<Peer> peer = _Peer(key);
    std::lock_guard<std::mutex> lock(peer->mutex);
    if (!peer->pending.empty()) {
        // Behind what the peer has not taken yet, unless the peer has gone meanwhile.
        if (!HasHungUp(peer->socket.Get()))
            return _Queue(peer, data, size);
        _DropLocked(*peer);
    }
    // A cached connection may have died since its last use (the process ended and, rarely, a
    // new one has not taken its place): then one fresh connection decides.
    for (int attempt = 0; attempt < 2; attempt++) {
        bool cached = peer->socket.IsValid();
        if (!cached && _Connect(key, &peer->socket) != B_OK)
            break;
        size_t written;
        if (WriteAvailable(peer->socket.Get(), data, size, &written) == 0)
            return written == size ? B_OK : _Queue(peer, data + written, size - written);
        _DropLocked(*peer);
        if (!cached)
            break;
    }
    _Forget(key, peer);
    return B_BAD_PORT_ID;
}

// Called with the peer's lock held.
status_t Transport::_Queue(const std::shared_ptr<Peer>& peer, const char* data, size_t size)
{
    if (peer->pendingBytes + size > kMaxPendingBytes)
        return B_WOULD_BLOCK;
    if (peer->pending.empty() && !_WatchLocked(peer))
        return B_NO_MORE_FDS;
    peer->pending.emplace_back(data, data + size);
    peer->pendingBytes += size;
    return B_OK;
}

bool Transport::_WatchLocked(const std::shared_ptr<Peer>& peer)
{
    std::call_once(fWriterStarted, [this] {
        fWriterEpoll.Reset(epoll_create1(EPOLL_CLOEXEC));
        if (fWriterEpoll.IsValid()) {
            atexit(_DrainAtExit);
            std::thread([this] { _ServeWrites(); }).detach();
        }
    });
    if (!fWriterEpoll.IsValid())
        return false;
    if (peer->watched)
        return true;
    std::lock_guard<std::mutex> lock(fWatchMutex);
    epoll_event event{};
    event.events = EPOLLOUT;
    event.data.ptr = peer.get();
    if (epoll_ctl(fWriterEpoll.Get(), EPOLL_CTL_ADD, peer->socket.Get(), &event) != 0)
        return false;
    fWatched.emplace(peer.get(), peer);
    peer->watched = true;
    return true;
}

void Transport::_UnwatchLocked(Peer& peer)
{
    if (!peer.watched)
        return;
    std::lock_guard<std::mutex> lock(fWatchMutex);
    epoll_ctl(fWriterEpoll.Get(), EPOLL_CTL_DEL, peer.socket.Get(), nullptr);
    fWatched.erase(&peer);
    peer.watched = false;
    if (fWatched.empty())
        fDrained.notify_all();
}

// The peer has gone: what waited for it is dropped with the connection.
void Transport::_DropLocked(Peer& peer)
{
    _UnwatchLocked(peer);
    peer.socket.Reset();
    peer.pending.clear();
    peer.pendingOffset = 0;
    peer.pendingBytes = 0;
}

// The writer thread: hands each waiting peer what it has not taken, as soon as it reads.
void Transport::_ServeWrites()
{
    epoll_event events[64];
    for (;;) {
        int count = epoll_wait(fWriterEpoll.Get(), events, 64, -1);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int i = 0; i < count; i++)
            _Flush(static_cast<Peer*>(events[i].data.ptr), events[i].events);
    }
}

void Transport::_Flush(Peer* raw, uint32 events)
{
    std::shared_ptr<Peer> peer;
    {
        // A peer dropped since epoll_wait returned is no longer here.
        std::lock_guard<std::mutex> lock(fWatchMutex);
        auto it = fWatched.find(raw);
        if (it == fWatched.end())
            return;
        peer = it->second;
    }
    std::lock_guard<std::mutex> lock(peer->mutex);
    if (!peer->watched)
        return;
    bool gone = (events & (EPOLLERR | EPOLLHUP)) != 0;
    while (!gone && !peer->pending.empty()) {
        std::vector<char>& frame = peer->pending.front();
        size_t written;
        if (WriteAvailable(peer->socket.Get(), frame.data() + peer->pendingOffset,
                           frame.size() - peer->pendingOffset, &written) != 0) {
            gone = true;
            break;
        }
        peer->pendingOffset += written;
        if (peer->pendingOffset < frame.size())
            return;
        peer->pendingBytes -= frame.size();
        peer->pendingOffset = 0;
        peer->pending.pop_front();
    }
    if (gone) {
        _DropLocked(*peer);
        _Forget(peer->key, peer);
        return;
    }
    _UnwatchLocked(*peer);
}

// A program that quits right after its last sends (a panel's 'quit') must not lose what a
// stopped peer has not taken yet: the process ends once its peers have it, or have gone.
void Transport::_DrainAtExit()
{
    Transport& transport = Default();
    std::unique_lock<std::mutex> lock(transport.fWatchMutex);
    transport.fDrained.wait_for(lock, std::chrono::microseconds(kExitDrainLimit),
                                [&] { return transport.fWatched.empty(); });
}

status_t Transport::Send(const BMessenger& target, const BMessage& message)
{
    // One buffer per sending thread: a send allocates nothing in the common case.
    thread_local std::vector<char> frame;
    status_t status =
        EncodeFrame(MessengerAccess::Incarnation(target), MessengerAccess::LooperToken(target),
                    MessengerAccess::HandlerToken(target), message, &frame);
    if (status == B_OK) {
        PeerKey key(MessengerAccess::Team(target), MessengerAccess::Incarnation(target),
                    MessengerAccess::LooperToken(target));
        status = _Write(key, frame.data(), frame.size());
    }
    if (frame.capacity() > kKeptFrameCapacity) {
        frame.clear();
        frame.shrink_to_fit();
    }
    return status;
}

bool Transport::IsAlive(team_id team, uint64 incarnation, int32 looperToken)
{
    PeerKey key(team, incarnation, looperToken);
    std::shared_ptr<Peer> peer = _Peer(key);
    std::lock_guard<std::mutex> lock(peer->mutex);
    if (peer->socket.IsValid()) {
        if (!HasHungUp(peer->socket.Get()))
            return true;
        _DropLocked(*peer);
    }
    // The answer must hold for a process that was killed and left its socket file behind:
    // only a listener that takes the connection is alive. The connection is kept for sends.
    if (_Connect(key, &peer->socket) == B_OK)
        return true;
    _Forget(key, peer);
    return false;
}

// Receiving: the transport thread

void Transport::_Serve()
{
    _SweepStaleSockets();
    const int epoll = fServeEpoll.Get();
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = nullptr; // the listener
    if (epoll_ctl(epoll, EPOLL_CTL_ADD, fListener.Get(), &event) != 0)
        return;
    // Kept to take one connection when the process is out of descriptors, so that the
    // listener does not stay ready, and this thread busy, forever.
    FileDescriptor spare(open("/dev/null", O_RDONLY | O_CLOEXEC));
    epoll_event events[64];
    for (;;) {
        int count = epoll_wait(epoll, events, 64, -1);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int i = 0; i < count; i++) {
            if (events[i].data.ptr == &fReadable) {
                fReadable.ready.load()();
                continue;
            }
            auto* connection = static_cast<InboundConnection*>(events[i].data.ptr);
            if (connection == nullptr) {
                _Accept(spare);
            } else if (!connection->Read()) {
                epoll_ctl(epoll, EPOLL_CTL_DEL, connection->Socket(), nullptr);
                std::lock_guard<std::mutex> lock(fInboundMutex);
                fInbound.erase(connection);
            } else {
                _HandOver(connection);
            }
        }
    }
}

bool Transport::WatchReadable(int fd, void (*ready)())
{
    if (Start() != B_OK)
        return false;
    void (*none)() = nullptr;
    if (!fReadable.ready.compare_exchange_strong(none, ready))
        return false;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = &fReadable;
    if (epoll_ctl(fServeEpoll.Get(), EPOLL_CTL_ADD, fd, &event) != 0) {
        fReadable.ready.store(nullptr);
        return false;
    }
    return true;
}

void Transport::_Accept(FileDescriptor& spare)
{
    for (;;) {
        FileDescriptor accepted(
            accept4(fListener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!accepted.IsValid()) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if ((errno == EMFILE || errno == ENFILE) && spare.IsValid()) {
                spare.Reset();
                FileDescriptor refused(accept(fListener.Get(), nullptr, nullptr));
                spare.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
                if (refused.IsValid())
                    continue;
            }
            return;
        }
        // Another user's process could have reached the socket only by going around the
        // directory's permissions; it is not served.
        pid_t peer = -1;
        if (!PeerIsThisUser(accepted.Get(), &peer))
            continue;
        std::lock_guard<std::mutex> lock(fInboundMutex);
        _ServeLocked(std::make_unique<InboundConnection>(std::move(accepted), peer));
    }
}

void Transport::_ServeLocked(std::unique_ptr<InboundConnection> connection)
{
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.ptr = connection.get();
    if (epoll_ctl(fServeEpoll.Get(), EPOLL_CTL_ADD, connection->Socket(), &event) != 0)
        return;
    InboundConnection* key = connection.get();
    fInbound.emplace(key, std::move(connection));
}

// Once a connection's frames are for a looper whose thread runs, that thread reads it. Its
// frames so far are queued there already, so later ones queue behind them.
void Transport::_HandOver(InboundConnection* connection)
{
    std::shared_ptr<LooperQueue> queue = LocalLooperQueue(connection->LooperToken());
    if (queue == nullptr || !queue->IsReading())
        return;
    // Out of this thread's set first: two threads never read one connection.
    epoll_ctl(fServeEpoll.Get(), EPOLL_CTL_DEL, connection->Socket(), nullptr);
    std::unique_ptr<InboundConnection> owned;
    {
        std::lock_guard<std::mutex> lock(fInboundMutex);
        auto it = fInbound.find(connection);
        if (it == fInbound.end())
            return;
        owned = std::move(it->second);
        fInbound.erase(it);
    }
    if (queue->Adopt(owned))
        return;
    // The loop ended meanwhile.
    std::lock_guard<std::mutex> lock(fInboundMutex);
    _ServeLocked(std::move(owned));
}

void Transport::TakeBack(std::vector<std::unique_ptr<InboundConnection>> connections)
{
    std::lock_guard<std::mutex> lock(fInboundMutex);
    for (auto& connection : connections)
        _ServeLocked(std::move(connection));
}

// Removes the socket files of processes that were killed and could not remove their own.
void Transport::_SweepStaleSockets()
{
    int directoryFd;
    std::string directory;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        directoryFd = fcntl(fDirectoryFd.Get(), F_DUPFD_CLOEXEC, 0);
        directory = fDirectory;
    }
    if (directoryFd < 0)
        return;
    DIR* listing = fdopendir(directoryFd);
    if (listing == nullptr) {
        close(directoryFd);
        return;
    }
    rewinddir(listing);
    std::string own = TransportSocketName(current_team(), ProcessIncarnation());
    while (dirent* entry = readdir(listing)) {
        if (!IsSocketName(entry->d_name) || own == entry->d_name)
            continue;
        sockaddr_un address;
        if (!MakeAddress(directory + "/" + entry->d_name, &address))
            continue;
        FileDescriptor probe(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!probe.IsValid())
            break;
        // Refused means nobody listens; a live process that is busy answers EAGAIN.
        if (connect(probe.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 &&
            errno == ECONNREFUSED)
            unlinkat(dirfd(listing), entry->d_name, 0);
    }
    closedir(listing);
}

} // namespace

std::string TransportSocketName(team_id team, uint64 incarnation)
{
    char name[48];
    snprintf(name, sizeof(name), "%" PRId32 "-%016" PRIx64, team, incarnation);
    return name;
}

std::string TransportSocketPath(team_id team, uint64 incarnation)
{
    return Transport::Default().SocketPath(team, incarnation);
}

size_t CountTransportConnections()
{
    return Transport::Default().CountConnections();
}

status_t StartTransport()
{
    return Transport::Default().Start();
}

status_t SendRemote(const BMessenger& target, const BMessage& message)
{
    return Transport::Default().Send(target, message);
}

bool IsRemoteAlive(team_id team, uint64 incarnation, int32 looperToken)
{
    return Transport::Default().IsAlive(team, incarnation, looperToken);
}

bool WatchReadable(int fd, void (*ready)())
{
    return Transport::Default().WatchReadable(fd, ready);
}

void ReturnConnections(std::vector<std::unique_ptr<InboundConnection>> connections)
{
    if (!connections.empty())
        Transport::Default().TakeBack(std::move(connections));
}

} // namespace velmoor
