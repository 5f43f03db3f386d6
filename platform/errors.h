#pragma once
// Run-time errors carry a number and a description, so that error traps can write
// "Error in <procedure>: #<number>, <description>" the way every handler reports them.
#include <QString>
#include <stdexcept>

namespace platform {

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number), description_(description) {}
    int number() const { return number_; }
    const QString& description() const { return description_; }

private:
    int number_;
    QString description_;
};

// The numbers the program's traces and messages use.
enum ErrorNumber {
    ErrTypeMismatch = 13,
    ErrOverflow = 6,
    ErrSubscript = 9,
    ErrInvalidCall = 5,
    ErrFileNotFound = 53,
    ErrInputPastEnd = 62,
    ErrBadFileName = 52,
    ErrBadFileMode = 54,
    ErrPathNotFound = 76,
    ErrPermission = 70,
    ErrDiskFull = 61,
    ErrFileExists = 58,
    ErrPathFile = 75,
    ErrInvalidProperty = 380,
    ErrNoPrinter = 482,
};

[[noreturn]] inline void raise(int number, const QString& description) { throw RuntimeError(number, description); }

}  // namespace platform
