// The traversal clips: their phase lengths, and the way and lift curves over each clip. The rows
// of "climb_110cm_up" and "vault_10cm_walk" are measured; the other curves are placeholders of the
// same kind (a linear way, an eased rise for climbs and the measured vault's height profile for
// vaults) until their clips are measured.
#include <algorithm>
#include <cmath>

#include "plugin/sync/copydrive/traversal.h"

namespace Vantorel {
namespace {

constexpr Curve16 Linear() {
    Curve16 c{};
    for (int i = 0; i <= 16; ++i) c[static_cast<size_t>(i)] = static_cast<float>(i) / 16;
    return c;
}

constexpr Curve16 kClimbLow = {0, 0, 0, 0, 0, 0, 0, 0.163f, 0.326f, 0.489f, 0.652f, 0.815f, 0.978f, 1, 1, 1, 1};
constexpr Curve16 kVaultWalk = {0, 0, 0, 0.188f, 0.5f, 0.813f, 1, 1, 1, 1, 0.875f, 0.562f, 0.25f, 0, 0, 0, 0};

Curve16 EasedRise() {
    Curve16 c{};
    for (int i = 0; i <= 16; ++i) {
        float x = static_cast<float>(i) / 16;
        c[static_cast<size_t>(i)] = x * x * (3 - 2 * x);
    }
    return c;
}

struct Tables {
    std::array<TraversalClip, kTraversalClips> male, female;
};

Tables Build() {
    Curve16 way = Linear(), rise = EasedRise();
    auto climb = [&](const char* name, float a, float b, float c) { return TraversalClip{name, {a, b, c}, way, rise}; };
    auto vault = [&](const char* name, float a, float b, float c) { return TraversalClip{name, {a, b, c}, way, kVaultWalk}; };
    Tables t;
    t.male = {
        TraversalClip{"climb_110cm_up", {0.4333f, 0.4333f, 0.2667f}, way, kClimbLow},
        climb("climb_200cm_up", 0.2333f, 1.6667f, 1.0f),
        climb("climb_300cm_up", 0.1333f, 0.3667f, 5.4333f),
        vault("vault_10cm_walk", 0.4667f, 0.3333f, 0.5333f),
        vault("vault_40cm_walk", 0.6f, 0.3f, 0.5333f),
        vault("vault_100cm_walk", 0.1667f, 0.6f, 0.9667f),
        vault("vault_10cm_sprint", 0.5667f, 0.1333f, 0.6333f),
        vault("vault_40cm_sprint", 0.5667f, 0.2667f, 0.8333f),
        vault("vault_100cm_sprint", 0.4667f, 0.7f, 0.5667f),
        vault("vault_10cm_idle", 1.2f, 0, 0),
        vault("vault_100cm_idle", 1.1333f, 0, 0),
        vault("vault_10cm_walk", 1.0333f, 0, 0),
        vault("vault_100cm_walk", 1.4333f, 0, 0),
        vault("vault_10cm_sprint", 1.3f, 0, 0),
        vault("vault_100cm_sprint", 1.2f, 0, 0),
        vault("vault_200cm_sprint", 1.5333f, 0, 0),
        climb("climb_air_low", 2.0333f, 0, 0),
        climb("climb_air_mid", 2.0333f, 0, 0),
        climb("climb_air_high", 2.9f, 0, 0),
    };
    t.female = t.male;
    constexpr float kFemaleLengths[] = {1.2f, 1.1333f, 1.2333f, 1.6f, 1.0f, 1.0667f, 1.3333f, 2.875f, 2.375f, 2.875f};
    for (size_t i = 0; i < 10; ++i) t.female[9 + i].phases[0] = kFemaleLengths[i];
    return t;
}

}  // namespace

const TraversalClip& TraversalClipOf(int32_t index, bool female) {
    static const Tables tables = Build();
    size_t i = static_cast<size_t>(std::clamp(index, 0, kTraversalClips - 1));
    return female ? tables.female[i] : tables.male[i];
}

}  // namespace Vantorel
