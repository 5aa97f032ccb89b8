// The window layer's face of the safe writer in os/: its errors become the texts the window
// shows.
#include "AtomicFile.h"

#include "SaveFile.h"
#include "SysUtils.h"

void WriteFileAtomic(const std::string& path, const std::string& bytes) {
    switch (os::SaveFile(path, bytes)) {
    case os::SaveError::None:
        return;
    case os::SaveError::CannotCreate:
        throw Exception("Cannot create file " + path);
    case os::SaveError::WriteFailed:
        throw Exception("Stream write error");
    }
}
