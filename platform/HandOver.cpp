#include "HandOver.h"

#include "HandOverClient.h"

bool HandOver(const std::string& exeName, const std::vector<std::string>& names,
              std::chrono::milliseconds patience) {
    return os::HandOver(exeName, names, patience);
}
