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

// A connection that sends nothing for this long, or has not sent every frame by the second
// bound, is closed; a later start gives up sooner (LaterStartPatience).
constexpr int QuietMs = 20000;
constexpr int WholeMs = 120000;
constexpr int Backlog = 16;

// One connection from a later start: its frames are read as they arrive, never past the last
// one, and it is answered once, then closed.
class TConnection : public QObject {
public:
    TConnection(int fd, TForm* form, const THandOverActivate& activate,
                const THandOverDigestWith& digestWith, int& open, QObject* parent)
        : QObject(parent), FFd(fd), FForm(form), FActivate(activate), FDigestWith(digestWith),
          FOpen(open), FNotifier(fd, QSocketNotifier::Read, this) {
        ++FOpen;
        QObject::connect(&FNotifier, &QSocketNotifier::activated, this,
                         [this] { Guarded([this] { Read(); }); });
        for (QTimer* timer : {&FQuiet, &FWhole}) {
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, this, [this] { Finish(); });
        }
        FQuiet.start(QuietMs);
        FWhole.start(WholeMs);
    }
    ~TConnection() override {
        FNotifier.setEnabled(false);
        ::close(FFd);
        if (!FFinished)
            --FOpen;
    }
    // Reads what has arrived; the whole hand-over is answered, anything else refused, at once.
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
        FQuiet.stop();
        FWhole.stop();
        ::shutdown(FFd, SHUT_RDWR);
        deleteLater();
    }

    int FFd;
    TForm* FForm;
    const THandOverActivate& FActivate;
    const THandOverDigestWith& FDigestWith;
    int& FOpen;
    QSocketNotifier FNotifier;
    QTimer FQuiet;
    QTimer FWhole;
    THandOverReader FReader;
    bool FFinished = false;
};

void TConnection::Read() {
    if (FFinished)
        return;
    char buffer[65536];
    for (;;) {
        const std::size_t room = std::min(sizeof buffer, FReader.Wanted());
        const ssize_t got = ::recv(FFd, buffer, room, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0) { // gone, or failed, before the hand-over was whole
            Finish();
            return;
        }
        FQuiet.start(QuietMs);
        switch (FReader.Add(std::string_view(buffer, static_cast<std::size_t>(got)))) {
        case THandOverReader::TState::Reading:
            continue;
        case THandOverReader::TState::Whole:
            Take();
            return;
        case THandOverReader::TState::Refused:
            Finish();
            return;
        }
    }
}

// Every frame is in: taken only when nothing follows them and the sender is still there to be
// told, so a start that gave up and told the user its names were not passed on does not have
// them added behind its back. The names of all the frames queue as one drop or one check, by
// the kind asked for.
void TConnection::Take() {
    char extra;
    const bool trailing = ::recv(FFd, &extra, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    const bool told = !trailing && ::send(FFd, HandOverTaken.data(), HandOverTaken.size(),
                                          MSG_NOSIGNAL | MSG_DONTWAIT) ==
                                       static_cast<ssize_t>(HandOverTaken.size());
    // The hook may outlive nothing of this connection: it is called with copies.
    const THandOverActivate activate = FActivate;
    const HandOverRequest& request = FReader.Request();
    if (told && !request.Digest.empty() && FDigestWith)
        FForm->PostCall(
            [digestWith = FDigestWith, digest = request.Digest] { digestWith(digest); });
    if (told) {
        switch (request.Kind) {
        case HandOverKind::Check:
            PostCheckLists(FForm, request.Names);
            break;
        case HandOverKind::Digest:
            PostDroppedNames(FForm, request.Names);
            break;
        case HandOverKind::Folder:
            PostDigestFolders(FForm, request.Names);
            break;
        }
    }
    const std::string token = request.ActivationToken;
    Finish();
    if (told && activate)
        activate(token);
}

class THandOverListener : public TComponent {
public:
    THandOverListener(TForm* form, THandOverActivate activate, THandOverDigestWith digestWith,
                      int folder, std::string name, int fd, ino_t inode)
        : TComponent(form), FForm(form), FActivate(std::move(activate)),
          FDigestWith(std::move(digestWith)), FFolder(folder), FName(std::move(name)), FFd(fd),
          FInode(inode) {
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
            (new TConnection(fd, FForm, FActivate, FDigestWith, FOpen, FRoot.get()))->Read();
        }
    }

    TForm* FForm;
    THandOverActivate FActivate;
    THandOverDigestWith FDigestWith;
    int FFolder;
    std::string FName;
    int FFd;
    ino_t FInode;
    int FOpen = 0;
    // The parent of the listening notifier and of every open connection.
    std::unique_ptr<QObject> FRoot = std::make_unique<QObject>();
};

} // namespace

bool ListenForHandOver(TForm* form, const std::string& exeName, THandOverActivate activate,
                       THandOverDigestWith digestWith) {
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
    new THandOverListener(form, std::move(activate), std::move(digestWith), folder.Release(), name,
                          fd.Release(), st.st_ino);
    return true;
}
