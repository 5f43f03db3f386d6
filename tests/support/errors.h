#pragma once
// The run-time error number a call raises, 0 when it raises none.
#include "platform/errors.h"

#include <functional>

inline int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::RuntimeError& e) {
        return e.number();
    }
    return 0;
}
