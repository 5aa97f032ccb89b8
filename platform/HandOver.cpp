#include "HandOver.h"

#include "HandOverClient.h"

bool HandOver(const std::string& exeName, THandOverKind kind, const std::vector<std::string>& names,
              const std::string& token, std::chrono::milliseconds patience) {
    os::HandOverRequest request;
    request.Kind = kind == THandOverKind::Check    ? os::HandOverKind::Check
                   : kind == THandOverKind::Folder ? os::HandOverKind::Folder
                                                   : os::HandOverKind::Digest;
    request.ActivationToken = token;
    request.Names = names;
    return os::HandOver(exeName, request, patience);
}

std::string ActivationToken() {
    return os::ActivationTokenFromEnvironment();
}
