#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The one family of errors the player raises. what() is the description shown to the
// user in the error box, so every message names the file or value and what was wrong.
class GameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A game file that does not exist (or a folder on its path that does not).
class FileNotFoundError : public GameError {
public:
    using GameError::GameError;
};

// A file that exists but cannot be opened, read or written. `errorNumber` is the system's
// errno of the failure when one is known, else 0.
class FileAccessError : public GameError {
public:
    explicit FileAccessError(const std::string& message, int errorNumber = 0)
        : GameError(message), number(errorNumber)
    {
    }
    int errorNumber() const { return number; }

private:
    int number;
};

// A read past the last value or line of a file ("input past end of file").
class EndOfFileError : public GameError {
public:
    using GameError::GameError;
};

// Text where a number is needed, a number outside its type's range, or an index outside
// the bounds of an array.
class ValueError : public GameError {
public:
    using GameError::GameError;
};

// Thrown by Host::endProgram to unwind every handler on the stack once the program has been
// told to end. It is not a GameError: no error stop catches it; the handler guard swallows it.
class ProgramEnded {
};

} // namespace platform
