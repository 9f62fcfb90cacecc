// Single-instance channel: a lock file and a local socket in a folder only this user can enter.
// The first start holds the lock and listens; a later start hands its file names over the socket
// and ends. File names are bytes (std::string), as the command line gave them.
#pragma once
#include "platform/FdCloser.h"
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace SingleInstance {

inline constexpr const char* ChannelName = "tessivoOnly1";
// Limits of one message; a larger one is dropped unread.
inline constexpr int MaxNames = 4096;
inline constexpr int MaxMessageBytes = 1 << 20;
// Limits of the first instance's side: connections served at once (more wait in the listening
// socket's queue until one goes), and how long one may stay in all, however it trickles.
inline constexpr int MaxConnections = 16;
inline constexpr int ConnectionDeadlineMs = 5000;

// The folder of the lock and the socket: $XDG_RUNTIME_DIR when it is a private folder of this
// user, else "tessivo-<uid>" made in the system's temporary folder. Empty, with the reason in
// error, when the folder is missing or another user could enter it.
std::string ChannelFolder(std::string* error = nullptr);
// A real folder (no link) owned by uid that nobody else may read, write or enter.
bool IsPrivateFolder(const std::string& folder, unsigned uid);

// The message of a later start: magic, count, then each name with its length in front
// (big-endian 32-bit numbers). Names must be absolute and free of NUL bytes.
std::string EncodeMessage(const std::vector<std::string>& names);
enum class TDecodeResult { Incomplete, Complete, Malformed };
// Complete fills names; Malformed covers wrong magic, limits passed, relative or NUL-holding
// names and bytes after the last name.
TDecodeResult DecodeMessage(const std::string& bytes, std::vector<std::string>& names);
// What the first instance answers once it has read a message.
inline constexpr char Acknowledgement[] = "TSVA";

// Delivered: acknowledged. HandedOver: the whole message went into the connection, but the
// first instance did not answer in time (it is busy); it opens the names once it reads them.
// NoServer: nobody listens, the names certainly did not arrive. Busy: a first instance is there
// but took no connection in time. NoAnswer: the message did not get through whole, or the answer
// was not ours.
enum class TSendResult { Delivered, HandedOver, NoServer, Busy, NoAnswer };
// A later start: connects to the socket of folder, retrying for retryMs while nobody listens
// (the first instance may still be starting), sends the names and waits up to ackMs for the
// acknowledgement. A connection that cannot be made although the socket is there, or that is
// closed unanswered (the first instance is short of descriptors or ending), is tried again for busyMs.
TSendResult SendNames(const std::string& folder, const std::vector<std::string>& names, int retryMs = 2000,
                      int ackMs = 10000, int busyMs = ConnectionDeadlineMs + 2000);

} // namespace SingleInstance

// The first instance's side of the channel.
class TSingleInstanceServer : public QObject {
public:
    explicit TSingleInstanceServer(std::string folder, QObject* parent = nullptr);
    ~TSingleInstanceServer() override;

    // Takes the lock without waiting; false while another process holds it.
    bool Lock();
    // With the lock held: removes a socket left by an instance that died and listens.
    bool Listen();
    bool IsListening() const;
    std::string SocketPath() const;

    // Connections being served now.
    int ConnectionCount() const;
    void SetConnectionDeadlineMs(int ms) { deadlineMs_ = ms; }

    // Each message a peer of this user handed over whole, on the user-interface thread from the
    // event loop, after its acknowledgement was sent (also when the peer had gone meanwhile); an
    // empty list comes from a start without names.
    std::function<void(const std::vector<std::string>& names)> OnNames;

private:
    struct TConnection;

    void Accept();
    // A connection that cannot get a descriptor is taken with this one and closed, so that the
    // listening socket neither spins nor has to close.
    void RefuseWithSpare();
    void PauseAccepting();
    void Serve(TConnection* c);
    // Stops watching c at once; it goes (and its descriptor with it) from the event loop.
    void Finish(TConnection* c);

    std::string folder_;
    // Declared before the notifiers, so that these go after them.
    TFdCloser lockFd_;
    TFdCloser listenFd_;
    TFdCloser spareFd_;
    std::unique_ptr<QSocketNotifier> listener_;
    std::map<TConnection*, std::unique_ptr<TConnection>> connections_;
    int deadlineMs_ = SingleInstance::ConnectionDeadlineMs;
};
