// Strings, exceptions and file-name helpers the program uses. Strings are bytes (std::string):
// paths travel unchanged from the file manager or a dialog to open().
#pragma once

#include <exception>
#include <string>

// The framework's exception class: what the message loop and start-up show in the standard box.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const std::string& Message() const { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

std::string IntToStr(long long value);

// True for an existing file that is not a folder, resolved against the current directory.
bool FileExists(const std::string& fileName);

// Everything up to and including the last '/', or "" when there is none.
std::string ExtractFilePath(const std::string& fileName);

// Everything after the last '/'.
std::string ExtractFileName(const std::string& fileName);
