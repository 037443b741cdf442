// Box2D's settings for this game, read by <box2d/b2_settings.h> when
// B2_USER_SETTINGS is defined (plonk_physics defines it for everything that
// includes Box2D).
//
// Bodies and fixtures carry the packed id of their object or collider in a
// 64-bit field of their own rather than in a pointer, so the id fits on every
// target, 32-bit WebAssembly included. Everything else is Box2D's default.
// On 64-bit machines the layout is the default one (a single 8-byte field),
// so a Box2D built without this header, as Debian's package is, agrees with
// it; the browser build compiles Box2D with this header itself.
#pragma once

#include <stdarg.h>
#include <stdint.h>

#define b2_lengthUnitsPerMeter 1.0f
#define b2_maxPolygonVertices 8

struct B2_API b2BodyUserData {
    uint64_t id = 0;
};

struct B2_API b2FixtureUserData {
    uint64_t id = 0;
};

struct B2_API b2JointUserData {
    uint64_t id = 0;
};

B2_API void* b2Alloc_Default(int32 size);
B2_API void b2Free_Default(void* mem);
B2_API void b2Log_Default(const char* string, va_list args);

inline void* b2Alloc(int32 size) {
    return b2Alloc_Default(size);
}

inline void b2Free(void* mem) {
    b2Free_Default(mem);
}

inline void b2Log(const char* string, ...) {
    va_list args;
    va_start(args, string);
    b2Log_Default(string, args);
    va_end(args);
}
