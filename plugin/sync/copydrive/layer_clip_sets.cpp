// The layer templates' clips. The male layer set is measured from its clips; the female and the
// ITP sets are placeholders in the same layout (the male clips with the female idle length) until
// their own clips are measured.
#include <cstdint>

#include "plugin/sync/copydrive/animation_layer_feed.h"

namespace Vantorel {
namespace {

constexpr float kStrike = 7.0333f;

// Entries are known only by their position in the arrays, so inserting or dropping one shifts the
// meaning of all that follow. A list that is too short still compiles and leaves zeros at its end.
constexpr LayerClipSet MaleLayer() {
    LayerClipSet set{};
    set.idleLength = 7.0333f;
    set.gaits = {{
        {2.1333f, 2, 0.224f, 1.292f, 1.4f},     {2.1333f, 2, 0.1719f, 1.252f, -20.4f},
        {2.1333f, 2, 0.1615f, 1.191f, -56.3f},  {2.1333f, 2, 0.1354f, 0.849f, 11.2f},
        {2.1333f, 2, 0.151f, 0.91f, 11.4f},     {2.1333f, 2, 0.1458f, 0.958f, -4.4f},
        {2.1333f, 2, 0.1823f, 1.207f, 48.7f},   {2.1333f, 2, 0.1771f, 1.3f, 15.5f},
        {2.2667f, 2, 0.2206f, 1.215f, 1.4f},    {2.2667f, 2, 0.1667f, 1.182f, -20.4f},
        {2.2667f, 2, 0.1667f, 1.123f, -56.3f},  {2.2667f, 2, 0.1324f, 0.796f, 11.2f},
        {2.2667f, 2, 0.152f, 0.857f, 11.4f},    {2.2667f, 2, 0.1373f, 0.911f, -4.4f},
        {2.2667f, 2, 0.1863f, 1.143f, 48.7f},   {2.2667f, 2, 0.1716f, 1.222f, 15.5f},
        {4.4333f, 6, 0.2669f, 3.766f, 2.9f},    {4.4333f, 6, 0.2468f, 3.411f, -37.8f},
        {4.4333f, 6, 0.2569f, 3.72f, -68.3f},   {2.1667f, 3, 0.2359f, 2.321f, 45.4f},
        {2.1667f, 3, 0.241f, 2.334f, 0.4f},     {2.1667f, 3, 0.2769f, 2.472f, 12.2f},
        {4.4333f, 6, 0.2719f, 3.72f, 75.3f},    {4.4333f, 6, 0.2719f, 3.844f, 32.9f},
        {2.6667f, 5, 0.2292f, 4.807f, -0.9f},
    }};
    set.air = {3.3333f, 1.0333f, 1.0333f, 0.9333f, 1.0333f, 1.3f, 0.7f, 0.4667f};
    set.edges = {{
        {1.3f, 0.6302f},    {0.8f, 0.6302f},    {0.8f, 0.6615f},    {1.3333f, 0.6302f}, {1.0333f, 0.5456f},
        {0.8f, 0.4931f},    {0.7667f, 0.5402f}, {0.5333f, 0.4156f}, {1.2f, 0.3177f},    {1.2f, 0.776f},
        {1.2f, 0.3385f},    {1.2f, 0.8385f},    {0.7333f, 0.349f},  {0.7333f, 0.849f},  {1.2f, 0.3177f},
        {1.2f, 0.8177f},    {1.5333f, 0.2331f}, {1.5333f, 0.7331f}, {1.4f, 0.2431f},    {1.0333f, 0.7431f},
        {1.2333f, 0.259f},  {1.2333f, 0.759f},  {1, 0.2281f},       {1.2667f, 0.7281f},
    }};
    // Taken by reference, since a copy would leave the lengths in the set at zero.
    for (float& length : set.strikes) length = kStrike;
    return set;
}

// Starts from the male set, so a change to the male numbers also changes this one, apart from the
// idle length.
constexpr LayerClipSet FemaleLayer() {
    LayerClipSet set = MaleLayer();
    set.idleLength = 7.1333f;
    return set;
}

// The four sets are built at compile time and live as long as the program, which is what lets
// LayerClipSetOf hand out references to them.
constexpr LayerClipSet kMaleLayer = MaleLayer();
constexpr LayerClipSet kFemaleLayer = FemaleLayer();
constexpr LayerClipSet kMaleItp = MaleLayer();
constexpr LayerClipSet kFemaleItp = FemaleLayer();

}  // namespace

// Gives a reference to a constant set, so a caller may keep it. Kinds 2, 3 and 4 have their own
// sets; any other value, 0 and unknown kinds included, gets the male layer set.
const LayerClipSet& LayerClipSetOf(int32_t templateKind) {
    switch (templateKind) {
        case 2: return kFemaleLayer;
        case 3: return kMaleItp;
        case 4: return kFemaleItp;
        default: return kMaleLayer;
    }
}

}  // namespace Vantorel
