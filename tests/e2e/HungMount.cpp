// A file system whose one file never gives its bytes, as a network mount whose server went
// away: it serves the kernel's FUSE requests on /dev/fuse itself (no library), but a read is
// never answered, so the read(2) waits for ever. As on such a mount, a fatal signal still ends
// the thread that waits: the kernel asks to interrupt the read, and the interrupt is granted.
//
// usage: korvane_e2e_hung MOUNTPOINT
// Mounts at MOUNTPOINT (root only) a folder holding "stuck", 1 MiB long; prints "mounted"
// once mounted and "reading" at each read of the file, and serves until killed. The test
// unmounts (umount -l) afterwards. Exits 77 when this machine cannot mount it.
#include <linux/fuse.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint64_t RootNode = FUSE_ROOT_ID;
constexpr std::uint64_t StuckNode = 2;
constexpr char StuckName[] = "stuck";
constexpr std::uint64_t StuckSize = 1 << 20;

void Attributes(std::uint64_t node, fuse_attr& attr) {
    attr = {};
    attr.ino = node;
    attr.mode = node == RootNode ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    attr.nlink = node == RootNode ? 2 : 1;
    attr.size = node == RootNode ? 0 : StuckSize;
    attr.blocks = attr.size / 512;
    attr.blksize = 4096;
}

class Server {
public:
    explicit Server(int device) : FDevice(device) {}

    void Serve() {
        std::vector<char> buffer(FUSE_MIN_READ_BUFFER + (1 << 20));
        for (;;) {
            const ssize_t got = read(FDevice, buffer.data(), buffer.size());
            if (got < 0 && (errno == EINTR || errno == ENOENT))
                continue;
            if (got < static_cast<ssize_t>(sizeof(fuse_in_header)))
                return;
            const auto* in = reinterpret_cast<const fuse_in_header*>(buffer.data());
            const char* body = buffer.data() + sizeof(fuse_in_header);
            Answer(*in, body);
        }
    }

private:
    void Answer(const fuse_in_header& in, const char* body) {
        switch (in.opcode) {
        case FUSE_INIT: {
            const auto* init = reinterpret_cast<const fuse_init_in*>(body);
            fuse_init_out out{};
            out.major = FUSE_KERNEL_VERSION;
            out.minor = std::min<std::uint32_t>(init->minor, FUSE_KERNEL_MINOR_VERSION);
            out.max_readahead = init->max_readahead;
            out.max_write = 1 << 20;
            out.max_background = 16;
            out.congestion_threshold = 12;
            out.time_gran = 1;
            Reply(in, &out, sizeof out);
            return;
        }
        case FUSE_LOOKUP: {
            if (in.nodeid != RootNode || std::strcmp(body, StuckName) != 0) {
                Fail(in, ENOENT);
                return;
            }
            fuse_entry_out out{};
            out.nodeid = StuckNode;
            out.entry_valid = out.attr_valid = 3600;
            Attributes(StuckNode, out.attr);
            Reply(in, &out, sizeof out);
            return;
        }
        case FUSE_GETATTR: {
            fuse_attr_out out{};
            out.attr_valid = 3600;
            Attributes(in.nodeid, out.attr);
            Reply(in, &out, sizeof out);
            return;
        }
        case FUSE_OPEN: {
            // Direct I/O: a read comes here as the reader asks it, not through the page
            // cache's read-ahead.
            fuse_open_out out{};
            out.open_flags = FOPEN_DIRECT_IO;
            Reply(in, &out, sizeof out);
            return;
        }
        case FUSE_STATFS: {
            fuse_statfs_out out{};
            out.st.bsize = out.st.frsize = 4096;
            out.st.namelen = 255;
            Reply(in, &out, sizeof out);
            return;
        }
        case FUSE_READ:
            std::printf("reading\n");
            std::fflush(stdout);
            return; // never answered
        case FUSE_INTERRUPT: {
            // The read's thread got a signal: it ends with EINTR.
            const auto* interrupt = reinterpret_cast<const fuse_interrupt_in*>(body);
            fuse_in_header read = in;
            read.unique = interrupt->unique;
            Fail(read, EINTR);
            return;
        }
        case FUSE_FLUSH:
        case FUSE_RELEASE:
            Fail(in, 0);
            return;
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
            return; // never answered
        default:
            Fail(in, ENOSYS); // the kernel stops asking for that operation
            return;
        }
    }

    void Reply(const fuse_in_header& in, const void* body, std::size_t size) {
        std::vector<char> out(sizeof(fuse_out_header) + size);
        auto* header = reinterpret_cast<fuse_out_header*>(out.data());
        header->len = static_cast<std::uint32_t>(out.size());
        header->error = 0;
        header->unique = in.unique;
        std::memcpy(out.data() + sizeof(fuse_out_header), body, size);
        Send(out.data(), out.size());
    }

    // An answer without a body: the error, or 0 for done.
    void Fail(const fuse_in_header& in, int error) {
        fuse_out_header header{};
        header.len = sizeof header;
        header.error = -error;
        header.unique = in.unique;
        Send(&header, sizeof header);
    }

    void Send(const void* data, std::size_t size) {
        if (write(FDevice, data, size) != static_cast<ssize_t>(size))
            std::perror("korvane_e2e_hung: answer");
    }

    int FDevice;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvane_e2e_hung MOUNTPOINT\n");
        return 2;
    }
    const int device = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device < 0) {
        std::perror("korvane_e2e_hung: /dev/fuse");
        return 77;
    }
    const std::string options = "fd=" + std::to_string(device) +
                                ",rootmode=40000,user_id=" + std::to_string(getuid()) +
                                ",group_id=" + std::to_string(getgid());
    if (mount("korvane-hung", argv[1], "fuse.korvane-hung", MS_NOSUID | MS_NODEV,
              options.c_str()) != 0) {
        std::perror("korvane_e2e_hung: mount");
        return 77;
    }
    std::printf("mounted\n");
    std::fflush(stdout);
    Server(device).Serve();
    return 0;
}
