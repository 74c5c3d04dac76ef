// table.sort that counts its comparisons against the running call's budget, so sorting a huge
// table in one library call cannot outlast the time limit. It keeps every index inside the
// table's range whatever the comparison answers.
#include <climits>
#include <utility>

#include "plugin/packages/lua/bounded_library.h"

namespace Vantorel::Scripting {
namespace {

constexpr lua_Integer kInsertionSortBelow = 12;

class TableSort {
public:
    TableSort(lua_State* L, StepBudget& budget, bool hasComparator)
        : L_(L), budget_(budget), hasComparator_(hasComparator) {}

    void Sort(lua_Integer low, lua_Integer high) {
        int depthLeft = 2 * BitLength(high - low + 1);
        while (high - low >= kInsertionSortBelow) {
            if (depthLeft-- == 0) {
                HeapSort(low, high);
                return;
            }
            const lua_Integer pivot = Partition(low, high);
            // The smaller side recursively, the larger one in this loop: the depth stays logarithmic.
            if (pivot - low < high - pivot) {
                Sort(low, pivot - 1);
                low = pivot + 1;
            } else {
                Sort(pivot + 1, high);
                high = pivot - 1;
            }
        }
        InsertionSort(low, high);
    }

private:
    static int BitLength(lua_Integer n) {
        int bits = 0;
        for (; n > 0; n >>= 1) ++bits;
        return bits;
    }

    // Compares the values at the two stack positions.
    bool Less(int a, int b) {
        budget_.Step(L_);
        if (!hasComparator_) return lua_compare(L_, a, b, LUA_OPLT);
        lua_pushvalue(L_, 2);
        lua_pushvalue(L_, a - 1);
        lua_pushvalue(L_, b - 2);
        lua_call(L_, 2, 1);
        const bool result = lua_toboolean(L_, -1);
        lua_pop(L_, 1);
        return result;
    }

    // Compares element i with element j of the table.
    bool LessAt(lua_Integer i, lua_Integer j) {
        lua_geti(L_, 1, i);
        lua_geti(L_, 1, j);
        const bool result = Less(-2, -1);
        lua_pop(L_, 2);
        return result;
    }

    void Swap(lua_Integer i, lua_Integer j) {
        lua_geti(L_, 1, i);
        lua_geti(L_, 1, j);
        lua_seti(L_, 1, i);
        lua_seti(L_, 1, j);
    }

    void InsertionSort(lua_Integer low, lua_Integer high) {
        for (lua_Integer i = low + 1; i <= high; ++i) {
            for (lua_Integer j = i; j > low && LessAt(j, j - 1); --j) Swap(j, j - 1);
        }
    }

    // Median of three as the pivot, then a partition whose scans stop at the range's ends.
    lua_Integer Partition(lua_Integer low, lua_Integer high) {
        const lua_Integer middle = low + (high - low) / 2;
        if (LessAt(middle, low)) Swap(middle, low);
        if (LessAt(high, middle)) {
            Swap(high, middle);
            if (LessAt(middle, low)) Swap(middle, low);
        }
        Swap(middle, high - 1);
        lua_geti(L_, 1, high - 1);  // the pivot stays on the stack while the range is split
        lua_Integer i = low;
        lua_Integer j = high - 1;
        for (;;) {
            while (i < high - 1 && LessWithPivot(++i, true)) {
            }
            while (j > low && LessWithPivot(--j, false)) {
            }
            if (i >= j) break;
            Swap(i, j);
        }
        lua_pop(L_, 1);
        Swap(i, high - 1);
        return i;
    }

    // element < pivot when `elementFirst`, else pivot < element; the pivot is on top.
    bool LessWithPivot(lua_Integer index, bool elementFirst) {
        lua_geti(L_, 1, index);
        const bool result = elementFirst ? Less(-1, -2) : Less(-2, -1);
        lua_pop(L_, 1);
        return result;
    }

    void SiftDown(lua_Integer low, lua_Integer root, lua_Integer count) {
        for (;;) {
            lua_Integer child = 2 * root + 1;
            if (child >= count) return;
            if (child + 1 < count && LessAt(low + child, low + child + 1)) ++child;
            if (!LessAt(low + root, low + child)) return;
            Swap(low + root, low + child);
            root = child;
        }
    }

    void HeapSort(lua_Integer low, lua_Integer high) {
        const lua_Integer count = high - low + 1;
        for (lua_Integer root = count / 2 - 1; root >= 0; --root) SiftDown(low, root, count);
        for (lua_Integer end = count - 1; end > 0; --end) {
            Swap(low, low + end);
            SiftDown(low, 0, end);
        }
    }

    lua_State* L_;
    StepBudget& budget_;
    bool hasComparator_;
};

}  // namespace

int BoundedSort(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    const lua_Integer length = luaL_len(L, 1);
    if (length <= 1) return 0;
    luaL_argcheck(L, length < INT_MAX, 1, "array too big");
    const bool hasComparator = !lua_isnoneornil(L, 2);
    if (hasComparator) luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    luaL_checkstack(L, 8, "table.sort");
    auto& budget = *static_cast<StepBudget*>(lua_touserdata(L, lua_upvalueindex(1)));
    TableSort(L, budget, hasComparator).Sort(1, length);
    return 0;
}

}  // namespace Vantorel::Scripting
