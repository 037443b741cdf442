// Setting and clearing environment variables from tests, on every system.
#pragma once

#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#ifdef _WIN32
// Whether the tests run as the superuser, who may write anywhere.
inline bool IsSuperuser() {
    return false;
}
inline void SetEnv(const char* name, const char* value) {
    _putenv_s(name, value);
}
// An empty value removes the variable on Windows.
inline void UnsetEnv(const char* name) {
    _putenv_s(name, "");
}
#else
inline bool IsSuperuser() {
    return ::geteuid() == 0;
}
inline void SetEnv(const char* name, const char* value) {
    setenv(name, value, 1);
}
inline void UnsetEnv(const char* name) {
    unsetenv(name);
}
#endif

// Sets an environment variable (or, given nullptr, clears it) for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value)
            SetEnv(name, value);
        else
            UnsetEnv(name);
    }
    ~ScopedEnv() {
        if (had_)
            SetEnv(name_, old_.c_str());
        else
            UnsetEnv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};
