#include <chrono>
#include <cmath>
#include <cstdio>
#include "tools/verifier/session.h"
int main() {
    using namespace verifier;
    LevelSource src{1, {}};
    ThreadSetup setup({src});
    auto t0 = std::chrono::steady_clock::now();
    int n = 0;
    for (int a = 10; a <= 80; a += 10) {
        Session s(src, {0});
        std::string why;
        if (!s.Begin(&why)) {
            printf("begin: %s\n", why.c_str());
            return 1;
        }
        auto& f = s.facts();
        float th = a * 3.14159f / 180;
        eng::Vec2 pull = f.bandCentre - eng::Vec2{std::cos(th), std::sin(th)} * 1.15f;
        auto r = s.Throw({0, pull, 4}, 0, false);
        printf("a=%d kind=%d flight=%.2f touched=%zu frames=%lld hl=%d rel=(%.2f,%.2f)\n", a,
               (int)r.kind, r.flightSeconds, r.touched.size(), s.frames(), r.highlighted,
               r.released.x, r.released.y);
        if (r.kind == ThrowResult::Kind::Hit) printf("  next=%d\n", (int)s.AwaitNext());
        n++;
    }
    double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("%llu frames in %.2f s: %.0f fps\n", TotalFramesSimulated(), sec,
           TotalFramesSimulated() / sec);
}
