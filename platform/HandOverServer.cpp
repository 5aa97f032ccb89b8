// The running copy's side of the hand-over channel: a socket in the user's own folder, read on
// the user-interface thread as the event loop finds bytes waiting, so the window goes on
// answering and the names queue behind a running batch as a drop would.
#include "HandOverServer.h"

#include "CheckLists.h"
#include "DroppedNames.h"
#include "HandOverMessage.h"
#include "LocalSocket.h"
#include "UserFolder.h"

#include "Forms.h"
#include "qt/Guard.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace os;

// A connection that has not sent its whole message by then is closed.
constexpr int MessageDeadlineMs = 10000;
constexpr int Backlog = 16;

// One connection from a later start: its message is read as it arrives, never past the length
// its header announced, and it is answered once, then closed.
class TConnection : public QObject {
public:
    TConnection(int fd, TForm* form, const THandOverActivate& activate, int& open, QObject* parent)
        : QObject(parent), FFd(fd), FForm(form), FActivate(activate), FOpen(open),
          FNotifier(fd, QSocketNotifier::Read, this) {
        ++FOpen;
        QObject::connect(&FNotifier, &QSocketNotifier::activated, this,
                         [this] { Guarded([this] { Read(); }); });
        FDeadline.setSingleShot(true);
        QObject::connect(&FDeadline, &QTimer::timeout, this, [this] { Finish(); });
        FDeadline.start(MessageDeadlineMs);
    }
    ~TConnection() override {
        FNotifier.setEnabled(false);
        ::close(FFd);
        if (!FFinished)
            --FOpen;
    }
    // Reads what has arrived; the whole message is answered, anything else refused, at once.
    void Read();

private:
    void Take();
    // The connection stops counting as open here, not when it is deleted later.
    void Finish() {
        if (FFinished)
            return;
        FFinished = true;
        --FOpen;
        FNotifier.setEnabled(false);
        FDeadline.stop();
        ::shutdown(FFd, SHUT_RDWR);
        deleteLater();
    }

    int FFd;
    TForm* FForm;
    const THandOverActivate& FActivate;
    int& FOpen;
    QSocketNotifier FNotifier;
    QTimer FDeadline;
    std::string FData;
    std::size_t FWanted = HandOverHeaderSize;
    bool FHeaderRead = false;
    bool FFinished = false;
};

void TConnection::Read() {
    if (FFinished)
        return;
    char buffer[65536];
    for (;;) {
        const std::size_t room = std::min(sizeof buffer, FWanted - FData.size());
        const ssize_t got = ::recv(FFd, buffer, room, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0) { // gone, or failed, before the message was whole
            Finish();
            return;
        }
        FData.append(buffer, static_cast<std::size_t>(got));
        if (FData.size() < FWanted)
            continue;
        if (FHeaderRead) {
            Take();
            return;
        }
        const auto payload = HandOverPayloadSize(FData);
        if (!payload) {
            Finish();
            return;
        }
        FHeaderRead = true;
        FWanted += *payload;
    }
}

// A whole message: taken only when nothing follows it, it is well formed and the sender is
// still there to be told, so a start that gave up and showed the notice does not have its names
// added behind its back. The names queue as a drop or as a check, by the kind asked for.
void TConnection::Take() {
    char extra;
    const bool trailing = ::recv(FFd, &extra, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    const auto request = trailing
                             ? std::nullopt
                             : DecodeHandOver(std::string_view(FData).substr(HandOverHeaderSize));
    const bool told = request && ::send(FFd, HandOverTaken.data(), HandOverTaken.size(),
                                        MSG_NOSIGNAL | MSG_DONTWAIT) ==
                                     static_cast<ssize_t>(HandOverTaken.size());
    // The hook may outlive nothing of this connection: it is called with copies.
    const THandOverActivate activate = FActivate;
    Finish();
    if (!told)
        return;
    if (request->Kind == HandOverKind::Check)
        PostCheckLists(FForm, request->Names);
    else if (request->Kind == HandOverKind::Folder)
        PostDigestFolders(FForm, request->Names);
    else
        PostDroppedNames(FForm, request->Names);
    if (activate)
        activate(request->ActivationToken);
}

class THandOverListener : public TComponent {
public:
    THandOverListener(TForm* form, THandOverActivate activate, int folder, std::string name, int fd,
                      ino_t inode)
        : TComponent(form), FForm(form), FActivate(std::move(activate)), FFolder(folder),
          FName(std::move(name)), FFd(fd), FInode(inode) {
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, FRoot.get());
        QObject::connect(notifier, &QSocketNotifier::activated, FRoot.get(),
                         [this] { Guarded([this] { Accept(); }); });
    }
    ~THandOverListener() override {
        // Connections and notifiers go before the descriptors they watch.
        FRoot.reset();
        ::close(FFd);
        // The socket is removed only if it is still the one this listener made.
        struct stat st {};
        if (::fstatat(FFolder, FName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISSOCK(st.st_mode) && st.st_ino == FInode)
            ::unlinkat(FFolder, FName.c_str(), 0);
        ::close(FFolder);
    }

private:
    void Accept() {
        for (;;) {
            const int fd = ::accept4(FFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return;
            }
            // Another user's connection is closed before a byte of it is read.
            if (!PeerIsThisUser(fd) || FOpen >= HandOverMaxConnections) {
                ::close(fd);
                continue;
            }
            // What the sender wrote already is read now, not at the next dispatch.
            (new TConnection(fd, FForm, FActivate, FOpen, FRoot.get()))->Read();
        }
    }

    TForm* FForm;
    THandOverActivate FActivate;
    int FFolder;
    std::string FName;
    int FFd;
    ino_t FInode;
    int FOpen = 0;
    // The parent of the listening notifier and of every open connection.
    std::unique_ptr<QObject> FRoot = std::make_unique<QObject>();
};

} // namespace

bool ListenForHandOver(TForm* form, const std::string& exeName, THandOverActivate activate) {
    TFd folder = OpenUserFolder();
    if (!folder.Valid())
        return false;
    const std::string name = HandOverSocketName(exeName);
    // The caller holds the lock, so a socket under the name is one that a copy which was
    // killed left behind; nobody listens on it any more.
    ::unlinkat(folder.Get(), name.c_str(), 0);
    TFd fd = ListenLocal(HandOverSocketPath(folder.Get(), name), Backlog);
    struct stat st {};
    if (!fd.Valid() || ::fstatat(folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    new THandOverListener(form, std::move(activate), folder.Release(), name, fd.Release(),
                          st.st_ino);
    return true;
}
