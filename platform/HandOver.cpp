/*
 * Passes a hand-over request to the os layer and turns its answer back into this layer's types, so
 * callers see neither the os enums nor its request struct.
 */
#include "HandOver.h"

#include "HandOverClient.h"

namespace {

os::HandOverKind OsKind(THandOverKind kind) {
    switch (kind) {
    case THandOverKind::Check:
        return os::HandOverKind::Check;
    case THandOverKind::Folder:
        return os::HandOverKind::Folder;
    case THandOverKind::Digest:
        break;
    }
    // Digest gets here by its break, and so does a value outside the enum, which would otherwise
    // run off the function's end.
    return os::HandOverKind::Digest;
}

THandOverResult Result(os::HandOverResult result) {
    switch (result) {
    case os::HandOverResult::Taken:
        return THandOverResult::Taken;
    case os::HandOverResult::CannotTravel:
        return THandOverResult::CannotTravel;
    case os::HandOverResult::Unreachable:
        return THandOverResult::Unreachable;
    case os::HandOverResult::NoAnswer:
        return THandOverResult::NoAnswer;
    case os::HandOverResult::Refused:
        break;
    }
    // A value that matches no case counts as Refused, so it can never pass for Taken.
    return THandOverResult::Refused;
}

} // namespace

THandOverResult HandOver(const std::string& exeName, THandOverKind kind,
                         const std::vector<std::string>& names, const std::string& token,
                         const std::string& digest) {
    os::HandOverRequest request;
    request.Kind = OsKind(kind);
    request.Digest = digest;
    request.ActivationToken = token;
    request.Names = names;
    return Result(os::HandOver(exeName, request, os::LaterStartPatience));
}

std::string ActivationToken() {
    return os::ActivationTokenFromEnvironment();
}
