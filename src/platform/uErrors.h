#pragma once
// The one base of every failure the program raises. A user operation catches it at its edge and
// hands it to the error routine; device wrappers log and report absence instead of raising.
#include <stdexcept>
#include <string>

namespace lw {

class ELumiwash : public std::runtime_error {
public:
    explicit ELumiwash(const std::string& msg) : std::runtime_error(msg) {}
};

// A resource that is not embedded in the program.
class EResourceNotFound : public ELumiwash {
public:
    explicit EResourceNotFound(const std::string& name) : ELumiwash("Resource not found: " + name) {}
};

// A text that cannot be read as the number or value asked for.
class EConvertError : public ELumiwash {
public:
    explicit EConvertError(const std::string& msg) : ELumiwash(msg) {}
};

// A failing operating-system call; the message carries the system's own text.
class EOSError : public ELumiwash {
public:
    explicit EOSError(const std::string& msg) : ELumiwash(msg) {}
};

// A broken internal precondition (a programming error), message "Assertion failure".
class EAssertionFailed : public ELumiwash {
public:
    explicit EAssertionFailed(const std::string& msg = "Assertion failure") : ELumiwash(msg) {}
};

} // namespace lw
