#include "HandOver.h"

#include "HandOverClient.h"

bool HandOver(const std::string& exeName, THandOverKind kind, const std::vector<std::string>& names,
              std::chrono::milliseconds patience) {
    os::HandOverRequest request;
    request.Kind =
        kind == THandOverKind::Check ? os::HandOverKind::Check : os::HandOverKind::Digest;
    request.ActivationToken = os::ActivationTokenFromEnvironment();
    request.Names = names;
    return os::HandOver(exeName, request, patience);
}
