#pragma once

#include <exception>

namespace Ravo::Omk {

// The framework's exception; thrown only for range errors and by the shell.
class Exception : public std::exception {
public:
    Exception() = default;
    Exception(Exception const&) = default;
    Exception& operator=(Exception const&) = default;
    ~Exception() override = default;

    // The exception's text: "Exception".
    virtual char const* Text() const;
};

// Thrown by String and the containers for a position or length out of range.
class RangeException : public Exception {
public:
    RangeException() = default;
    RangeException(RangeException const&) = default;
    RangeException& operator=(RangeException const&) = default;
    ~RangeException() override = default;

    // "Range Exception".
    char const* Text() const override;
};

}
